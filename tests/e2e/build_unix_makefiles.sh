#!/usr/bin/env bash
# The tree configured by CMake's default generator (Unix Makefiles, what a plain `cmake -S . -B
# build` gives) in a folder of its own, and the targets in TARGETS built there by Make. These are
# the targets whose commands write files into folders below the build folder: Ninja, which the
# presets use, makes an output's folder itself, and Make does not, so a command that leaves its
# folder unmade builds under every preset and fails here.
# Needs SOURCE (the tree), CMAKE (the cmake of this build), GUI (ON or OFF) and TARGETS; CXX,
# which CMake reads, names the compiler.
source "$(dirname "$0")/lib/harness.sh"
: "${SOURCE:?}" "${CMAKE:?}" "${GUI:?}" "${TARGETS:?}"
begin_test

build=$WORK/build
if ! "$CMAKE" -G "Unix Makefiles" -S "$SOURCE" -B "$build" -DBUILD_TESTING=OFF \
  -DTESSIVEL_GUI="$GUI" >"$WORK/configure.log" 2>&1; then
  cat "$WORK/configure.log" >&2
  fail "the tree does not configure with Unix Makefiles"
  finish
fi

for target in $TARGETS; do
  if "$CMAKE" --build "$build" --target "$target" >"$WORK/$target.log" 2>&1; then
    pass "$target builds with Make"
  else
    cat "$WORK/$target.log" >&2
    fail "$target does not build with Make"
  fi
done
finish
