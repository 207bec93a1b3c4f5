"""Starts the real bordereau program on the X display it is given, waits for its window, takes
a screenshot of the screen, checks the colours of the menu bar, the header bar under it, the
side panel, the table area and the green button, then works the window by keys as a person would (insert a row and
name it, edit it by Return, undo, copy and paste it, insert a section and lower it to a chapter,
save with Ctrl+S into a file chosen in the save dialog), checks the saved file, then closes the window as a window manager would and
expects the program to end cleanly, without asking anything since all was saved.

Usage (under xvfb-run): /usr/bin/python3 window_under_x.py BORDEREAU SHOT.png
Exits 1 with the reason on standard error when a check fails.
"""

import ctypes
import ctypes.util
import json
import os
import re
import subprocess
import sys
import tempfile
import time

TITLE = "Bordereau des Prix"
WAIT_SECONDS = 60

ACCENT = (0x7C, 0x6A, 0xF7)
SURFACE = (0x2A, 0x2A, 0x3E)
BG = (0x1E, 0x1E, 0x2E)
GREEN = (0x5C, 0xE0, 0x8A)

HEADER_HEIGHT = 60
# The menu bar above the title band is at most this high.
MENU_BAR_ROOM = 40
BODY_PADDING_X, BODY_PADDING_Y = 16, 12
PANEL_WIDTH = 260
BUTTON_INSET = 14
# The green button is about 40 px high; no glyph of a label is that tall in one colour.
GREEN_RUN = 24


def window_geometry():
    """The window's id, position and size once it is viewable, else None."""
    info = subprocess.run(["xwininfo", "-name", TITLE], capture_output=True, text=True,
                          timeout=20)
    if info.returncode != 0 or "IsViewable" not in info.stdout:
        return None
    numbers = {}
    for key, pattern in (("id", r"Window id: (0x[0-9a-f]+)"),
                         ("x", r"Absolute upper-left X:\s+(-?\d+)"),
                         ("y", r"Absolute upper-left Y:\s+(-?\d+)"),
                         ("width", r"Width:\s+(\d+)"),
                         ("height", r"Height:\s+(\d+)")):
        found = re.search(pattern, info.stdout)
        if found is None:
            return None
        numbers[key] = int(found.group(1), 0)
    return numbers


def screenshot(shot):
    """The screen as (width, height, RGB bytes); also kept as `shot` for a look by hand."""
    subprocess.run(["import", "-window", "root", shot], check=True, timeout=30)
    ppm = subprocess.run(["convert", shot, "-depth", "8", "ppm:-"], check=True,
                         capture_output=True, timeout=30).stdout
    fields = ppm.split(maxsplit=4)
    if fields[0] != b"P6" or fields[3] != b"255":
        raise RuntimeError("unexpected screenshot format")
    return int(fields[1]), int(fields[2]), fields[4]


def pixel(image, x, y):
    width, _, data = image
    at = (y * width + x) * 3
    return tuple(data[at:at + 3])


def hex_colour(rgb):
    return "#%02x%02x%02x" % rgb


def accent_run(image, px, top, bottom):
    """The first run of the accent colour in column `px` between `top` and `bottom`, as
    (first line, length); (None, 0) when there is none."""
    start, length = None, 0
    for py in range(top, bottom):
        if pixel(image, px, py) == ACCENT:
            if start is None:
                start = py
            length += 1
        elif start is not None:
            break
    return start, length


