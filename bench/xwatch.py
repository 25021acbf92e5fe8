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
import ctypes.util
import json
import os
import signal
import statistics
import subprocess
import sys
import time

x11 = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11"))
xtst = ctypes.cdll.LoadLibrary(ctypes.util.find_library("Xtst"))
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XInternAtom.restype = ctypes.c_ulong
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XGetWindowProperty.argtypes = [
    ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long, ctypes.c_int,
    ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int),
    ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong),
    ctypes.POINTER(ctypes.c_void_p)]
x11.XFree.argtypes = [ctypes.c_void_p]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XStringToKeysym.restype = ctypes.c_ulong
x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
x11.XKeysymToKeycode.restype = ctypes.c_ubyte
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
x11.XSetErrorHandler.restype = ctypes.c_void_p
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]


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

# A window that went away between two requests is no error for a watcher.
ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
x11.XSetErrorHandler(ERROR_HANDLER)

display = x11.XOpenDisplay(None)
if not display:
    sys.exit("xwatch: cannot open the display")
root = x11.XDefaultRootWindow(display)
CLIENT_LIST = x11.XInternAtom(display, b"_NET_CLIENT_LIST", 0)
WM_NAME = x11.XInternAtom(display, b"_NET_WM_NAME", 0)


def prop(window, atom):
    kind, fmt, count, after = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong()
    data = ctypes.c_void_p()
    if x11.XGetWindowProperty(display, window, atom, 0, 1 << 24, 0, 0, ctypes.byref(kind),
                              ctypes.byref(fmt), ctypes.byref(count), ctypes.byref(after),
                              ctypes.byref(data)) != 0 or not data.value:
        return None, 0
    size = {8: 1, 16: 2, 32: ctypes.sizeof(ctypes.c_ulong)}.get(fmt.value, 1)
    raw = ctypes.string_at(data.value, count.value * size)
    x11.XFree(data)
    return raw, fmt.value


def clients():
    raw, _ = prop(root, CLIENT_LIST)
    if not raw:
        return []
    width = ctypes.sizeof(ctypes.c_ulong)
    return [int.from_bytes(raw[i:i + width], "little") for i in range(0, len(raw), width)]


def title(window):
    raw, _ = prop(window, WM_NAME)
    return raw.decode("utf-8", "replace") if raw is not None else None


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
    down = x11.XKeysymToKeycode(display, x11.XStringToKeysym(b"Down"))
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
            xtst.XTestFakeKeyEvent(display, down, 1, 0)
            xtst.XTestFakeKeyEvent(display, down, 0, 0)
            x11.XFlush(display)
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
