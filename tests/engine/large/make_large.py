#!/usr/bin/env python3
"""Writes the archive of large entries for the worker tests, with Python's
zipfile (an independent writer), and the files it holds beside it.

    make_large.py OUT_DIR    writes OUT_DIR/large.zip and OUT_DIR/files/

Sizes on both sides of the engine's 64 KiB chunk and of where it checks and
writes beside the inflate (8 MiB); entries enough for every worker; one stored entry
with a byte changed after its CRC was taken, so that its CRC cannot hold."""
import os
import random
import shutil
import sys
import zipfile

KIB, MIB = 1024, 1024 * 1024
ENTRIES = [  # name, size, deflated
    ("a_small.txt", 100, True),
    ("b_below_chunk.bin", 64 * KIB - 1, True),
    ("c_chunk.bin", 64 * KIB, True),
    ("d_texture.bmp", 200_000, True),
    ("e_stored.bmp", MIB + 7, False),
    ("f_beside.bmp", 9 * MIB + 5, True),
    ("g_bad_crc.bmp", 300_000, False),
    ("h_small.cfg", 10, True),
    ("i_texture.bmp", 2 * MIB, True),
]
DAMAGED = "g_bad_crc.bmp"


def content(rng, size):
    """Stretches of noise between runs of one byte: long matches and literals."""
    parts, total = [], 0
    while total < size:
        n = rng.randrange(1, 40_000)
        parts.append(rng.randbytes(n) if rng.random() < 0.5 else bytes([rng.randrange(256)]) * n)
        total += n
    return b"".join(parts)[:size]


def main():
    out = sys.argv[1]
    rng = random.Random(20261221)
    shutil.rmtree(os.path.join(out, "files"), ignore_errors=True)  # what an older version wrote
    os.makedirs(os.path.join(out, "files"))
    path = os.path.join(out, "large.zip")
    with zipfile.ZipFile(path + ".part", "w") as z:
        for name, size, deflated in ENTRIES:
            data = content(rng, size)
            info = zipfile.ZipInfo(name, (2026, 12, 1, 12, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED if deflated else zipfile.ZIP_STORED
            z.writestr(info, data)
            if name != DAMAGED:
                with open(os.path.join(out, "files", name), "wb") as f:
                    f.write(data)
    with open(path + ".part", "r+b") as f:
        archive = bytearray(f.read())
        with zipfile.ZipFile(path + ".part") as z:
            info = z.getinfo(DAMAGED)
        at = info.header_offset + 30 + len(DAMAGED) + 1000  # a byte inside its data
        archive[at] ^= 0xff
        f.seek(0)
        f.write(archive)
    os.replace(path + ".part", path)


if __name__ == "__main__":
    main()