def colour_faults(image, window):
    """What differs from the window's look, as sentences; empty when all is as expected."""
    x, y, width, height = window["x"], window["y"], window["width"], window["height"]
    panel_left = x + BODY_PADDING_X
    body_bottom = y + height - BODY_PADDING_Y
    # The menu bar is on top, the title band under it: the title band's right end holds the PDF
    # button and the options, its middle is bare.
    header_top, header_height = accent_run(image, x + width // 2, y, y + MENU_BAR_ROOM + 2 * HEADER_HEIGHT)
    faults = []
    if header_top is None:
        return ["no title band (%s) under the menu bar" % hex_colour(ACCENT)]
    if header_top == y or header_top > y + MENU_BAR_ROOM:
        faults.append("title band at %d px from the top instead of under a menu bar"
                      % (header_top - y))
    if header_height != HEADER_HEIGHT:
        faults.append("title band %d px high instead of %d" % (header_height, HEADER_HEIGHT))
    spots = [
        ("menu bar", (x + width // 2, y + (header_top - y) // 2), SURFACE),
        ("side panel, bottom", (panel_left + PANEL_WIDTH // 2, body_bottom - 20), SURFACE),
        ("body padding", (x + BODY_PADDING_X // 2, header_top + HEADER_HEIGHT + 100), BG),
    ]
    for name, (px, py), expected in spots:
        seen = pixel(image, px, py)
        if seen != expected:
            faults.append("%s at (%d, %d): %s instead of %s"
                          % (name, px, py, hex_colour(seen), hex_colour(expected)))

    # The green button spans the panel less its insets: look for a tall green run at its
    # left end and check that its right end is green on the same lines.
    left = panel_left + BUTTON_INSET + 4
    right = panel_left + PANEL_WIDTH - BUTTON_INSET - 5
    run = 0
    found = False
    for py in range(header_top + HEADER_HEIGHT, body_bottom):
        run = run + 1 if pixel(image, left, py) == GREEN else 0
        if run == GREEN_RUN:
            lines = range(py - GREEN_RUN + 1, py + 1)
            found = all(pixel(image, right, line) == GREEN for line in lines)
            break
    if not found:
        faults.append("no green button (%s) across the side panel" % hex_colour(GREEN))
    return faults


def close_window(window_id):
    """Asks the window to close with WM_DELETE_WINDOW, as a window manager's close button does."""
    xlib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XInternAtom.restype = ctypes.c_ulong
    xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                ctypes.c_void_p]
    xlib.XFlush.argtypes = [ctypes.c_void_p]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                    ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                    ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

    class Event(ctypes.Union):
        _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

    display = xlib.XOpenDisplay(None)
    if not display:
        raise RuntimeError("cannot open the X display " + os.environ.get("DISPLAY", "(none)"))
    try:
        event = Event()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = window_id
        event.xclient.message_type = xlib.XInternAtom(display, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.data[0] = xlib.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
        event.xclient.data[1] = 0  # CurrentTime
        if not xlib.XSendEvent(display, window_id, 0, 0, ctypes.byref(event)):
            raise RuntimeError("XSendEvent refused the close request")
        xlib.XFlush(display)
    finally:
        xlib.XCloseDisplay(display)


# Characters typed with Shift held, and the key names of the others that are not letters.
SHIFTED = {"_": "underscore", ":": "colon", "~": "asciitilde", "+": "plus"}
KEY_NAMES = {"/": "slash", ".": "period", "-": "minus", " ": "space"}


class Keyboard:
    """Keys and clicks sent through the XTEST extension, as from real devices."""

    def __init__(self):
        self.xlib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        self.xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
        self.xlib.XOpenDisplay.restype = ctypes.c_void_p
        self.xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.xlib.XStringToKeysym.restype = ctypes.c_ulong
        self.xlib.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.xlib.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.xlib.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.xlib.XFlush.argtypes = [ctypes.c_void_p]
        self.xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                ctypes.c_ulong]
        self.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                   ctypes.c_ulong]
        self.xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                                   ctypes.c_int, ctypes.c_ulong]
        self.display = self.xlib.XOpenDisplay(None)
        if not self.display:
            raise RuntimeError("cannot open the X display")

    def close(self):
        self.xlib.XCloseDisplay(self.display)

    def code(self, name):
        keysym = self.xlib.XStringToKeysym(name.encode())
        keycode = self.xlib.XKeysymToKeycode(self.display, keysym)
        if keycode == 0:
            raise RuntimeError("no key for " + name)
        return keycode

    def press(self, *names):
        """Presses the keys in order and releases them in reverse, like Control+s."""
        codes = [self.code(name) for name in names]
        for keycode in codes:
            self.xtst.XTestFakeKeyEvent(self.display, keycode, 1, 0)
        for keycode in reversed(codes):
            self.xtst.XTestFakeKeyEvent(self.display, keycode, 0, 0)
        self.xlib.XFlush(self.display)
        time.sleep(0.4)

    def type(self, text):
        for char in text:
            if char in SHIFTED:
                self.press("Shift_L", SHIFTED[char])
            elif char.isupper():
                self.press("Shift_L", char)
            else:
                self.press(KEY_NAMES.get(char, char))

    def click(self, x, y):
        self.xtst.XTestFakeMotionEvent(self.display, -1, x, y, 0)
        self.xtst.XTestFakeButtonEvent(self.display, 1, 1, 0)
        self.xtst.XTestFakeButtonEvent(self.display, 1, 0, 0)
        self.xlib.XFlush(self.display)
        time.sleep(0.5)


def drive_by_keys(window, saved):
    """Works the window by keys and returns what is wrong in the saved file, or None."""
    keys = Keyboard()
    try:
        # Into the empty table, well below its headings.
        keys.click(window["x"] + BODY_PADDING_X + PANEL_WIDTH + 200,
                   window["y"] + MENU_BAR_ROOM + HEADER_HEIGHT + 300)
        keys.press("Insert")          # a new row, its edit dialog open on the designation
        keys.type("mur")
        keys.press("Return")          # confirmed
        keys.press("Return")          # the current row opened again
        keys.type("dalle")
        keys.press("Return")
        keys.press("Control_L", "z")  # the edit undone: "mur" again
        keys.press("Control_L", "c")
        keys.press("Control_L", "v")  # a copy below it
        keys.press("Control_L", "Shift_L", "Insert")  # a section below, its dialog open
        keys.type("Lot A")
        keys.press("Return")          # a lot: no section above it
        keys.press("Alt_L", "Right")  # lowered to a chapter
        keys.press("Control_L", "s")  # no file yet: the save dialog
        time.sleep(1.0)
        keys.type(saved)
        keys.press("Return")
        time.sleep(1.0)               # saved: the status line says so, no box to close
    finally:
        keys.close()
    deadline = time.monotonic() + 10
    while not os.path.exists(saved) and time.monotonic() < deadline:
        time.sleep(0.2)
    if not os.path.exists(saved):
        return "Ctrl+S wrote no file at " + saved
    with open(saved, encoding="utf-8") as file:
        rows = json.load(file)["rows"]
    names = [row.get("designation") for row in rows]
    if names != ["mur", "mur", "Lot A"]:
        return "saved rows %r instead of ['mur', 'mur', 'Lot A']" % names
    if rows[2] != {"designation": "Lot A", "section": 2}:
        return "saved section row %r instead of a chapter titled 'Lot A'" % rows[2]
    return None


def run(program, shot):
    # The program keeps the window's place and size in the user's settings, and saving teaches
    # the price library in the user's data folder: folders of the test's own stand in for the
    # user's, fresh each run.
    with tempfile.TemporaryDirectory() as settings:
        return run_with_settings(program, shot, settings)


def run_with_settings(program, shot, settings):
    env = dict(os.environ, QT_QPA_PLATFORM="xcb", XDG_CONFIG_HOME=os.path.join(settings, "config"),
               XDG_DATA_HOME=os.path.join(settings, "data"))
    log = open(shot + ".log", "w")
    process = subprocess.Popen([program], env=env, stdin=subprocess.DEVNULL, stdout=log,
                               stderr=subprocess.STDOUT)
    try:
        deadline = time.monotonic() + WAIT_SECONDS
        window, faults = None, ["the window did not appear"]
        while time.monotonic() < deadline:
            if process.poll() is not None:
                return "the program ended by itself with code %d" % process.returncode
            window = window_geometry()
            if window is not None:
                faults = colour_faults(screenshot(shot), window)
                if not faults:
                    break
            time.sleep(0.2)
        if faults:
            return "after %d s: %s" % (WAIT_SECONDS, "; ".join(faults))
        if window["height"] < 900 or window["width"] < 900:
            return "window of %dx%d, smaller than its 900x900 minimum" % (
                window["width"], window["height"])

        saved = os.path.join(os.path.dirname(os.path.abspath(shot)), "clavier.json")
        if os.path.exists(saved):
            os.remove(saved)
        fault = drive_by_keys(window, saved)
        if fault:
            return fault

        close_window(window["id"])
        try:
            code = process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            return "the program did not end after its window was closed"
        if code != 0:
            return "the program ended with code %d after its window was closed" % code
        return None
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
        log.close()


def main():
    program, shot = sys.argv[1], sys.argv[2]
    fault = run(program, shot)
    if fault:
        sys.stderr.write("window_under_x: %s (screenshot %s, program output %s.log)\n"
                         % (fault, shot, shot))
        return 1
    print("window_under_x: window shown, colours as expected, worked by keys, closed cleanly")
    return 0


if __name__ == "__main__":
    sys.exit(main())
