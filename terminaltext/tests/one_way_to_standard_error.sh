#!/usr/bin/env bash
# The programs' code writes to standard error only through terminaltext/standard_error.h: a
# message printed any other way (as --hide-key's once was) would carry whatever its parts hold to
# the terminal as it stands, and in whatever character set they came. The fuzz targets, the
# benchmarks and the tests are not the programs.
# Usage: one_way_to_standard_error.sh SOURCE_DIR
cd "${1:?the top of the source tree}" || exit 1
# What the way itself, and the prompts that it writes for (their stream is standard error), may
# say; the name /dev/stderr, which an output may be given; and the map's layout process, whose
# standard error goes nowhere (what Graphviz says as it dies is not a message of ours).
allowed='^(terminaltext/standard_error\.cpp:.*WriteSafely\(stderr|converter/core/terminal_prompts\.cpp:.*TerminalPrompts\(stdin, stderr,|storyfiles/output_target\.cpp:.*name == "stderr"|tessivel/map/map_render\.cpp:.*dup2\(nowhere, STDERR_FILENO\))'
# The tree's own sources, not the build folders (build/PRESET) that may sit inside it.
found=$(find . \( -path ./build -o -path ./.git \) -prune -o \( -name '*.cpp' -o -name '*.h' \) -print |
  sed 's|^\./||' | grep -vE '^(fuzz|bench)/|/tests/' |
  xargs grep -nE 'stderr|std::cerr|std::clog|perror|q(Warning|Debug|Info|Critical|Fatal)\b|STDERR_FILENO|write\(2,|dprintf\(2' |
  grep -vE '^[^:]+:[0-9]+:\s*//' | sed -E 's/^([^:]+):[0-9]+:/\1:/' | grep -vE "$allowed")
if [ -n "$found" ]; then
  echo "FAIL: written to standard error other than through terminaltext::SayOnStandardError:"
  echo "$found"
  exit 1
fi
echo "ok: every message takes the one way to standard error"
