#!/usr/bin/env python3
"""Copies a packed installer with its livery description damaged in place:
the header [package] of its LIVERY resource becomes [packagX], as a bit
flipped in a download would leave it. The resource keeps its size, so the
program file is otherwise whole.

    usage: damage_livery.py PACKED.exe DAMAGED.exe
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "package"))
import pe_image  # noqa: E402

RT_RCDATA = 10


def main(argv):
    if len(argv) != 3:
        sys.exit(__doc__)
    with open(argv[1], "rb") as f:
        data = bytearray(f.read())
    description = pe_image.PeImage(bytes(data)).resources()[(RT_RCDATA, "LIVERY")]
    at = bytes(data).find(description)
    header = description.find(b"[package]")
    if at < 0 or header < 0:
        sys.exit("no [package] in the LIVERY resource of %s" % argv[1])
    data[at + header + 7] = ord("X")
    os.makedirs(os.path.dirname(os.path.abspath(argv[2])), exist_ok=True)
    with open(argv[2], "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main(sys.argv)
