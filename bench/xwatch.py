#!/usr/bin/env python3
"""Times what a person sees of a window program, read back from the X server (DISPLAY).

  xwatch.py mapped  RUNS -- CMD...        start until CMD's first window is mapped
  xwatch.py titled  RUNS TITLE -- CMD...  start until that window's title is TITLE, and the
                                          peak RSS (VmHWM) of CMD at that moment
  xwatch.py idle    RUNS -- CMD...        the peak RSS of CMD once its window is mapped
  xwatch.py steps   RUNS PRESSES TITLE -- CMD...
                                          start until TITLE, then PRESSES Down keys, each timed
                                          from the key until the title has changed

Several commands, each behind its own "--", are run interleaved (run 1 of each, then run 2 of
each...); a command that begins with the word @plain has no window and is timed from its start
to its end in the same rounds. Prints one JSON object for each command (a list of them for
several): the samples (seconds, or bytes for RSS) and their medians. The program is ended after
every run. Only the window server is polled, every 0.2 ms; the programs are not asked anything.
"""

import ctypes
import json
import os
import signal
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "support"))
sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
import xwindows  # noqa: E402

# What only this watcher asks of Xlib; what the tests ask too is declared in xwindows.
x11 = xwindows.x11
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]


class XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                ("height", ctypes.c_int), ("border_width", ctypes.c_int), ("depth", ctypes.c_int),
                ("visual", ctypes.c_void_p), ("root", ctypes.c_ulong), ("c_class", ctypes.c_int),
                ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
                ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
                ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


x11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                     ctypes.POINTER(XWindowAttributes)]
IS_VIEWABLE = 2
POLL = 0.0002
TIMEOUT = 30.0

display = xwindows.open_display()
if not display:
    sys.exit("xwatch: cannot open the display")
root = x11.XDefaultRootWindow(display)


def clients():
    raw, _ = xwindows.prop(display, root, b"_NET_CLIENT_LIST")
    if not raw:
        return []
    width = ctypes.sizeof(ctypes.c_ulong)
    return [int.from_bytes(raw[i:i + width], "little") for i in range(0, len(raw), width)]


def title(window):
    return xwindows.title(display, window)


def viewable(window):
    attributes = XWindowAttributes()
    if not x11.XGetWindowAttributes(display, window, ctypes.byref(attributes)):
        return False
    return attributes.map_state == IS_VIEWABLE


def wait(condition, what):
    deadline = time.monotonic() + TIMEOUT
    while time.monotonic() < deadline:
        found = condition()
        if found:
            return found
        time.sleep(POLL)
    raise SystemExit(f"xwatch: timed out waiting for {what}")


def peak_rss(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) * 1024
    return 0


def plain(command):
    """One run of a command that has no window, timed from its start to its end."""
    started = time.monotonic()
    subprocess.run(command, stdout=subprocess.DEVNULL, check=True)
    return {"seconds": [time.monotonic() - started]}


class Run:
    """One start of the program: its process and, once the window manager lists it, its window."""

    def __init__(self, command):
        self.before = set(clients())
        self.started = time.monotonic()
        self.process = subprocess.Popen(command, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL, start_new_session=True)
        self.window = None

    def new_window(self):
        for window in clients():
            if window not in self.before:
                self.window = window
                return window
        return None

    def mapped(self):
        return self.new_window() and viewable(self.window)

    def titled(self, wanted):
        return self.new_window() and title(self.window) == wanted

    def end(self):
        try:
            os.killpg(self.process.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        self.process.wait()
        # Until the window manager has dropped the window, the next run could mistake it for its own.
        if self.window is not None:
            wait(lambda: self.window not in clients(), "the window to go")


def mapped(command):
    run = Run(command)
    wait(run.mapped, "a mapped window")
    took = time.monotonic() - run.started
    run.end()
    return {"seconds": [took]}


def titled(wanted, command):
    run = Run(command)
    wait(lambda: run.titled(wanted), f"the title {wanted!r}")
    took = time.monotonic() - run.started
    rss = peak_rss(run.process.pid)
    run.end()
    return {"seconds": [took], "peak_rss": [rss]}


def idle(command):
    run = Run(command)
    wait(run.mapped, "a mapped window")
    time.sleep(0.3)  # let it finish drawing before it counts as idle
    rss = peak_rss(run.process.pid)
    run.end()
    return {"peak_rss": [rss]}


def steps(presses, wanted, command):
    samples = []
    run = Run(command)
    wait(lambda: run.titled(wanted), f"the title {wanted!r}")
    x11.XSetInputFocus(display, run.window, 1, 0)  # RevertToPointerRoot, CurrentTime
    x11.XSync(display, 0)
    time.sleep(0.2)
    shown = wanted
    for _ in range(presses):
        pressed = time.monotonic()
        xwindows.tap(display, "Down")
        before = shown
        # The next line may be empty, so the wait is for any title other than the last one.
        wait(lambda: title(run.window) not in (None, before), "the next line")
        samples.append(time.monotonic() - pressed)
        shown = title(run.window)
        time.sleep(0.05)
    run.end()
    return {"seconds": samples}


def main(argv):
    if "--" not in argv:
        sys.exit(__doc__)
    split = argv.index("--")
    head, rest = argv[:split], argv[split + 1:]
    commands = [[]]
    for word in rest:
        if word == "--":
            commands.append([])
        else:
            commands[-1].append(word)
    mode, runs = head[0], int(head[1])
    if mode == "mapped":
        once = mapped
    elif mode == "titled":
        once = lambda command: titled(head[2], command)  # noqa: E731
    elif mode == "idle":
        once = idle
    elif mode == "steps":
        once = lambda command: steps(int(head[2]), head[3], command)  # noqa: E731
    else:
        sys.exit(__doc__)
    results = [{} for _ in commands]
    # Run 1 of every command, then run 2 of every command...: a load that changes meanwhile
    # weighs on every command alike.
    for _ in range(runs):
        for command, result in zip(commands, results):
            # A command behind "@plain" has no window: it is timed to its end, beside the others.
            measured = plain(command[1:]) if command[0] == "@plain" else once(command)
            for key, values in measured.items():
                result.setdefault(key, []).extend(values)
    for result in results:
        if "seconds" in result:
            result["median"] = statistics.median(result["seconds"])
        if "peak_rss" in result:
            result["median_peak_rss"] = statistics.median(result["peak_rss"])
    print(json.dumps(results[0] if len(results) == 1 else results))


if __name__ == "__main__":
    main(sys.argv[1:])
