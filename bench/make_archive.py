#!/usr/bin/env python3
"""Makes the benchmark's archives, the same bytes on every run.

The livery-like archive: twelve 4 MB 32-bit BMP textures of varied
compressibility, four DXT5-like DDS files and eight small text files
(61.5 MB in all), as one deflated (level 6) and one stored ZIP archive.
Three more shapes, all deflated at level 6 and all built from the same
texture bytes, so that they deflate alike:
  large: one entry of 200 MiB, a texture atlas of 1 MiB pieces of them;
  small: 20,000 files of 1 to 8 KB, slices of the textures and the texts;
  many:  80,000 files of 100 bytes to 2 KB, raced too, and for the engine's
         memory per entry.

    make_archive.py OUT_DIR      writes OUT_DIR/<shape>/ (the files) and
                                 OUT_DIR/<shape>.zip for every shape
"""
import os
import random
import struct
import sys
import zipfile

SEED = 20261221
BMP_SIDE = 1024
TILE = 16
DDS_WIDTH, DDS_HEIGHT = 2048, 1024
# Per BMP: the share of detailed tiles; from 21 % to 54 % deflated.
BMP_DETAIL = [round(0.240 + i * 0.0378, 4) for i in range(12)]
# Per DDS: the share of blocks with free indices; 50 % to 57 % deflated.
DDS_DETAIL = [0.37, 0.41, 0.45, 0.49]
FIXED_TIME = (2026, 12, 1, 12, 0, 0)


def level_masks(levels):
    """A tile row's noise mask per detail level: the low bits of B, G and R."""
    masks = {}
    for bits in levels:
        m = (1 << bits) - 1
        masks[bits] = bytes([m, m, m, 0]) * TILE
    return masks


def bmp_image(rng, detail):
    """A livery-like paint job: tiles of a small palette, some with detail
    noise in the low bits, alpha as a gloss map of a few values."""
    palette = [bytes([rng.randrange(256), rng.randrange(256), rng.randrange(256),
                      rng.choice((0x40, 0x80, 0xff))]) * TILE for _ in range(6)]
    masks = level_masks((0, 3, 5, 8))
    tiles_across = BMP_SIDE // TILE
    rows = []
    for tile_row in range(BMP_SIDE // TILE):
        colours = b"".join(rng.choice(palette) for _ in range(tiles_across))
        levels = [(rng.choice((3, 5, 8)) if rng.random() < detail else 0) for _ in range(tiles_across)]
        mask = b"".join(masks[lv] for lv in levels)
        c = int.from_bytes(colours, "little")
        m = int.from_bytes(mask, "little")
        for _ in range(TILE):
            noise = int.from_bytes(rng.randbytes(len(mask)), "little") & m
            rows.append((noise ^ c).to_bytes(len(mask), "little"))
    pixels = b"".join(rows)
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(pixels), 0, 0, 14 + 40)
    info = struct.pack("<IiiHHIIiiII", 40, BMP_SIDE, BMP_SIDE, 1, 32, 0, len(pixels), 2835, 2835, 0, 0)
    return header + info + pixels


