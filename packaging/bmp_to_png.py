#!/usr/bin/env python3
"""Converts the screenshots that the driver saves as BMP files into PNG,
with the standard library alone (the docs show PNG; browsers and the README
viewers do not show BMP).

    usage: bmp_to_png.py FILE.bmp... (each FILE.png is written beside it)
"""

import struct
import sys
import zlib


def read_bmp(data):
    """(width, height, rows of RGB bytes, top row first) of a 24- or 32-bit BI_RGB bitmap."""
    if data[:2] != b"BM" or len(data) < 54:
        raise ValueError("not a BMP file")
    offset = struct.unpack_from("<I", data, 10)[0]
    _, width, height, _, bits, compression = struct.unpack_from("<IiiHHI", data, 14)
    # BI_BITFIELDS with the usual masks stores the same bytes as BI_RGB.
    if bits not in (24, 32) or compression not in (0, 3):
        raise ValueError("only uncompressed 24- and 32-bit bitmaps are converted (this one: %d bits, compression %d)"
                         % (bits, compression))
    step = bits // 8
    stride = (width * step + 3) & ~3
    rows = []
    for y in range(abs(height)):
        start = offset + y * stride
        if start + width * step > len(data):
            raise ValueError("the bitmap's pixel data is cut short")
        raw = data[start:start + width * step]
        rgb = bytearray(width * 3)
        rgb[0::3] = raw[2::step]
        rgb[1::3] = raw[1::step]
        rgb[2::3] = raw[0::step]
        rows.append(bytes(rgb))
    if height > 0:
        rows.reverse()  # positive height: bottom-up rows
    return width, abs(height), rows


def png(width, height, rows):
    def chunk(kind, payload):
        return struct.pack(">I", len(payload)) + kind + payload + struct.pack(">I", zlib.crc32(kind + payload))

    raw = b"".join(b"\0" + row for row in rows)  # filter type 0 on every row
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main(paths):
    for path in paths:
        with open(path, "rb") as f:
            width, height, rows = read_bmp(f.read())
        out = path[:-4] + ".png" if path.lower().endswith(".bmp") else path + ".png"
        with open(out, "wb") as f:
            f.write(png(width, height, rows))


if __name__ == "__main__":
    main(sys.argv[1:])
