#!/usr/bin/env python3
"""Draws the placeholder application logo (applogo.png, 50 x 50): a terminal-green
ring with three reactor-core bars on a dark disc. Standard library only."""
import math
import struct
import zlib

SIZE = 50
CENTRE = (SIZE - 1) / 2


def pixel(x, y):
    dx, dy = x - CENTRE, y - CENTRE
    r = math.hypot(dx, dy)
    if r > 24.5:
        return (0, 0, 0, 0)
    if r > 21:
        return (51, 255, 102, 255)  # ring
    if abs(dy) < 11 and any(abs(dx - bar) < 2.5 for bar in (-8, 0, 8)):
        return (51, 255, 102, 255)  # core bars
    return (16, 28, 20, 255)  # disc


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


rows = b"".join(b"\0" + bytes(c for x in range(SIZE) for c in pixel(x, y)) for y in range(SIZE))
png = (b"\x89PNG\r\n\x1a\n"
       + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
       + chunk(b"IDAT", zlib.compress(rows, 9))
       + chunk(b"IEND", b""))
with open("applogo.png", "wb") as f:
    f.write(png)
