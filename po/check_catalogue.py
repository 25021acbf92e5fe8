#!/usr/bin/env python3
"""Fails when a text that tessivel's code passes through Tr has no Japanese in the catalogue.

Usage: check_catalogue.py XGETTEXT MSGFMT CATALOGUE.po SOURCE...

Every Tr("...") of the sources must have a translation in the catalogue that is there, not
fuzzy, not empty, and fills in the same {parts}; Tr of anything but a literal is refused, since
no catalogue could hold its text, and so is a message handed to Complain, UsageError or a
finding as a plain literal; and an entry that no source uses any more is reported, as its
English was changed or removed. msgfmt --check must accept the catalogue.
"""
import re
import subprocess
import sys
import tempfile


ESCAPES = {"n": "\n", "t": "\t", '"': '"', "\\": "\\"}


def unquote(text):
    return re.sub(r"\\(.)", lambda m: ESCAPES.get(m.group(1), m.group(0)), text)


def entries(path):
    """The entries of a .po file: (msgid, msgstr, fuzzy), obsolete ones (#~) left out."""
    found, msgid, msgstr, fuzzy, field = [], None, None, False, None

    def close():
        if msgid is not None:
            found.append((msgid, msgstr or "", fuzzy))

    with open(path, encoding="utf-8") as po:
        for line in po:
            line = line.rstrip("\n")
            if line.startswith("#,"):
                fuzzy = fuzzy or "fuzzy" in line
            elif line.startswith("msgid "):
                close()
                msgid, msgstr, field = unquote(line[7:-1]), None, "id"
            elif line.startswith("msgstr "):
                msgstr, field = unquote(line[8:-1]), "str"
            elif line.startswith('"') and field == "id":
                msgid += unquote(line[1:-1])
            elif line.startswith('"') and field == "str":
                msgstr += unquote(line[1:-1])
            elif not line.strip():
                close()
                msgid, msgstr, fuzzy, field = None, None, False, None
    close()
    return [e for e in found if e[0] != ""]


# Complain("..."), Complain(std::string("...") + ...), UsageError(command, "...") and a finding's
# out.Add(at, severity, "...").
ARGUMENT = r"(?:[^,()]|\((?:[^()]|\([^()]*\))*\))*,"
PLAIN_MESSAGE = re.compile(
    r"(\bComplain\(|\bUsageError\(" + ARGUMENT + r"|\.Add\(" + ARGUMENT + ARGUMENT + r")\s*"
    r"(std::string\()?\"")


def parts(text):
    return sorted(set(re.findall(r"\{([a-z_]+)\}", text)))


def main():
    xgettext, msgfmt, catalogue, sources = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
    problems = []
    for source in sources:
        with open(source, encoding="utf-8") as code:
            text = code.read()
        for number, line in enumerate(text.splitlines(), 1):
            for use in re.finditer(r"\bTr\(\s*(?!\"|const char)", line):
                problems.append(f"{source}:{number}: Tr of something other than a literal")
        # A message handed over as a plain literal never reaches the catalogue.
        for use in PLAIN_MESSAGE.finditer(text):
            number = text.count("\n", 0, use.start()) + 1
            problems.append(f"{source}:{number}: a message written as a plain literal, not through Tr")
    with tempfile.NamedTemporaryFile(suffix=".pot") as template:
        subprocess.run([xgettext, "--keyword=Tr", "--from-code=UTF-8", "--language=C++",
                        "--omit-header", "--force-po", "-o", template.name] + sources, check=True)
        wanted = {msgid for msgid, _, _ in entries(template.name)}
    translated = {msgid: (msgstr, fuzzy) for msgid, msgstr, fuzzy in entries(catalogue)}
    for msgid in sorted(wanted):
        shown = msgid.splitlines()[0] if msgid.strip() else repr(msgid)
        if msgid not in translated:
            problems.append(f"no Japanese for \"{shown}\"")
            continue
        msgstr, fuzzy = translated[msgid]
        if not msgstr or fuzzy:
            problems.append(f"the Japanese of \"{shown}\" is {'fuzzy' if msgstr else 'empty'}")
        elif parts(msgstr) != parts(msgid):
            problems.append(f"\"{shown}\" fills in {parts(msgid)}, its Japanese {parts(msgstr)}")
    for msgid in sorted(set(translated) - wanted):
        problems.append(f"the catalogue translates \"{msgid.splitlines()[0]}\", which no code uses")
    checked = subprocess.run([msgfmt, "--check", "-o", "/dev/null", catalogue],
                             capture_output=True, text=True)
    if checked.returncode != 0:
        problems.append("msgfmt --check refuses the catalogue:\n" + checked.stderr)
    for problem in problems:
        print(problem)
    print(f"{len(wanted)} texts, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
