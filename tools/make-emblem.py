#!/usr/bin/env python3
"""Draws the emblem of the welcome window: a bitmap of 103 x 84 pixels in 16
colours (4 bits per pixel, a palette, uncompressed), a red roundel in a
black ring with a black gull across it and speed stripes trailing to the
left, on white. The same drawing always gives the same bytes.

    usage: make-emblem.py OUTPUT.bmp [--preview OUTPUT.ppm]
"""
import math
import struct
import sys

sys.dont_write_bytecode = True  # no cache beside the sources
import drawn_resource  # noqa: E402

WIDTH, HEIGHT = 103, 84
SUPERSAMPLE = 4  # samples per pixel and axis, for smooth edges

WHITE, RED, BLACK = (255, 255, 255), (204, 0, 0), (0, 0, 0)


def mix(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


# The three inks and the steps between each pair of them, for the edges;
# unused entries stay black.
PALETTE = [WHITE, RED, BLACK]
for a, b in ((WHITE, RED), (RED, BLACK), (WHITE, BLACK)):
    PALETTE += [mix(a, b, t) for t in (0.25, 0.5, 0.75)]
PALETTE += [BLACK] * (16 - len(PALETTE))

# The roundel, right of centre so the stripes have room.
CX, CY, R_OUTER, R_INNER = 61.5, 42.0, 40.0, 35.0


def inside_wing(x, y):
    # A gull's two wings, swept up from the body and tapering to the tips.
    u = x - CX
    if abs(u) > 29.0:
        return False
    centre = CY + 6.0 - 1.1 * abs(u) + 0.032 * u * u
    half = 4.5 - 3.2 * abs(u) / 29.0
    return abs(y - centre) <= half


def ink(x, y):
    """The ink at a point of the picture, in pixels from the top left."""
    d = math.hypot(x - CX, y - CY)
    if d <= R_OUTER:
        if d > R_INNER:
            return BLACK
        if inside_wing(x, y):
            return BLACK
        # A white line around the wing keeps it apart from the red.
        if inside_wing(x + 1.6, y) or inside_wing(x - 1.6, y) or inside_wing(x, y + 1.6) or inside_wing(x, y - 1.6):
            return WHITE
        return RED
    # Speed stripes, black and red, ending a little before the ring.
    for top, height, colour, start in ((22, 6, BLACK, 10), (34, 6, RED, 2), (46, 6, BLACK, 6), (58, 4, RED, 14)):
        if top <= y < top + height and start <= x < CX and d > R_OUTER + 2.5:
            return colour
    return WHITE


def nearest(colour):
    return min(range(len(PALETTE)), key=lambda i: sum((a - b) ** 2 for a, b in zip(PALETTE[i], colour)))


def draw():
    px = []
    n = SUPERSAMPLE
    for y in range(HEIGHT):
        row = []
        for x in range(WIDTH):
            total = [0, 0, 0]
            for sy in range(n):
                for sx in range(n):
                    c = ink(x + (sx + 0.5) / n, y + (sy + 0.5) / n)
                    for i in range(3):
                        total[i] += c[i]
            row.append(nearest(tuple(t / (n * n) for t in total)))
        px.append(row)
    return px


def bmp_bytes(px):
    stride = ((WIDTH * 4 + 31) // 32) * 4  # rows padded to 32 bits
    rows = []
    for y in reversed(range(HEIGHT)):  # bottom-up
        row = px[y] + [0]
        packed = bytes((row[x] << 4) | row[x + 1] for x in range(0, WIDTH, 2))
        rows.append(packed + b"\0" * (stride - len(packed)))
    bits = b"".join(rows)
    palette = b"".join(struct.pack("BBBB", b, g, r, 0) for r, g, b in PALETTE)
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 4, 0, len(bits), 3780, 3780, 16, 0)
    offset = 14 + len(info) + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(bits), 0, 0, offset)
    return header + info + palette + bits


def ppm_bytes(px):
    out = bytearray(b"P6 %d %d 255\n" % (WIDTH, HEIGHT))
    for row in px:
        for c in row:
            out += bytes(PALETTE[c])
    return bytes(out)


if __name__ == "__main__":
    sys.exit(drawn_resource.main(sys.argv, __doc__, draw, bmp_bytes, ppm_bytes))
