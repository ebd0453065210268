#!/usr/bin/env python3
"""From a key press to the changed LCD on a real X server, measured from outside the program.

    bench/key_latency.py [--keys N]     (DISPLAY names the server; kv20 runs there, switched on)

Finds the simulator's window, gives it the focus, opens the main menu with Return and then presses
Right and Left in turn through XTest, so that every key moves the menu's selection. After each key
it reads the LCD's part of the window with XGetImage until the picture differs from the one before
the key, and takes the time from just before the key was sent. It reads a strip two pixels wide
down the LCD's first text column, which a selection moving between rows always changes: a whole
LCD takes the server most of a millisecond to hand over, a strip a twentieth of that. Prints the
median and the 90th percentile. Needs only the X11 and XTest client libraries (libx11-6, libxtst6), through ctypes.
"""
import argparse
import ctypes
import ctypes.util
import statistics
import sys
import time

TITLE = b"Korvantis Tarsilo KV-20"
# Where the LCD view lies in the window (main_window.cpp: Panel1 at 40, 92, the view 1 pixel in)
# and its height (lcd_view.h); the strip read is the LCD's fifth column, inside every row's first
# character cell, which an inverted (selected) row fills.
LCD_X, LCD_Y, LCD_H = 41, 93, 128
STRIP_X, STRIP_W = LCD_X + 2 * 4, 2
XK_RETURN, XK_LEFT, XK_RIGHT = 0xFF0D, 0xFF51, 0xFF53
ALL_PLANES = ctypes.c_ulong(0xFFFFFFFF)
Z_PIXMAP = 2
REVERT_TO_PARENT = 2
CURRENT_TIME = 0


class XImage(ctypes.Structure):
    pass


DESTROY = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.POINTER(XImage))


class ImageFuncs(ctypes.Structure):
    _fields_ = [("create_image", ctypes.c_void_p), ("destroy_image", DESTROY),
                ("get_pixel", ctypes.c_void_p), ("put_pixel", ctypes.c_void_p),
                ("sub_image", ctypes.c_void_p), ("add_pixel", ctypes.c_void_p)]


XImage._fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                   ("format", ctypes.c_int), ("data", ctypes.c_void_p),
                   ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                   ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                   ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                   ("bits_per_pixel", ctypes.c_int), ("red_mask", ctypes.c_ulong),
                   ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong),
                   ("obdata", ctypes.c_void_p), ("f", ImageFuncs)]


def load(name):
    path = ctypes.util.find_library(name)
    if path is None:
        sys.exit(f"key_latency: the {name} library is not installed")
    return ctypes.CDLL(path)


x11 = load("X11")
xtst = load("Xtst")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                           ctypes.POINTER(ctypes.c_ulong),
                           ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                           ctypes.POINTER(ctypes.c_uint)]
x11.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]
x11.XFree.argtypes = [ctypes.c_void_p]
x11.XGetImage.restype = ctypes.POINTER(XImage)
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                          ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
x11.XKeysymToKeycode.restype = ctypes.c_ubyte
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
x11.XRaiseWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]


def find_window(display, window):
    name = ctypes.c_char_p()
    if x11.XFetchName(display, window, ctypes.byref(name)) and name.value is not None:
        found = name.value == TITLE
        x11.XFree(name)
        if found:
            return window
    root, parent = ctypes.c_ulong(), ctypes.c_ulong()
    children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
    if not x11.XQueryTree(display, window, ctypes.byref(root), ctypes.byref(parent),
                          ctypes.byref(children), ctypes.byref(count)):
        return None
    try:
        for i in range(count.value):
            found = find_window(display, children[i])
            if found is not None:
                return found
    finally:
        if children:
            x11.XFree(children)
    return None


def lcd_picture(display, window):
    image = x11.XGetImage(display, window, STRIP_X, LCD_Y, STRIP_W, LCD_H, ALL_PLANES, Z_PIXMAP)
    if not image:
        sys.exit("key_latency: cannot read the window's picture")
    picture = ctypes.string_at(image.contents.data, image.contents.bytes_per_line * LCD_H)
    image.contents.f.destroy_image(image)
    return picture


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--keys", type=int, default=200)
    args = parser.parse_args()
    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("key_latency: cannot open the display")
    window = None
    for _ in range(100):
        window = find_window(display, x11.XDefaultRootWindow(display))
        if window is not None:
            break
        time.sleep(0.1)
    if window is None:
        sys.exit("key_latency: the simulator's window is not on the display")
    x11.XRaiseWindow(display, window)
    x11.XSetInputFocus(display, window, REVERT_TO_PARENT, CURRENT_TIME)
    x11.XSync(display, 0)
    time.sleep(0.3)

    def press(keysym):
        code = x11.XKeysymToKeycode(display, keysym)
        xtst.XTestFakeKeyEvent(display, code, 1, CURRENT_TIME)
        xtst.XTestFakeKeyEvent(display, code, 0, CURRENT_TIME)
        x11.XFlush(display)

    def timed(keysym):
        before = lcd_picture(display, window)
        start = time.perf_counter()
        press(keysym)
        while time.perf_counter() - start < 0.5:
            if lcd_picture(display, window) != before:
                return (time.perf_counter() - start) * 1000.0
        return None

    if timed(XK_RETURN) is None:
        sys.exit("key_latency: Return did not open the menu (is the instrument on?)")
    times, lost = [], 0
    for i in range(args.keys):
        time.sleep(0.03)  # the instrument rests again between keys
        ms = timed(XK_RIGHT if i % 2 == 0 else XK_LEFT)
        if ms is None:
            lost += 1
        else:
            times.append(ms)
    if not times:
        sys.exit("key_latency: no key changed the LCD")
    times.sort()
    print(f"key to changed LCD, from outside (XTest, XGetImage): median "
          f"{statistics.median(times):.2f} ms, 90th percentile "
          f"{times[len(times) * 9 // 10]:.2f} ms, {len(times)} keys, {lost} lost (goal 1 ms)")


if __name__ == "__main__":
    main()
