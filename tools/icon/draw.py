#!/usr/bin/env python3
"""Draws the game's application icon into packaging/wordward.png (256 x 256, RGBA).

A round ward-green badge with a white speech bubble (the words the table writes) struck by a
yellow lightning bolt (the shock machine). Shapes are filled with 4 x 4 supersampling, so the
output is the same on every run.

Run from the repository root: python3 tools/icon/draw.py
"""

import struct
import zlib
from pathlib import Path

SIZE = 256
SAMPLES = 4
GREEN = (38, 110, 96)
RIM = (24, 70, 62)
WHITE = (245, 245, 238)
YELLOW = (255, 206, 48)
OUTLINE = (60, 45, 20)

BUBBLE = [(62, 70), (194, 70), (214, 90), (214, 150), (194, 170), (120, 170), (84, 204), (92, 170),
          (62, 170), (42, 150), (42, 90)]
BOLT = [(142, 52), (96, 136), (128, 136), (106, 212), (170, 112), (136, 112), (160, 52)]


def inside_polygon(x, y, points):
    """Even-odd rule: a ray to the right crosses the outline an odd number of times."""
    crossings = False
    for (x1, y1), (x2, y2) in zip(points, points[1:] + points[:1]):
        if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
            crossings = not crossings
    return crossings


def grown(points, by):
    """The polygon pushed out from its centre, for an outline drawn beneath it."""
    cx = sum(p[0] for p in points) / len(points)
    cy = sum(p[1] for p in points) / len(points)
    out = []
    for x, y in points:
        dx, dy = x - cx, y - cy
        length = max((dx * dx + dy * dy) ** 0.5, 1e-6)
        out.append((x + dx / length * by, y + dy / length * by))
    return out


LAYERS = [
    (lambda x, y: (x - 128) ** 2 + (y - 128) ** 2 <= 124 ** 2, RIM),
    (lambda x, y: (x - 128) ** 2 + (y - 128) ** 2 <= 114 ** 2, GREEN),
    (lambda x, y: inside_polygon(x, y, BUBBLE), WHITE),
    (lambda x, y: inside_polygon(x, y, grown(BOLT, 6)), OUTLINE),
    (lambda x, y: inside_polygon(x, y, BOLT), YELLOW),
]


def sample(x, y):
    """The colour of one point: the topmost layer that covers it, or None for transparency."""
    colour = None
    for covers, layer_colour in LAYERS:
        if covers(x, y):
            colour = layer_colour
    return colour


def pixel(px, py):
    r = g = b = a = 0.0
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            colour = sample(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES)
            if colour:
                r, g, b, a = r + colour[0], g + colour[1], b + colour[2], a + 1
    if a == 0:
        return bytes(4)
    return bytes((round(r / a), round(g / a), round(b / a), round(255 * a / SAMPLES ** 2)))


def png(rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    raw = b"".join(b"\0" + row for row in rows)
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def main():
    rows = [b"".join(pixel(x, y) for x in range(SIZE)) for y in range(SIZE)]
    Path("packaging/wordward.png").write_bytes(png(rows))


if __name__ == "__main__":
    main()
