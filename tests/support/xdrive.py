#!/usr/bin/env python3
"""Drives tessplay through its real menu and open-file dialog as fast as it answers, for the
long-session tests: keys go in through the XTest extension, as a keyboard's would, and each
step waits on what the X server shows (the dialog's window becoming active, the main window's
title) instead of on fixed delays.

  xdrive.py opens PID WINDOW COUNT NAME_A TITLE_A NAME_B TITLE_B
      Opens the two stories in turn COUNT times in all with Alt+F, O, the name typed into the
      dialog and Return; after each open the title must be that story's first line. Prints the
      time taken and the player's memory (VmRSS, VmHWM in kB) after the first tenth and at the
      end, as "key value" lines.
"""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
import xwindows  # noqa: E402

display = xwindows.open_display()
if not display:
    sys.exit("cannot open display")

KEY_NAMES = {".": "period", "-": "minus", "_": "underscore", "/": "slash"}


def type_text(text):
    for ch in text:
        xwindows.tap(display, KEY_NAMES.get(ch, ch))


def wait_for(condition, what, seconds=10.0):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return
        time.sleep(0.001)
    sys.exit(f"timed out waiting for {what}")


def memory(pid):
    fields = {}
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            key, _, value = line.partition(":")
            if key in ("VmRSS", "VmHWM"):
                fields[key] = int(value.split()[0])
    return fields


def opens(pid, window, count, name_a, title_a, name_b, title_b):
    window = int(window, 0)
    start = time.monotonic()
    for i in range(count):
        name, want = (name_a, title_a) if i % 2 == 0 else (name_b, title_b)
        wait_for(lambda: xwindows.active_window(display) == window,
                 f"the main window to be active (open {i})")
        xwindows.tap(display, "Alt_L", "f")
        xwindows.tap(display, "o")

        # The main window was active before the keys, so an active dialog is the new one (a
        # player may keep one dialog and show it again).
        def dialog_up():
            active = xwindows.active_window(display)
            return (active not in (0, window)
                    and xwindows.title(display, active) == "ファイルを開く")
        wait_for(dialog_up, f"the open-file dialog (open {i})")
        type_text(name)
        xwindows.tap(display, "Return")
        wait_for(lambda: xwindows.title(display, window) == want, f"the title {want!r} (open {i})")
        if i + 1 == max(1, count // 10):
            warm = memory(pid)
            print(f"after_opens {i + 1}")
            print(f"rss_kb_after_first_tenth {warm['VmRSS']}")
    end = memory(pid)
    print(f"opens {count}")
    print(f"seconds {time.monotonic() - start:.1f}")
    print(f"rss_kb_at_end {end['VmRSS']}")
    print(f"hwm_kb_at_end {end['VmHWM']}")


if __name__ == "__main__":
    if len(sys.argv) == 9 and sys.argv[1] == "opens":
        opens(int(sys.argv[2]), sys.argv[3], int(sys.argv[4]), *sys.argv[5:9])
    else:
        sys.exit(__doc__)
