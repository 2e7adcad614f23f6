"""Finds a picture, pixel for pixel, inside a screenshot.

    find_picture.py SCREENSHOT PICTURE

Prints "X Y" of the first place where every pixel of PICTURE appears in
SCREENSHOT and exits 0, or exits 1 when it appears nowhere. Reads both
through ImageMagick as raw RGB."""
import subprocess
import sys


def raw(path):
    size = subprocess.run(["/usr/bin/identify", "-format", "%w %h", path], check=True,
                          capture_output=True, text=True).stdout.split()
    pixels = subprocess.run(["/usr/bin/convert", path, "-depth", "8", "rgb:-"], check=True,
                            capture_output=True).stdout
    return int(size[0]), int(size[1]), pixels


sw, sh, screen = raw(sys.argv[1])
pw, ph, picture = raw(sys.argv[2])
stride, row = sw * 3, pw * 3
first = picture[:row]
for y in range(sh - ph + 1):
    line = screen[y * stride:(y + 1) * stride]
    at = line.find(first)
    while at >= 0:
        if at % 3 == 0 and at + row <= stride:
            x = at // 3
            if all(screen[(y + k) * stride + at:(y + k) * stride + at + row] ==
                   picture[k * row:(k + 1) * row] for k in range(ph)):
                print(x, y)
                sys.exit(0)
        at = line.find(first, at + 1)
sys.exit(1)
