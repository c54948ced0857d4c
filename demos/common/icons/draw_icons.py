#!/usr/bin/env python3
"""Draws the demonstration programs' icons as 32-bit ICO files (run once; the files are kept).

MainIcon.ico (32 x 32): the program's icon, a globe with a speech mark.
Language.ico, About.ico (16 x 16): the tool-bar images.
"""
import math
import struct
import sys
from pathlib import Path


def ico(size, pixel):
    """ICO bytes of one size x size image; pixel(x, y) answers (r, g, b, a), y from the top."""
    rows = []
    for y in reversed(range(size)):
        rows.append(b"".join(struct.pack("BBBB", b, g, r, a)
                             for r, g, b, a in (pixel(x + 0.5, y + 0.5) for x in range(size))))
    mask = b"\0" * (((size + 31) // 32) * 4 * size)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    image = header + b"".join(rows) + mask
    entry = struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), 22)
    return struct.pack("<HHH", 0, 1, 1) + entry + image


def blend(under, over):
    a = over[3] / 255
    out_a = a + under[3] / 255 * (1 - a)
    if out_a == 0:
        return (0, 0, 0, 0)
    mix = [round((over[i] * a + under[i] * under[3] / 255 * (1 - a)) / out_a) for i in range(3)]
    return (*mix, round(out_a * 255))


def coverage(d):
    """Anti-aliased coverage of a point at signed distance d (negative inside)."""
    return max(0.0, min(1.0, 0.5 - d))


def globe(size):
    c = size / 2
    r = size / 2 - 1

    def pixel(x, y):
        dx, dy = x - c, y - c
        dist = math.hypot(dx, dy)
        out = (0, 0, 0, 0)
        out = blend(out, (30, 90, 170, round(255 * coverage(dist - r))))
        if dist < r - 0.5:
            # meridians and parallels
            lines = min(abs(dx), abs(abs(dx) - r * 0.55 * math.sqrt(max(0, 1 - (dy / r) ** 2))),
                        abs(dy), abs(abs(dy) - r * 0.5))
            out = blend(out, (200, 225, 250, round(255 * coverage(lines - size / 40))))
        return out
    return pixel


def main_icon(size=32):
    base = globe(size)

    def pixel(x, y):
        out = base(x * 1.2 - 1, y * 1.2 - 1) if x * 1.2 - 1 < size and y * 1.2 - 1 < size else (0, 0, 0, 0)
        # a speech mark at the lower right
        dx, dy = x - size * 0.74, y - size * 0.72
        d = math.hypot(dx / 1.25, dy) - size * 0.2
        out = blend(out, (240, 170, 30, round(255 * coverage(d))))
        for k in (-1, 0, 1):
            dd = math.hypot(x - (size * 0.74 + k * size * 0.1), y - size * 0.72) - size * 0.035
            out = blend(out, (255, 255, 255, round(255 * coverage(dd))))
        return out
    return pixel


def about_icon(size=16):
    c = size / 2

    def pixel(x, y):
        out = blend((0, 0, 0, 0), (30, 90, 170, round(255 * coverage(math.hypot(x - c, y - c) - c + 0.5))))
        dot = math.hypot(x - c, y - size * 0.3) - 1.1
        stem = max(abs(x - c) - 0.9, abs(y - size * 0.66) - 2.6)
        out = blend(out, (255, 255, 255, round(255 * coverage(min(dot, stem)))))
        return out
    return pixel


def main():
    folder = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).parent)
    (folder / "MainIcon.ico").write_bytes(ico(32, main_icon()))
    (folder / "Language.ico").write_bytes(ico(16, globe(16)))
    (folder / "About.ico").write_bytes(ico(16, about_icon()))


if __name__ == "__main__":
    main()
