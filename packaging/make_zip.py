#!/usr/bin/env python3
"""Writes a ZIP archive whose bytes depend only on the files it holds.

Entries are sorted by name, carry one fixed time stamp and MS-DOS attributes,
so two builds of the same files give the same archive.

    usage: make_zip.py OUT.zip ROOT [NAME...]
    ROOT   the folder the entry names are relative to
    NAME   files below ROOT (default: every file below it); folders between
           them get entries of their own, as archivers on Windows write them
"""

import os
import sys
import zipfile

# The package's date: a time stamp of the build machine would change every build.
STAMP = (2026, 12, 1, 12, 0, 0)
FILE_ATTRIBUTE_ARCHIVE = 0x20
FILE_ATTRIBUTE_DIRECTORY = 0x10
# Already compressed formats are stored, as archivers do.
STORED_SUFFIXES = (".jpg", ".jpeg", ".png", ".zip")


def entry(name, is_dir):
    info = zipfile.ZipInfo(name, STAMP)
    info.create_system = 0  # MS-DOS: the attributes below are Windows attributes
    if is_dir:
        info.external_attr = FILE_ATTRIBUTE_DIRECTORY
        info.compress_type = zipfile.ZIP_STORED
    else:
        info.external_attr = FILE_ATTRIBUTE_ARCHIVE
        stored = name.lower().endswith(STORED_SUFFIXES)
        info.compress_type = zipfile.ZIP_STORED if stored else zipfile.ZIP_DEFLATED
    return info


def names_below(root):
    for folder, _, files in os.walk(root):
        for f in files:
            yield os.path.relpath(os.path.join(folder, f), root).replace(os.sep, "/")


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    out, root, names = argv[1], argv[2], argv[3:] or list(names_below(argv[2]))
    names = sorted(set(n.replace(os.sep, "/") for n in names))
    parts = [n.split("/") for n in names]
    folders = sorted({"/".join(p[:i]) + "/" for p in parts for i in range(1, len(p))})
    tmp = out + ".tmp"
    # No level is given: an entry written from a ZipInfo of its own takes
    # zlib's default, level 6, whatever the archive's level, and the packer's
    # archives are held to these bytes.
    with zipfile.ZipFile(tmp, "w") as z:
        for name in sorted(folders + names):
            if name.endswith("/"):
                z.writestr(entry(name, True), b"")
            else:
                with open(os.path.join(root, name), "rb") as f:
                    z.writestr(entry(name, False), f.read())
    os.replace(tmp, out)  # a failed run leaves no half-written archive behind


if __name__ == "__main__":
    main(sys.argv)
