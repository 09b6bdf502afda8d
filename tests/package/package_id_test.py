#!/usr/bin/env python3
"""The package name and version the build reads from a livery.cfg to name
the package it packs (packaging/package_id.py), held against texts written
out; the packer itself reads the same file with the profile functions' rules."""
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "packaging"))
from package_id import package_id  # noqa: E402

CASES = [
    ("the sample's order", "[package]\r\nname=orx-qal\r\nversion=1.0\r\n[variation]\r\nname=Quell Air Lines\r\n",
     ("orx-qal", "1.0")),
    ("[package] after a section with the same keys",
     "; a livery\n[variation]\nname=Northwind Air\nversion=9\n[package]\nname=orx-nwa\nversion=2.3.1\n",
     ("orx-nwa", "2.3.1")),
    ("blanks, quotes and the case of names", "[ PACKAGE ]\nName = \"orx qal\" \n VERSION= '1.2' \n",
     ("orx qal", "1.2")),
    ("only the first key and the first section count",
     "[package]\nname=first\nname=second\nversion=1\n[package]\nname=third\nversion=2\n", ("first", "1")),
    ("a comment that looks like a key", "[package]\n;name=commented\nname=real\nversion=3\n", ("real", "3")),
    ("no [package]", "[variation]\nname=x\n", ("", "")),
]


class PackageId(unittest.TestCase):
    def test_table(self):
        for name, text, expected in CASES:
            with self.subTest(name):
                self.assertEqual(package_id(text), expected)


if __name__ == "__main__":
    unittest.main()
