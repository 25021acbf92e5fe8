#!/usr/bin/env python3
"""Times tessplay --watch from a save of its story to the changed title, read from the X server.

  watch_saves.py WINDOW STORY SAVES
      WINDOW: the player's window reading STORY (a story text) with --watch, at the line
      "You go out." of the nine-line story; each save puts a new wording of that line in the
      story, SAVES times written in place and SAVES times by a new file renamed over it, and is
      timed from just before the write until the title shows the new wording. Prints a JSON
      object: the samples (milliseconds) and the median and worst of each way of saving.
"""

import json
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "support"))
sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
import xwindows  # noqa: E402

POLL = 0.0002
TIMEOUT = 5.0


def main(argv):
    window, story, saves = int(argv[1], 0), argv[2], int(argv[3])
    display = xwindows.open_display()
    if not display:
        sys.exit("watch_saves: cannot open the display")
    with open(story, encoding="utf-8", newline="") as text:
        original = text.read()
    samples = {"in place": [], "renamed over": []}
    for run in range(saves * 2):
        way = "in place" if run % 2 == 0 else "renamed over"
        wording = f"You go out, take {run}."
        edited = original.replace("You go out.", wording)
        # Quiet between saves, so that each is a save of its own and not part of a burst.
        time.sleep(0.3)
        start = time.monotonic()
        if way == "in place":
            with open(story, "w", encoding="utf-8", newline="") as out:
                out.write(edited)
        else:
            with open(story + ".new", "w", encoding="utf-8", newline="") as out:
                out.write(edited)
            os.rename(story + ".new", story)
        while xwindows.title(display, window) != wording:
            if time.monotonic() - start > TIMEOUT:
                sys.exit(f"watch_saves: the title stayed {xwindows.title(display, window)!r}")
            time.sleep(POLL)
        samples[way].append(round((time.monotonic() - start) * 1000, 2))
    report = {way: {"samples": ms, "median": statistics.median(ms), "worst": max(ms)}
              for way, ms in samples.items()}
    print(json.dumps(report, indent=1))


if __name__ == "__main__":
    main(sys.argv)
