#!/usr/bin/env python3
"""Draws the intro's logo, resources/ui/logo.png: an orange disc with two speech bubbles, one
white and one dark, in the middle of a transparent 2:1 box (the intro's logo area), so it reads
on light and dark backgrounds alike. Standard library only; run it again after a change of the
shapes below."""

import struct
import zlib

SIZE = 256  # the mark's square; the picture is twice as wide
SAMPLES = 4  # per axis, for smooth edges

ORANGE = (245, 130, 41)
WHITE = (255, 255, 255)
DARK = (51, 51, 51)


def in_bubble(x, y, cx, cy, rx, ry, tail_left):
    """An ellipse with a small triangular tail under it."""
    if ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0:
        return True
    # The tail: a triangle hanging from the ellipse's lower part.
    sx = -1 if tail_left else 1
    ax, ay = cx + sx * rx * 0.25, cy + ry * 0.7
    bx, by = cx + sx * rx * 0.65, cy + ry * 0.45
    tx, ty = cx + sx * rx * 0.85, cy + ry * 1.35
    def side(px, py, qx, qy, rx_, ry_):
        return (qx - px) * (ry_ - py) - (qy - py) * (rx_ - px)
    d1 = side(ax, ay, bx, by, x, y)
    d2 = side(bx, by, tx, ty, x, y)
    d3 = side(tx, ty, ax, ay, x, y)
    neg = d1 < 0 or d2 < 0 or d3 < 0
    pos = d1 > 0 or d2 > 0 or d3 > 0
    return not (neg and pos)


def colour_at(x, y):
    x -= SIZE / 2  # the mark's square sits in the middle of the box
    if x < 0 or x >= SIZE:
        return None
    c = SIZE / 2
    if (x - c) ** 2 + (y - c) ** 2 > (SIZE * 0.48) ** 2:
        return None
    if in_bubble(x, y, SIZE * 0.40, SIZE * 0.40, SIZE * 0.22, SIZE * 0.15, True):
        return WHITE
    if in_bubble(x, y, SIZE * 0.62, SIZE * 0.60, SIZE * 0.20, SIZE * 0.14, False):
        return DARK
    return ORANGE


def pixel(px, py):
    r = g = b = a = 0
    for i in range(SAMPLES):
        for j in range(SAMPLES):
            col = colour_at(px + (i + 0.5) / SAMPLES, py + (j + 0.5) / SAMPLES)
            if col:
                r += col[0]
                g += col[1]
                b += col[2]
                a += 255
    n = SAMPLES * SAMPLES
    if a == 0:
        return (0, 0, 0, 0)
    cover = a / 255
    return (round(r / cover), round(g / cover), round(b / cover), round(a / n))


def main():
    rows = b""
    for y in range(SIZE):
        rows += b"\x00" + b"".join(struct.pack("4B", *pixel(x, y)) for x in range(2 * SIZE))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", 2 * SIZE, SIZE, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(rows, 9))
    png += chunk(b"IEND", b"")
    with open(__file__.replace("make-logo.py", "logo.png"), "wb") as out:
        out.write(png)


if __name__ == "__main__":
    main()
