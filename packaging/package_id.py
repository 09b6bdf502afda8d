#!/usr/bin/env python3
"""Prints the package name and version of a livery.cfg, one a line, as the
profile functions read them: the first [package] section, the first key of
each name, blanks and one pair of quotes around the value dropped.
usage: package_id.py LIVERY_CFG"""
import sys


def package_id(text):
    values, section, seen_sections = {}, None, set()
    for raw in text.splitlines():
        line = raw.strip()
        if line.startswith("[") and "]" in line:
            section = line[1:line.index("]")].strip().lower()
            # Only the first section of a name counts.
            if section in seen_sections:
                section = None
            else:
                seen_sections.add(section)
        elif section == "package" and "=" in line and not line.startswith(";"):
            key, value = (part.strip() for part in line.split("=", 1))
            if len(value) >= 2 and value[0] == value[-1] and value[0] in "\"'":
                value = value[1:-1]
            values.setdefault(key.lower(), value)
    return values.get("name", ""), values.get("version", "")


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__ + "\n")
        return 2
    with open(argv[1], "rb") as f:
        name, version = package_id(f.read().decode("cp1252", "replace"))
    if not name or not version:
        sys.stderr.write("%s: no name or version in [package]\n" % argv[1])
        return 1
    print(name)
    print(version)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
