#!/usr/bin/env python3
"""Draws the sample livery's texture files into livery/texture/.

The files are what a livery folder of the simulator holds: the base texture
and its lights (night) texture as 32-bit BMPs, the folder's texture.cfg and
a thumbnail.jpg. Everything is drawn from a fixed seed with the standard
library alone, so running the script again gives the same bytes.

    usage: tools/make-textures.py [--out DIR]
"""

import argparse
import os
import math
import struct

SIZE = 256  # texture edge in pixels; the simulator takes powers of two

# Livery colours as (R, G, B).
WHITE = (244, 245, 247)
QUELL_BLUE = (18, 52, 122)
SIGNAL_RED = (196, 30, 40)
WINDOW_GREY = (40, 44, 52)
DOOR_LINE = (150, 154, 160)
BELLY_GREY = (188, 192, 198)
LAMP = (255, 214, 140)


class Noise:
    """xorshift32: a few bits of weathering, identical on every Python."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF or 1

    def next(self):
        x = self.state
        x ^= (x << 13) & 0xFFFFFFFF
        x ^= x >> 17
        x ^= (x << 5) & 0xFFFFFFFF
        self.state = x
        return x

    def jitter(self, spread):
        return self.next() % (2 * spread + 1) - spread


# 5 x 7 glyphs, one string of five bits per row.
GLYPHS = {
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "K": ["10001", "10010", "10100", "11000", "10100", "10010", "10001"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "Q": ["01110", "10001", "10001", "10001", "10101", "10010", "01101"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "U": ["10001", "10001", "10001", "10001", "10001", "10001", "01110"],
    "0": ["01110", "10001", "10011", "10101", "11001", "10001", "01110"],
    "1": ["00100", "01100", "00100", "00100", "00100", "00100", "01110"],
    "5": ["11111", "10000", "11110", "00001", "00001", "10001", "01110"],
    "6": ["00110", "01000", "10000", "11110", "10001", "10001", "01110"],
    "8": ["01110", "10001", "10001", "01110", "10001", "10001", "01110"],
    "-": ["00000", "00000", "00000", "11111", "00000", "00000", "00000"],
    " ": ["00000"] * 7,
}


class Canvas:
    """RGBA pixels, row 0 at the top."""

    def __init__(self, width, height, colour, alpha=255):
        self.width, self.height = width, height
        self.pixels = [[colour + (alpha,) for _ in range(width)] for _ in range(height)]

    def rect(self, left, top, width, height, colour, alpha=255):
        for y in range(max(top, 0), min(top + height, self.height)):
            row = self.pixels[y]
            for x in range(max(left, 0), min(left + width, self.width)):
                row[x] = colour + (alpha,)

    def text(self, left, top, text, scale, colour, alpha=255):
        for glyph_index, char in enumerate(text):
            rows = GLYPHS[char]
            gx = left + glyph_index * 6 * scale
            for gy, bits in enumerate(rows):
                for bx, bit in enumerate(bits):
                    if bit == "1":
                        self.rect(gx + bx * scale, top + gy * scale, scale, scale, colour, alpha)

    def disc(self, cx, cy, radius, colour, alpha=255):
        for y in range(cy - radius, cy + radius + 1):
            for x in range(cx - radius, cx + radius + 1):
                if (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius and 0 <= x < self.width and 0 <= y < self.height:
                    self.pixels[y][x] = colour + (alpha,)

    def weather(self, noise, spread):
        for row in self.pixels:
            for x, (r, g, b, a) in enumerate(row):
                d = noise.jitter(spread)
                row[x] = (clamp(r + d), clamp(g + d), clamp(b + d), a)


def clamp(value):
    return 0 if value < 0 else 255 if value > 255 else value


def bmp32(canvas):
    """A 32-bit BI_RGB bitmap, bottom-up rows in B, G, R, A order."""
    rows = []
    for row in reversed(canvas.pixels):
        rows.append(b"".join(struct.pack("<BBBB", b, g, r, a) for r, g, b, a in row))
    image = b"".join(rows)
    info = struct.pack("<IiiHHIIiiII", 40, canvas.width, canvas.height, 1, 32, 0, len(image), 2835, 2835, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(image), 0, 0, 14 + len(info))
    return header + info + image


# Rows of the fuselage side on the base texture and the lights texture.
WINDOW_TOP, WINDOW_HEIGHT, WINDOW_PITCH = 46, 8, 12
DOOR_LEFTS = (22, 214)


def window_lefts():
    return [x for x in range(10, SIZE - 10, WINDOW_PITCH) if all(abs(x - d) > 18 for d in DOOR_LEFTS)]


def base_texture():
    """The fuselage side in the upper half, the fin in the lower half."""
    c = Canvas(SIZE, SIZE, WHITE, alpha=200)
    # The cheatline with its red pinstripe runs under the windows.
    c.rect(0, 60, SIZE, 14, QUELL_BLUE, 200)
    c.rect(0, 76, SIZE, 3, SIGNAL_RED, 200)
    c.rect(0, 96, SIZE, 32, BELLY_GREY, 160)
    for left in window_lefts():
        c.rect(left, WINDOW_TOP, 7, WINDOW_HEIGHT, WINDOW_GREY, 255)  # glass reflects most
    for left in DOOR_LEFTS:
        c.rect(left, 34, 1, 38, DOOR_LINE, 200)
        c.rect(left + 14, 34, 1, 38, DOOR_LINE, 200)
        c.rect(left, 34, 15, 1, DOOR_LINE, 200)
    c.text(60, 12, "QUELL", 3, QUELL_BLUE, 200)
    c.text(162, 84, "KR-58106", 1, WINDOW_GREY, 200)
    # The fin: blue with the Q emblem on a white disc and a red band.
    c.rect(0, 136, SIZE, 120, QUELL_BLUE, 200)
    c.rect(0, 236, SIZE, 8, SIGNAL_RED, 200)
    c.disc(128, 186, 38, WHITE, 200)
    c.text(113, 169, "Q", 6, QUELL_BLUE, 200)
    c.weather(Noise(0x51A1), 3)
    return c


def lights_texture():
    """Black except what glows at night: the cabin windows and the fin emblem."""
    c = Canvas(SIZE, SIZE, (0, 0, 0))
    for left in window_lefts():
        c.rect(left, WINDOW_TOP, 7, WINDOW_HEIGHT, LAMP)
    c.disc(128, 186, 38, (120, 130, 160))
    c.text(113, 169, "Q", 6, (0, 0, 0))
    return c


def thumbnail():
    """A side view of the aircraft against the sky, 192 x 108."""
    w, h = 192, 108
    c = Canvas(w, h, (0, 0, 0))
    for y in range(h):
        sky = (90 + y // 2, 140 + y // 3, 215 - y // 4)
        c.rect(0, y, w, 1, sky)
    c.rect(0, 92, w, 16, (96, 112, 88))  # the ground beyond the runway
    c.rect(0, 96, w, 4, (70, 70, 74))
    # Fuselage: a long rounded body with the cheatline.
    for y in range(48, 68):
        inset = max(0, abs(y - 58) - 6) * 2
        c.rect(24 + inset, y, 148 - inset * 2, 1, WHITE)
    c.rect(26, 59, 144, 3, QUELL_BLUE)
    c.rect(26, 62, 144, 1, SIGNAL_RED)
    for x in range(50, 160, 6):
        c.rect(x, 53, 3, 3, WINDOW_GREY)
    c.rect(34, 52, 6, 3, WINDOW_GREY)  # cockpit
    # Fin and tailplane.
    for y in range(22, 50):
        c.rect(150 + (50 - y) // 2, y, 18, 1, QUELL_BLUE)
    c.rect(140, 62, 30, 3, BELLY_GREY)
    c.rect(80, 64, 50, 4, BELLY_GREY)  # wing root
    c.text(60, 72, "QUELL", 2, QUELL_BLUE)
    c.rect(60, 87, 4, 5, WINDOW_GREY)  # gear
    c.rect(118, 87, 4, 5, WINDOW_GREY)
    return c


# --- A baseline JPEG writer (ITU T.81), 4:4:4 YCbCr, the standard tables of annex K.

ZIGZAG = [
    0, 1, 8, 16, 9, 2, 3, 10, 17, 24, 32, 25, 18, 11, 4, 5,
    12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6, 7, 14, 21, 28,
    35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
    58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63,
]
LUMA_QUANT = [
    16, 11, 10, 16, 24, 40, 51, 61, 12, 12, 14, 19, 26, 58, 60, 55,
    14, 13, 16, 24, 40, 57, 69, 56, 14, 17, 22, 29, 51, 87, 80, 62,
    18, 22, 37, 56, 68, 109, 103, 77, 24, 35, 55, 64, 81, 104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99,
]
CHROMA_QUANT = [
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99,
    24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99,
] + [99] * 32
# (code lengths 1..16, symbols) of the four standard Huffman tables.
DC_LUMA = ([0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0], list(range(12)))
DC_CHROMA = ([0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0], list(range(12)))
AC_LUMA = ([0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7D], bytes.fromhex(
    "01020300041105122131410613516107227114328191a1082342b1c11552d1f02433627282"
    "090a161718191a25262728292a3435363738393a434445464748494a535455565758595a63"
    "6465666768696a737475767778797a838485868788898a92939495969798999aa2a3a4a5a6"
    "a7a8a9aab2b3b4b5b6b7b8b9bac2c3c4c5c6c7c8c9cad2d3d4d5d6d7d8d9dae1e2e3e4e5e6"
    "e7e8e9eaf1f2f3f4f5f6f7f8f9fa"))
AC_CHROMA = ([0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77], bytes.fromhex(
    "000102031104052131061241510761711322328108144291a1b1c109233352f0156272d1"
    "0a162434e125f11718191a262728292a35363738393a434445464748494a53545556575859"
    "5a636465666768696a737475767778797a82838485868788898a92939495969798999aa2a3"
    "a4a5a6a7a8a9aab2b3b4b5b6b7b8b9bac2c3c4c5c6c7c8c9cad2d3d4d5d6d7d8d9dae2e3e4"
    "e5e6e7e8e9eaf2f3f4f5f6f7f8f9fa"))


def scaled(table, quality):
    factor = 5000 // quality if quality < 50 else 200 - 2 * quality
    return [min(255, max(1, (q * factor + 50) // 100)) for q in table]


def huffman_codes(table):
    lengths, symbols = table
    assert sum(lengths) == len(symbols)
    codes, code, k = {}, 0, 0
    for length in range(1, 17):
        for _ in range(lengths[length - 1]):
            codes[symbols[k]] = (code, length)
            code += 1
            k += 1
        code <<= 1
    return codes


class BitWriter:
    def __init__(self):
        self.out = bytearray()
        self.acc = 0
        self.count = 0

    def put(self, value, length):
        self.acc = (self.acc << length) | (value & ((1 << length) - 1))
        self.count += length
        while self.count >= 8:
            self.count -= 8
            byte = (self.acc >> self.count) & 0xFF
            self.out.append(byte)
            if byte == 0xFF:
                self.out.append(0)  # byte stuffing, T.81 F.1.2.3
        self.acc &= (1 << self.count) - 1

    def flush(self):
        if self.count:
            self.put((1 << (8 - self.count)) - 1, 8 - self.count)  # pad with ones


def magnitude(value):
    size = abs(value).bit_length()
    bits = value if value >= 0 else value + (1 << size) - 1
    return size, bits


# The cosines rounded once to integers (times 1e9): the DCT below then runs in
# exact integer arithmetic and every platform gives the same bytes.
COSINES = [[round(1e9 * math.cos((2 * x + 1) * u * math.pi / 16)) for x in range(8)] for u in range(8)]
SQRT_HALF = 707106781  # 1 / sqrt(2), times 1e9


def quantised_dct(block, table):
    """The 8 x 8 forward DCT of T.81 A.3.3, quantised and in zig-zag order."""
    rows = [[sum(block[y * 8 + x] * COSINES[u][x] for x in range(8)) for u in range(8)] for y in range(8)]
    result = []
    for i in range(64):
        v, u = divmod(ZIGZAG[i], 8)
        total = sum(rows[y][u] * COSINES[v][y] for y in range(8))
        total *= (SQRT_HALF if u == 0 else 10**9) * (SQRT_HALF if v == 0 else 10**9)
        divisor = 4 * 10**36 * table[ZIGZAG[i]]
        value = (abs(total) + divisor // 2) // divisor
        result.append(value if total >= 0 else -value)
    return result


def encode_block(writer, zz, previous_dc, dc_codes, ac_codes):
    diff = zz[0] - previous_dc
    size, bits = magnitude(diff)
    writer.put(*dc_codes[size])
    if size:
        writer.put(bits, size)
    run = 0
    for value in zz[1:]:
        if value == 0:
            run += 1
            continue
        while run > 15:
            writer.put(*ac_codes[0xF0])  # ZRL: sixteen zeros
            run -= 16
        size, bits = magnitude(value)
        writer.put(*ac_codes[(run << 4) | size])
        writer.put(bits, size)
        run = 0
    if run:
        writer.put(*ac_codes[0x00])  # end of block
    return zz[0]


def jpeg(canvas, quality=88):
    w, h = canvas.width, canvas.height
    tables = (scaled(LUMA_QUANT, quality), scaled(CHROMA_QUANT, quality))
    planes = ([], [], [])
    for row in canvas.pixels:
        for r, g, b, _ in row:
            # JFIF's conversion, integer form with the level shift by 128.
            planes[0].append((77 * r + 150 * g + 29 * b) // 256 - 128)
            planes[1].append((-43 * r - 85 * g + 128 * b) // 256)
            planes[2].append((128 * r - 107 * g - 21 * b) // 256)
    codes = ((huffman_codes(DC_LUMA), huffman_codes(AC_LUMA)), (huffman_codes(DC_CHROMA), huffman_codes(AC_CHROMA)))
    writer = BitWriter()
    previous = [0, 0, 0]
    for by in range(0, h, 8):
        for bx in range(0, w, 8):
            for component in range(3):
                block = []
                for y in range(8):
                    sy = min(by + y, h - 1)
                    for x in range(8):
                        block.append(planes[component][sy * w + min(bx + x, w - 1)])
                zz = quantised_dct(block, tables[0 if component == 0 else 1])
                dc, ac = codes[0 if component == 0 else 1]
                previous[component] = encode_block(writer, zz, previous[component], dc, ac)
    writer.flush()

    def segment(marker, payload):
        return struct.pack(">BBH", 0xFF, marker, len(payload) + 2) + payload

    out = b"\xff\xd8"
    out += segment(0xE0, b"JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00")
    for index, table in enumerate(tables):
        out += segment(0xDB, bytes([index]) + bytes(table[ZIGZAG[i]] for i in range(64)))
    out += segment(0xC0, struct.pack(">BHHB", 8, h, w, 3) + bytes([1, 0x11, 0, 2, 0x11, 1, 3, 0x11, 1]))
    for tc_th, table in ((0x00, DC_LUMA), (0x10, AC_LUMA), (0x01, DC_CHROMA), (0x11, AC_CHROMA)):
        out += segment(0xC4, bytes([tc_th]) + bytes(table[0]) + bytes(table[1]))
    out += segment(0xDA, bytes([3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0]))
    return out + bytes(writer.out) + b"\xff\xd9"


TEXTURE_CFG = "[fltsim]\r\nfallback.1=..\\texture\r\n"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(here, "..", "livery", "texture"))
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    files = {
        "orvex_t.bmp": bmp32(base_texture()),
        "orvex_t_l.bmp": bmp32(lights_texture()),
        "texture.cfg": TEXTURE_CFG.encode("ascii"),
        "thumbnail.jpg": jpeg(thumbnail()),
    }
    for name, data in sorted(files.items()):
        with open(os.path.join(args.out, name), "wb") as f:
            f.write(data)
        print(f"{name}: {len(data)} bytes")


if __name__ == "__main__":
    main()
