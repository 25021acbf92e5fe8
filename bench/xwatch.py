#!/usr/bin/env python3
"""Times what a person sees of a window program, read back from the X server (DISPLAY).

  xwatch.py mapped  RUNS -- CMD...        start until CMD's first window is mapped
  xwatch.py titled  RUNS TITLE -- CMD...  start until that window's title is TITLE, and the
                                          peak RSS (VmHWM) of CMD at that moment
  xwatch.py idle    RUNS -- CMD...        the peak RSS of CMD once its window is mapped
  xwatch.py steps   RUNS PRESSES TITLE -- CMD...
                                          start until TITLE, then PRESSES Down keys, each timed
                                          from the key until the title has changed

Prints one JSON object: the samples (seconds, or bytes for RSS) and their medians. The program
is ended after every run. Only the window server is polled, every 0.2 ms; the programs are not
asked anything.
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


def mapped(runs, command):
    samples = []
    for _ in range(runs):
        run = Run(command)
        wait(run.mapped, "a mapped window")
        samples.append(time.monotonic() - run.started)
        run.end()
    return {"seconds": samples, "median": statistics.median(samples)}


def titled(runs, wanted, command):
    samples, rss = [], []
    for _ in range(runs):
        run = Run(command)
        wait(lambda: run.titled(wanted), f"the title {wanted!r}")
        samples.append(time.monotonic() - run.started)
        rss.append(peak_rss(run.process.pid))
        run.end()
    return {"seconds": samples, "median": statistics.median(samples),
            "peak_rss": rss, "median_peak_rss": statistics.median(rss)}


def idle(runs, command):
    rss = []
    for _ in range(runs):
        run = Run(command)
        wait(run.mapped, "a mapped window")
        time.sleep(0.3)  # let it finish drawing before it counts as idle
        rss.append(peak_rss(run.process.pid))
        run.end()
    return {"peak_rss": rss, "median_peak_rss": statistics.median(rss)}


def steps(runs, presses, wanted, command):
    samples = []
    for _ in range(runs):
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
    return {"seconds": samples, "median": statistics.median(samples)}


def main(argv):
    if "--" not in argv:
        sys.exit(__doc__)
    split = argv.index("--")
    head, command = argv[:split], argv[split + 1:]
    mode, runs = head[0], int(head[1])
    if mode == "mapped":
        result = mapped(runs, command)
    elif mode == "titled":
        result = titled(runs, head[2], command)
    elif mode == "idle":
        result = idle(runs, command)
    elif mode == "steps":
        result = steps(runs, int(head[2]), head[3], command)
    else:
        sys.exit(__doc__)
    print(json.dumps(result))


if __name__ == "__main__":
    main(sys.argv[1:])
