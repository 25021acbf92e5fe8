#!/usr/bin/env python3
"""What the end-to-end tests and the benchmarks read from the X server (DISPLAY) and send to it,
through libX11 and the XTest extension: imported by tests/support/xdrive.py and
bench/xwatch.py, and run as a script by tests/e2e/lib/xsession.sh.

  xwindows.py title WINDOW
      Writes the _NET_WM_NAME of WINDOW (decimal or 0x hex) byte for byte as the X server holds
      it, without a newline, nothing when the window has none; fails when there is no such window.
  xwindows.py visible-name WINDOW
      The same for _NET_WM_VISIBLE_NAME, the title as the window manager shows it when it shows
      another (cut, numbered, or a placeholder of its own for an empty title).
"""
import ctypes
import sys

# By soname: find_library would run ldconfig again for every title a test polls for.
x11 = ctypes.CDLL("libX11.so.6")
xtst = ctypes.CDLL("libXtst.so.6")

ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
x11.XSetErrorHandler.restype = ctypes.c_void_p
x11.XSetErrorHandler.argtypes = [ERROR_HANDLER]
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
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XStringToKeysym.restype = ctypes.c_ulong
x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
x11.XKeysymToKeycode.restype = ctypes.c_ubyte
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]

# A window may be gone by the time it is asked about (a dialog just closed, a program just
# ended): that is an answer, not a reason to end, as Xlib's own handler would.
_ignore_errors = ERROR_HANDLER(lambda _display, _event: 0)


def open_display():
    """The connection to DISPLAY, with X errors ignored; None when there is none."""
    x11.XSetErrorHandler(_ignore_errors)
    return x11.XOpenDisplay(None)


def atom(display, name):
    return x11.XInternAtom(display, name, 0)


def read_property(display, window, name):
    """The bytes and format (8, 16 or 32) of the property named `name` of the window, format
    32 as C longs; (None, 0) when the window has no such property, None when there is no such
    window."""
    kind, fmt, count, after = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong()
    data = ctypes.c_void_p()
    if x11.XGetWindowProperty(display, window, atom(display, name), 0, 1 << 24, 0, 0,
                              ctypes.byref(kind), ctypes.byref(fmt), ctypes.byref(count),
                              ctypes.byref(after), ctypes.byref(data)) != 0:
        return None
    if not data.value:
        return None, 0
    size = {8: 1, 16: 2, 32: ctypes.sizeof(ctypes.c_ulong)}.get(fmt.value, 1)
    raw = ctypes.string_at(data.value, count.value * size)
    x11.XFree(data)
    return raw, fmt.value


def prop(display, window, name):
    """As read_property, but (None, 0) also when the window is missing: to a watcher both
    mean the same, nothing to show yet or any more."""
    return read_property(display, window, name) or (None, 0)


def title(display, window):
    """The window's _NET_WM_NAME as text, or None when the window or the property is missing."""
    raw, _ = prop(display, window, b"_NET_WM_NAME")
    return raw.decode("utf-8", "replace") if raw is not None else None


def active_window(display):
    """The window the window manager calls active, or 0."""
    raw, fmt = prop(display, x11.XDefaultRootWindow(display), b"_NET_ACTIVE_WINDOW")
    if not raw or fmt != 32:
        return 0
    return int.from_bytes(raw[:ctypes.sizeof(ctypes.c_ulong)], "little")


def keycode(display, name):
    return x11.XKeysymToKeycode(display, x11.XStringToKeysym(name.encode()))


def tap(display, *names):
    """Presses the keys in order and lets them go in reverse order, like a chord, through
    XTest: to the focused window, as a keyboard's keys would go."""
    codes = [keycode(display, n) for n in names]
    for code in codes:
        xtst.XTestFakeKeyEvent(display, code, 1, 0)
    for code in reversed(codes):
        xtst.XTestFakeKeyEvent(display, code, 0, 0)
    x11.XFlush(display)


def main(argv):
    properties = {"title": b"_NET_WM_NAME", "visible-name": b"_NET_WM_VISIBLE_NAME"}
    if len(argv) != 2 or argv[0] not in properties:
        sys.exit(__doc__)
    window = int(argv[1], 0)
    display = open_display()
    if not display:
        sys.exit("cannot open display")
    found = read_property(display, window, properties[argv[0]])
    if found is None:
        sys.exit("no such window")
    raw, _ = found
    sys.stdout.buffer.write(raw or b"")  # a window without the property has the empty title


if __name__ == "__main__":
    main(sys.argv[1:])
