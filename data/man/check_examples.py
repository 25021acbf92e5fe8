#!/usr/bin/env python3
"""Fails when an example story of a page is not the file it stands for, or not a clean story.

Usage: check_examples.py TESSIVEL PAGE=FOLDER...

A man page marks an example with a comment line `.\\" example: NAME.txt` in front of its .EX
block, a Markdown page with `<!-- example: NAME.txt -->` in front of its fenced block. Each
example must be, character for character, FOLDER/NAME.txt; every .txt in FOLDER must be an example
of the page; and `tessivel check` must find nothing in any of them, so that what a page shows an
author is a story that the tools read as the page says.
"""
import os
import re
import subprocess
import sys

ROFF_ESCAPES = {"\\-": "-", "\\e": "\\", "\\&": "", "\\(aq": "'"}


def unescaped(line, page):
    for escape, text in ROFF_ESCAPES.items():
        line = line.replace(escape, text)
    if "\\" in line:
        raise SystemExit(f"{page}: an escape the check does not know in an example: {line!r}")
    return line


def examples_of(page):
    """The examples of a page, as (name, text) in the page's order."""
    lines = open(page, encoding="utf-8").read().split("\n")
    found = []
    markdown = page.endswith(".md")
    marker = re.compile(r"^<!-- example: (\S+) -->$" if markdown else r'^\.\\" example: (\S+)$')
    for at, line in enumerate(lines):
        named = marker.match(line)
        if not named:
            continue
        start = next((i for i in range(at + 1, len(lines))
                      if (lines[i].startswith("```") if markdown else lines[i] == ".EX")), None)
        if start is None or start > at + 3:
            raise SystemExit(f"{page}:{at + 1}: example {named.group(1)} has no block behind it")
        end = next((i for i in range(start + 1, len(lines))
                    if (lines[i] == "```" if markdown else lines[i] == ".EE")), None)
        if end is None:
            raise SystemExit(f"{page}:{start + 1}: example {named.group(1)}'s block never ends")
        body = lines[start + 1:end]
        if not markdown:
            body = [unescaped(line, page) for line in body]
        found.append((named.group(1), "".join(line + "\n" for line in body)))
    return found


def main():
    tessivel, pairs = sys.argv[1], sys.argv[2:]
    failures = []
    checked = 0
    for pair in pairs:
        page, folder = pair.split("=", 1)
        examples = examples_of(page)
        if not examples:
            failures.append(f"{page}: no example found")
        names = [name for name, _ in examples]
        files = sorted(f for f in os.listdir(folder) if f.endswith(".txt"))
        for name in files:
            if name not in names:
                failures.append(f"{page}: {folder}/{name} is none of its examples")
        for name, text in examples:
            path = os.path.join(folder, name)
            if not os.path.isfile(path):
                failures.append(f"{page}: example {name} has no file {path}")
                continue
            with open(path, encoding="utf-8", newline="") as story:
                if story.read() != text:
                    failures.append(f"{page}: example {name} differs from {path}")
        for name in files:
            path = os.path.join(folder, name)
            run = subprocess.run([tessivel, "check", path], capture_output=True, text=True,
                                 env={**os.environ, "LC_ALL": "C.UTF-8"})
            checked += 1
            if run.returncode != 0 or run.stdout or run.stderr:
                failures.append(f"tessivel check {path}: exit {run.returncode}: "
                                f"{run.stdout}{run.stderr}".rstrip())
    for failure in failures:
        print(failure)
    if failures:
        return 1
    print(f"{len(pairs)} pages, {checked} example stories, each its file and clean")
    return 0


if __name__ == "__main__":
    sys.exit(main())