def dds_level(rng, blocks_across, blocks_down, detail):
    """DXT5 blocks: smooth alpha endpoints with mostly fixed indices, colour
    endpoints from a palette, indices free in the detailed blocks."""
    palette = [struct.pack("<HH", rng.randrange(65536), rng.randrange(65536)) for _ in range(8)]
    # Per 16-byte block: 2 alpha endpoints, 6 alpha index bytes, 4 colour
    # endpoint bytes, 4 colour index bytes.
    detailed = int.from_bytes(bytes([0, 0, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff]), "little")
    plain = int.from_bytes(bytes([0, 0, 0x0f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]), "little")
    out = []
    for y in range(blocks_down):
        base = bytearray()
        mask = bytearray()
        for x in range(blocks_across):
            alpha = 255 - ((x + y) * 255 // (blocks_across + blocks_down))
            base += bytes([alpha, max(alpha - 16, 0)]) + b"\x49\x92\x24\x49\x92\x24"
            base += rng.choice(palette) + b"\x55\x55\x55\x55"
            mask += (detailed if rng.random() < detail else plain).to_bytes(16, "little")
        noise = int.from_bytes(rng.randbytes(len(mask)), "little") & int.from_bytes(mask, "little")
        out.append((noise ^ int.from_bytes(base, "little")).to_bytes(len(mask), "little"))
    return b"".join(out)


def dds_image(rng, detail):
    levels = []
    w, h = DDS_WIDTH, DDS_HEIGHT
    while True:
        levels.append(dds_level(rng, max(1, w // 4), max(1, h // 4), detail))
        if w == 1 and h == 1:
            break
        w, h = max(1, w // 2), max(1, h // 2)
    data = b"".join(levels)
    flags = 0x1 | 0x2 | 0x4 | 0x1000 | 0x20000 | 0x80000  # caps, height, width, pixel format, mipmaps, linear size
    pixel_format = struct.pack("<II4sIIIII", 32, 0x4, b"DXT5", 0, 0, 0, 0, 0)
    header = struct.pack("<4sIIIIII", b"DDS ", 124, flags, DDS_HEIGHT, DDS_WIDTH,
                         DDS_WIDTH * DDS_HEIGHT, 0) + struct.pack("<I", len(levels))
    header += b"\0" * 44 + pixel_format + struct.pack("<IIIII", 0x1000 | 0x400000 | 0x8, 0, 0, 0, 0)
    assert len(header) == 128
    return header + data


WORDS = ("texture diffuse specular bump fuselage wing tail gear engine panel livery registration "
         "paint gloss metal window door stripe logo title model atc_id visual_damage").split()


def text_file(rng, lines):
    out = []
    for i in range(lines):
        out.append(f"{rng.choice(WORDS)}_{i}={' '.join(rng.choice(WORDS) for _ in range(rng.randrange(2, 8)))}")
    return ("\r\n".join(out) + "\r\n").encode("ascii")


def make_files(rng):
    files = []
    for i, detail in enumerate(BMP_DETAIL):
        files.append((f"orx_qal_t{i:02d}.bmp", bmp_image(rng, detail)))
    for i, detail in enumerate(DDS_DETAIL):
        files.append((f"orx_qal_d{i}.dds", dds_image(rng, detail)))
    names = ["texture.cfg", "readme.txt", "panel.cfg", "sound.cfg", "aircraft_notes.txt",
             "thumbnail.txt", "license.txt", "changes.txt"]
    for name in names:
        files.append((name, text_file(rng, rng.randrange(20, 120))))
    return files


LARGE_BYTES = 200 * 1024 * 1024
LARGE_PIECE = 1024 * 1024
SMALL_COUNT, SMALL_SIZES = 20000, (1024, 8 * 1024)
MANY_COUNT, MANY_SIZES = 80000, (100, 2048)


def large_files(rng, livery):
    """One atlas entry: 1 MiB pieces from random places of the textures."""
    pool = b"".join(data for name, data in livery if not name.endswith((".txt", ".cfg")))
    pieces = []
    for _ in range(LARGE_BYTES // LARGE_PIECE):
        at = rng.randrange(len(pool) - LARGE_PIECE)
        pieces.append(pool[at:at + LARGE_PIECE])
    return [("orx_qal_atlas.bmp", b"".join(pieces))]


def sliced_files(rng, livery, count, sizes, stem):
    """count files, each a slice of a random size from the textures or the
    texts: small configuration files, thumbnails, sound and panel pieces."""
    texts = b"".join(data for name, data in livery if name.endswith((".txt", ".cfg")))
    pool = b"".join(data for name, data in livery) + texts * 64
    files = []
    for i in range(count):
        n = rng.randrange(sizes[0], sizes[1] + 1)
        at = rng.randrange(len(pool) - n)
        files.append((f"{stem}{i:05d}.dat", pool[at:at + n]))
    return files


def write_zip(path, files, method):
    tmp = path + ".part"
    with zipfile.ZipFile(tmp, "w", compression=method, compresslevel=6 if method == zipfile.ZIP_DEFLATED else None) as z:
        for name, data in files:
            info = zipfile.ZipInfo(name, FIXED_TIME)
            info.compress_type = method
            info.external_attr = 0o644 << 16
            z.writestr(info, data)
    os.replace(tmp, path)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    rng = random.Random(SEED)
    livery = make_files(rng)
    shapes = [("livery", livery, [("deflated", zipfile.ZIP_DEFLATED), ("stored", zipfile.ZIP_STORED)]),
              ("large", large_files(rng, livery), [("large", zipfile.ZIP_DEFLATED)]),
              ("small", sliced_files(rng, livery, SMALL_COUNT, SMALL_SIZES, "orx_qal_s"), [("small", zipfile.ZIP_DEFLATED)]),
              ("many", sliced_files(rng, livery, MANY_COUNT, MANY_SIZES, "orx_qal_m"), [("many", zipfile.ZIP_DEFLATED)])]
    for folder_name, files, archives in shapes:
        folder = os.path.join(out, folder_name)
        os.makedirs(folder, exist_ok=True)
        for name, data in files:
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
        for archive, method in archives:
            write_zip(os.path.join(out, archive + ".zip"), files, method)


if __name__ == "__main__":
    main()
