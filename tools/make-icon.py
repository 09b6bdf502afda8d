#!/usr/bin/env python3
"""Draws the program icon MAINICON: one 32 x 32 image in 256 colours with a
transparency mask, a setup motif (a desktop computer, an open software box
and a floppy disk). The same drawing always gives the same bytes.

    usage: make-icon.py OUTPUT.ico [--preview OUTPUT.ppm]
"""
import struct
import sys

sys.dont_write_bytecode = True  # no cache beside the sources
import drawn_resource  # noqa: E402

SIZE = 32

# Palette: index -> (R, G, B). Index 0 stands under the transparent pixels.
PALETTE = [
    (0, 0, 0),        # 0 black (outlines; under the mask)
    (255, 255, 255),  # 1 white
    (192, 192, 192),  # 2 light grey (case, monitor)
    (128, 128, 128),  # 3 grey (shadows)
    (0, 0, 128),      # 4 navy (screen, floppy)
    (0, 128, 255),    # 5 light blue (screen glare)
    (255, 204, 0),    # 6 box yellow
    (204, 136, 0),    # 7 box shade
    (255, 0, 0),      # 8 red (box stripe)
    (0, 160, 0),      # 9 green (power light)
    (64, 64, 64),     # 10 dark grey (floppy shutter slot)
]
TRANSPARENT = None


def draw():
    px = [[TRANSPARENT] * SIZE for _ in range(SIZE)]

    def rect(x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                px[y][x] = c

    def frame(x0, y0, x1, y1, c):
        for x in range(x0, x1 + 1):
            px[y0][x] = c
            px[y1][x] = c
        for y in range(y0, y1 + 1):
            px[y][x0] = c
            px[y][x1] = c

    # The monitor on the desktop case.
    rect(2, 2, 19, 15, 2)
    frame(2, 2, 19, 15, 0)
    rect(4, 4, 17, 13, 4)
    rect(5, 5, 8, 6, 5)
    px[5][9] = 5
    rect(9, 16, 12, 17, 3)
    # The desktop case.
    rect(0, 18, 21, 24, 2)
    frame(0, 18, 21, 24, 0)
    rect(11, 20, 19, 20, 0)   # drive slot
    rect(11, 22, 19, 22, 3)
    px[22][3] = 9             # power light

    # The open software box, standing to the right.
    rect(19, 13, 30, 27, 6)
    rect(27, 13, 30, 27, 7)   # the shaded side
    frame(19, 13, 30, 27, 0)
    rect(20, 18, 26, 19, 8)   # the stripe on its front
    # Its two flaps, opened to the sides.
    for i in range(4):
        rect(19 - i, 12 - i, 22 - i, 12 - i, 6)
        rect(27 + i if 27 + i < SIZE else SIZE - 1, 12 - i, min(30 + i, SIZE - 1), 12 - i, 7)
    for i in range(4):
        px[12 - i][19 - i] = 0
        px[12 - i][min(30 + i, SIZE - 1)] = 0
    # A disk standing in it.
    rect(22, 8, 26, 12, 4)
    rect(23, 8, 25, 9, 2)

    # The floppy disk in front.
    rect(3, 21, 14, 31, 4)
    frame(3, 21, 14, 31, 0)
    rect(6, 21, 11, 25, 2)    # metal shutter
    rect(9, 22, 10, 24, 10)
    rect(5, 27, 12, 30, 1)    # label
    rect(6, 28, 11, 28, 3)
    return px


def ico_bytes(px):
    xor_rows = []
    and_rows = []
    for y in reversed(range(SIZE)):  # bottom-up
        row = px[y]
        xor_rows.append(bytes(0 if c is TRANSPARENT else c for c in row))
        bits = 0
        for x, c in enumerate(row):
            if c is TRANSPARENT:
                bits |= 1 << (31 - x)
        and_rows.append(struct.pack(">I", bits))
    xor = b"".join(xor_rows)
    mask = b"".join(and_rows)
    palette = b"".join(struct.pack("BBBB", b, g, r, 0) for r, g, b in PALETTE)
    palette += b"\0\0\0\0" * (256 - len(PALETTE))
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 8, 0, len(xor) + len(mask), 0, 0, 0, 0)
    image = header + palette + xor + mask
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 8, len(image), 6 + 16)
    return directory + entry + image


def ppm_bytes(px, background=(192, 192, 192)):
    out = bytearray(b"P6 %d %d 255\n" % (SIZE, SIZE))
    for row in px:
        for c in row:
            out += bytes(background if c is TRANSPARENT else PALETTE[c])
    return bytes(out)


if __name__ == "__main__":
    sys.exit(drawn_resource.main(sys.argv, __doc__, draw, ico_bytes, ppm_bytes))
