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
import ctypes
import ctypes.util
import sys
import time

x11 = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11"))
xtst = ctypes.cdll.LoadLibrary(ctypes.util.find_library("Xtst") or "libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XInternAtom.restype = ctypes.c_ulong
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XStringToKeysym.restype = ctypes.c_ulong
x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
x11.XKeysymToKeycode.restype = ctypes.c_ubyte
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XFree.argtypes = [ctypes.c_void_p]
x11.XGetWindowProperty.argtypes = [
    ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long, ctypes.c_int,
    ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int),
    ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong),
    ctypes.POINTER(ctypes.c_void_p)]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]

display = x11.XOpenDisplay(None)
if not display:
    sys.exit("cannot open display")

# A window may be gone by the time its title is asked for (a dialog just closed): that is an
# answer, not a reason to end, so X errors are ignored rather than fatal.
ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
ignore_errors = ERROR_HANDLER(lambda _display, _event: 0)
x11.XSetErrorHandler(ignore_errors)
root = x11.XDefaultRootWindow(display)
NET_WM_NAME = x11.XInternAtom(display, b"_NET_WM_NAME", 0)
NET_ACTIVE_WINDOW = x11.XInternAtom(display, b"_NET_ACTIVE_WINDOW", 0)


def prop(window, atom):
    kind, fmt, n, after, data = (ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(),
                                 ctypes.c_ulong(), ctypes.c_void_p())
    if x11.XGetWindowProperty(display, window, atom, 0, 1 << 16, 0, 0, ctypes.byref(kind),
                              ctypes.byref(fmt), ctypes.byref(n), ctypes.byref(after),
                              ctypes.byref(data)) != 0 or not data.value:
        return None, 0
    size = n.value * (fmt.value // 8 if fmt.value != 32 else ctypes.sizeof(ctypes.c_long))
    raw = ctypes.string_at(data.value, size)
    x11.XFree(data)
    return raw, fmt.value


def title(window):
    if not window:
        return ""
    raw, _ = prop(window, NET_WM_NAME)
    return raw.decode("utf-8", "replace") if raw else ""


def active_window():
    raw, fmt = prop(root, NET_ACTIVE_WINDOW)
    return int.from_bytes(raw[:8], "little") if raw and fmt == 32 else 0


def keycode(name):
    return x11.XKeysymToKeycode(display, x11.XStringToKeysym(name.encode()))


def tap(*names):
    """Presses the keys in order and lets them go in reverse order, like a chord."""
    codes = [keycode(n) for n in names]
    for code in codes:
        xtst.XTestFakeKeyEvent(display, code, 1, 0)
    for code in reversed(codes):
        xtst.XTestFakeKeyEvent(display, code, 0, 0)
    x11.XFlush(display)


KEY_NAMES = {".": "period", "-": "minus", "_": "underscore", "/": "slash"}


def type_text(text):
    for ch in text:
        tap(KEY_NAMES.get(ch, ch))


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
        wait_for(lambda: active_window() == window, f"the main window to be active (open {i})")
        tap("Alt_L", "f")
        tap("o")

        # The main window was active before the keys, so an active dialog is the new one (a
        # player may keep one dialog and show it again).
        def dialog_up():
            active = active_window()
            return active not in (0, window) and title(active) == "ファイルを開く"
        wait_for(dialog_up, f"the open-file dialog (open {i})")
        type_text(name)
        tap("Return")
        wait_for(lambda: title(window) == want, f"the title {want!r} (open {i})")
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
