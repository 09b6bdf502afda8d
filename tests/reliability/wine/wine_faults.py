#!/usr/bin/env python3
"""The real installer under Wine, under faults and hostile input.

Lays out aircraft folders, drives the program through fault_driver.exe
inside Wine's own desktop, and checks what it left behind:

  kill       ended the hard way at moments from a fixed seed during the
             entry writer and the extraction; Aircraft.cfg is byte for byte as
             it was or holds all it held and the complete entry, every file
             under a texture's name is whole; the next run completes and
             leaves no temporary file
  planted    an UNZDLL.DLL of ours beside the program, in the current
             directory and on PATH, none in the data folder: never loaded
  hostile    an archive naming Aircraft.cfg, ..\\Aircraft.cfg, ../../x, C:x,
             devices and absolute paths: nothing changes outside texture.1
  full-disk  a small tmpfs as the aircraft folder (root only): a texture
             that does not fit and an entry writer on a full disk

  usage: wine_faults.py --build WIN32_TREE --program EXE --engine DLL
                        --driver EXE --planted DLL --work DIR
                        [--small-disk DIR] [GROUP...]
"""
import argparse
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))

# The 16 keys of the entry, in the order the entry writer writes them.
ENTRY = [
    ("title", "Keswin Orvex Quell Air Lines"), ("sim", "Orvex"), ("model", ""), ("panel", ""),
    ("sound", ""), ("texture", None), ("kb_checklists", ""), ("kb_reference", ""),
    ("ui_manufacturer", "Keswin"), ("ui_type", "Orvex"), ("ui_variation", "Quell Air Lines"),
    ("description", None), ("atc_heavy", "0"), ("atc_id", "KR58106"), ("atc_airline", "QUELL"),
    ("atc_flight_number", "106"),
]
OWN_FILES = {"Aircraft.cfg", "orx-qal-data", "orx-qal-Install.exe", "texture.1"}
TEMP_NAME = re.compile(r"~unz[0-9a-f]{8}\.tmp$")
CONFIG_COPY = re.compile(r"~cfg[0-9a-f]{8}\.tmp$")  # the copy the entry is written into

# Many sections make each profile write slow enough to be hit by a kill.
# No blank lines: Wine's profile functions drop them when they rewrite a file.
CONFIG = (b"[fltsim.0]\r\ntitle=Keswin Orvex\r\nsim=Orvex\r\nmodel=\r\n[General]\r\natc_type=KESWIN\r\n"
          + b"".join(b"[other.%d]\r\nkey=value %d\r\n" % (i, i) for i in range(3000)))


class Failure(Exception):
    pass


def check(condition, what):
    if not condition:
        raise Failure(what)


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def entries(data):
    """The file's lines as (section, key, value), blank lines left out."""
    out, section = [], None
    for line in data.decode("latin-1").split("\r\n"):
        if not line.strip():
            continue
        if line.startswith("["):
            section = line.strip()[1:-1].lower()
            out.append((section, None, None))
        else:
            key, _, value = line.partition("=")
            out.append((section, key, value))
    return out


def keys_of(data, section):
    return [(k, v) for s, k, v in entries(data) if s == section and k is not None]


def check_config(data, original, complete=False):
    """The original entries all there, in order; fltsim.N holds the first keys
    of the entry (all of them when complete), each whole."""
    own = {s for s, _, _ in entries(data)} - {s for s, _, _ in entries(original)}
    check(entries(data)[:len(entries(original))] == entries(original) or
          [e for e in entries(data) if e[0] not in own] == entries(original),
          "Aircraft.cfg lost or changed what it held (%d bytes now, %d before)" % (len(data), len(original)))
    check(len(own) <= 1, "more than one new section: %s" % sorted(own))
    if not own:
        check(not complete, "no entry written")
        return None
    section = own.pop()
    written = keys_of(data, section)
    n = int(section.split(".")[1])
    check(len(written) <= len(ENTRY), "more keys than the entry has in %s" % section)
    for (key, value), (want_key, want) in zip(written, ENTRY):
        want = str(n) if want_key == "texture" else want
        check(key == want_key and (want is None or value == want),
              "%s holds %s=%r where %s comes" % (section, key, value, want_key))
    if complete:
        check(len(written) == len(ENTRY), "%s holds %d of the 16 keys" % (section, len(written)))
    return n, len(written)


def make_archive(path, files):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in files.items():
            info = zipfile.ZipInfo(name, date_time=(2025, 1, 1, 12, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, data)


def check_textures(folder, files, complete=False):
    """Every file under a texture's name is whole; besides them only the
    engine's temporary files (none when complete)."""
    if not os.path.isdir(folder):
        check(not complete, "no texture folder %s" % folder)
        return 0, 0
    whole = temps = 0
    for name in os.listdir(folder):
        path = os.path.join(folder, name)
        if TEMP_NAME.match(name) and not complete:
            temps += 1
            continue
        check(name in files, "%s holds %s, which the archive does not" % (folder, name))
        with open(path, "rb") as f:
            data = f.read()
        check(zlib.crc32(data) == zlib.crc32(files[name]) and len(data) == len(files[name]),
              "%s/%s is not whole (%d of %d bytes)" % (os.path.basename(folder), name, len(data), len(files[name])))
        whole += 1
    if complete:
        check(whole == len(files), "%s holds %d of %d files" % (folder, whole, len(files)))
    return whole, temps


class Wine:
    def __init__(self, args):
        self.args = args
        self.sessions = 0

    def drive(self, steps, env=None):
        """Runs the driver's steps in one session; the report lines by folder."""
        self.sessions += 1
        command = [os.path.join(ROOT, "tools", "wine-desktop"), self.args.build, "reliability-%d" % self.sessions,
                   self.args.driver, windows_path(self.args.program)] + steps
        # Files, not pipes: Wine's helper processes inherit the output of the
        # first program of a session and outlive it.
        with tempfile.TemporaryFile("w+") as out, tempfile.TemporaryFile("w+") as err:
            # Only a hang runs into the limit: the driver gives each install minutes.
            code = subprocess.run(command, env={**os.environ, **(env or {})}, stdout=out, stderr=err,
                                  timeout=1500).returncode
            err.seek(0)
            stderr = err.read()
        report = {}
        for line in stderr.splitlines():
            if line.startswith("Z:"):
                folder, _, rest = line.partition(" ")
                report.setdefault(folder, []).append(rest)
        if os.environ.get("ORX_VERBOSE"):
            sys.stderr.write(stderr)
        check(code == 0, "driver failed (%d): %s" % (code, stderr[-2000:]))
        return report


def aircraft(path, archive_files, config=CONFIG, engine=None, program=None):
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(os.path.join(path, "orx-qal-data"))
    with open(os.path.join(path, "Aircraft.cfg"), "wb") as f:
        f.write(config)
    if archive_files is not None:
        make_archive(os.path.join(path, "orx-qal-data", "orx-qal_files.zip"), archive_files)
    if engine:
        shutil.copy(engine, os.path.join(path, "orx-qal-data", "UNZDLL.DLL"))
    if program:
        shutil.copy(program, os.path.join(path, "orx-qal-Install.exe"))
    return path


def big_textures():
    rng = random.Random(7)
    # Incompressible enough that the extraction takes a while.
    return {"t%02d.bmp" % i: bytes(rng.getrandbits(8) for _ in range(20000)) * 25 for i in range(40)}


def group_kill(args, wine, rows):
    rng = random.Random(20261221)
    # A handful after Install is pressed, after the texture folder appears
    # (the extraction) and after the copy of Aircraft.cfg appears (the entry
    # writer, whose keys all go into that copy).
    delays = ([("kill", rng.randrange(0, 300)) for _ in range(4)] +
              [("killx", rng.randrange(0, 400)) for _ in range(4)] +
              [("killc", rng.randrange(0, 40)) for _ in range(4)])
    after = {"kill": "Install", "killx": "texture.1 appeared", "killc": "the copy of Aircraft.cfg appeared"}
    textures = big_textures()
    archive = os.path.join(args.work, "kill-archive.zip")
    make_archive(archive, textures)
    folders = []
    for i, (kind, ms) in enumerate(delays):
        f = aircraft(os.path.join(args.work, "kill-%d" % i), None, engine=args.engine, program=args.program)
        shutil.copy(archive, os.path.join(f, "orx-qal-data", "orx-qal_files.zip"))
        folders.append((f, kind, ms))
    wine.drive(["%s:%s:%d" % (kind, windows_path(f), ms) for f, kind, ms in folders])
    seen = []
    for f, kind, ms in folders:
        with open(os.path.join(f, "Aircraft.cfg"), "rb") as fh:
            data = fh.read()
        # Before the copy replaces it the file is as it was, after it the entry is whole.
        entry = None
        if data != CONFIG:
            try:
                entry = check_config(data, CONFIG, complete=True)
            except Failure as e:
                raise Failure("%s, killed %d ms after %s: Aircraft.cfg is neither as it was nor complete: %s"
                              % (os.path.basename(f), ms, after[kind], e))
        check(entry or not os.path.isdir(os.path.join(f, "texture.1")),
              "%s: texture.1 made while Aircraft.cfg holds no entry" % f)
        whole, temps = check_textures(os.path.join(f, "texture.1"), textures)
        # A kill before the copy replaced the file leaves that copy.
        copies = sorted(set(os.listdir(f)) - OWN_FILES)
        for name in copies:
            check(CONFIG_COPY.match(name), "%s left in the aircraft folder" % name)
        keys = entry[1] if entry else 0
        seen.append("%d ms after %s: %d keys, %d whole textures, %d temporary, %d copy of Aircraft.cfg"
                    % (ms, after[kind], keys, whole, temps, len(copies)))
    rows.append(("killed during the entry writer and the extraction",
                 "; ".join(seen)))
    # The next run in each folder completes and leaves no temporary file. A
    # copy of Aircraft.cfg, like a texture's temporary file, is removed only
    # once it is too old to be another running installer's (a minute): the
    # user starts the next run later.
    hour_ago = time.time() - 3600
    for f, _, _ in folders:
        for top, _, names in os.walk(f):
            for name in names:
                if CONFIG_COPY.match(name) or TEMP_NAME.match(name):
                    os.utime(os.path.join(top, name), (hour_ago, hour_ago))
    wine.drive(["run:%s" % windows_path(f) for f, _, _ in folders])
    for f, _, _ in folders:
        with open(os.path.join(f, "Aircraft.cfg"), "rb") as fh:
            data = fh.read()
        sections = sorted({s for s, _, _ in entries(data)} - {s for s, _, _ in entries(CONFIG)})
        complete = [s for s in sections if len(keys_of(data, s)) == len(ENTRY)]
        left = sorted(n for n in set(os.listdir(f)) - OWN_FILES if not n.startswith("texture."))
        check(not left, "%s: left in the aircraft folder after the next run: %s" % (f, left))
        check(complete, "%s: the next run wrote no complete entry (%s)" % (f, sections))
        check(complete == sections, "%s: a partial entry among %s" % (f, sections))
        for s in sections:
            check_textures(os.path.join(f, "texture.%s" % s.split(".")[1]), textures, complete=True)
    rows.append(("the next run after each kill",
                 "completes; no temporary file left in its texture folder nor copy in the aircraft folder"))


def group_planted(args, wine, rows):
    textures = {"a.bmp": b"BM a\n"}
    marker = os.path.join(args.work, "planted-loaded")
    path_folder = os.path.join(args.work, "planted-on-path")
    os.makedirs(path_folder, exist_ok=True)
    shutil.copy(args.planted, os.path.join(path_folder, "UNZDLL.DLL"))
    bin_folder = os.path.join(args.work, "planted-bin")
    os.makedirs(bin_folder, exist_ok=True)
    shutil.copy(args.program, os.path.join(bin_folder, "orx-qal-Install.exe"))
    cases = {
        # The program in the aircraft folder, the library on PATH.
        "planted-path": (aircraft(os.path.join(args.work, "planted-path"), textures, program=args.program), None),
        # The program elsewhere, the library in the current directory (and on PATH).
        "planted-cwd": (aircraft(os.path.join(args.work, "planted-cwd"), textures), bin_folder),
        # The program in the aircraft folder, the library beside it.
        "planted-beside": (aircraft(os.path.join(args.work, "planted-beside"), textures, program=args.program), None),
    }
    for name in ("planted-cwd", "planted-beside"):
        shutil.copy(args.planted, os.path.join(cases[name][0], "UNZDLL.DLL"))
    if os.path.exists(marker):
        os.remove(marker)
    env = {"WINEPATH": windows_path(path_folder), "ORX_PLANTED_MARKER": windows_path(marker)}
    for name, (folder, program_folder) in cases.items():
        program = os.path.join(program_folder or folder, "orx-qal-Install.exe")
        saved, args.program = args.program, program
        try:
            report = wine.drive(["run:%s" % windows_path(folder)], env)
        finally:
            args.program = saved
        boxes = [line[4:] for line in report.get(windows_path(folder), []) if line.startswith("box ")]
        check(not os.path.exists(marker), "%s: the planted UNZDLL.DLL was loaded" % name)
        check(any("UNZDLL.DLL" in b for b in boxes), "%s: no report of the missing engine: %s" % (name, boxes))
        check(not os.listdir(os.path.join(folder, "texture.1")), "%s: files extracted" % name)
        where = {"planted-path": "on PATH", "planted-cwd": "in the current directory and on PATH",
                 "planted-beside": "beside the program in the aircraft folder"}[name]
        rows.append(("planted UNZDLL.DLL " + where, "not loaded; reported: %s" % boxes[0]))


def snapshot(root):
    tree = {}
    for base, dirs, files in os.walk(root):
        for d in dirs:
            tree[os.path.relpath(os.path.join(base, d), root) + "/"] = b""
        for name in files:
            with open(os.path.join(base, name), "rb") as f:
                tree[os.path.relpath(os.path.join(base, name), root)] = f.read()
    return tree


def group_hostile(args, wine, rows):
    names = ["Aircraft.cfg", "..\\Aircraft.cfg", "../../x", "C:x", "C:\\Windows\\x", "/sim/Aircraft.cfg",
             "CON", "aux.txt", "nul .bmp", "Aircraft.cfg:hidden", "Aircraft.cfg.", "good.bmp"]
    root = os.path.join(args.work, "hostile")
    shutil.rmtree(root, ignore_errors=True)
    folder = aircraft(os.path.join(root, "sim", "aircraft"), None, engine=args.engine, program=args.program)
    # Written by hand: zipfile would turn the backslashes into slashes.
    with zipfile.ZipFile(os.path.join(folder, "orx-qal-data", "orx-qal_files.zip"), "w") as z:
        for name in names:
            info = zipfile.ZipInfo("placeholder", date_time=(2025, 1, 1, 12, 0, 0))
            info.filename = name
            z.writestr(info, ("from %s\n" % name).encode())
    with open(os.path.join(root, "x"), "wb") as f:
        f.write(b"above\n")
    with open(os.path.join(root, "sim", "Aircraft.cfg"), "wb") as f:
        f.write(b"[fltsim.0]\r\nsim=Other\r\n")
    before = snapshot(root)
    report = wine.drive(["run:%s" % windows_path(folder)])
    after = snapshot(root)
    changed = sorted(k for k in set(before) | set(after)
                     if before.get(k) != after.get(k) and not k.startswith("sim/aircraft/texture.1/")
                     and k != "sim/aircraft/Aircraft.cfg")
    check(not changed, "changed outside texture.1: %s" % changed)
    check_config(after["sim/aircraft/Aircraft.cfg"], CONFIG, complete=True)
    landed = sorted(k[len("sim/aircraft/texture.1/"):] for k in after
                    if k.startswith("sim/aircraft/texture.1/") and k != "sim/aircraft/texture.1/")
    check(set(landed) <= {"Aircraft.cfg", "x", "good.bmp"}, "texture.1 holds %s" % landed)
    check("good.bmp" in landed, "the good file was not extracted")
    boxes = [line[4:] for line in report.get(windows_path(folder), []) if line.startswith("box ")]
    rows.append(("archive naming %s" % ", ".join(n for n in names if n != "good.bmp"),
                 "aircraft folder and above unchanged; texture.1 holds %s; %s" % (landed, boxes[-1])))


def group_full_disk(args, wine, rows):
    disk = args.small_disk
    if not disk or not os.path.exists(os.path.join(disk, "small-disk")):
        rows.append(("full disk", "skipped: no small disk mounted (needs root)"))
        return
    with open(os.path.join(disk, "small-disk")) as f:
        size = int(f.read())
    shutil.rmtree(os.path.join(disk, "aircraft"), ignore_errors=True)
    if os.path.exists(os.path.join(disk, "filler")):
        os.remove(os.path.join(disk, "filler"))
    rng = random.Random(11)
    textures = {"texture.cfg": b"[fltsim]\r\n", "big.bmp": bytes(rng.getrandbits(8) for _ in range(size + (1 << 20))),
                "last.bmp": b"BM last\n"}
    outside = os.path.join(args.work, "full-disk-data")
    shutil.rmtree(outside, ignore_errors=True)
    os.makedirs(outside)
    make_archive(os.path.join(outside, "orx-qal_files.zip"), textures)
    shutil.copy(args.engine, os.path.join(outside, "UNZDLL.DLL"))
    bin_folder = os.path.join(args.work, "full-disk-bin")
    os.makedirs(bin_folder, exist_ok=True)
    shutil.copy(args.program, os.path.join(bin_folder, "orx-qal-Install.exe"))
    saved, args.program = args.program, os.path.join(bin_folder, "orx-qal-Install.exe")
    try:
        # A texture larger than the disk, between two that fit.
        folder = os.path.join(disk, "aircraft")
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        with open(os.path.join(folder, "Aircraft.cfg"), "wb") as f:
            f.write(CONFIG)
        os.symlink(outside, os.path.join(folder, "orx-qal-data"))
        report = wine.drive(["run:%s" % windows_path(folder)])
        boxes = [line[4:] for line in report.get(windows_path(folder), []) if line.startswith("box ")]
        with open(os.path.join(folder, "Aircraft.cfg"), "rb") as f:
            check_config(f.read(), CONFIG, complete=True)
        del textures["big.bmp"]
        check_textures(os.path.join(folder, "texture.1"), textures, complete=True)
        check(boxes and boxes[-1] == "Install finished --> Files extracted: 2", "boxes: %s" % boxes)
        told = [b for b in boxes if b.startswith("Not every file of the archive")]
        check(len(told) == 1 and "big.bmp" in told[0], "the full disk is not reported: %s" % boxes)
        rows.append(("full disk during the extraction",
                     "%s, then %s; no file under the name that did not fit" % (told[0], boxes[-1])))
        shutil.rmtree(folder)

        # The entry writer on a disk with no room left.
        os.makedirs(folder)
        with open(os.path.join(folder, "Aircraft.cfg"), "wb") as f:
            f.write(CONFIG)
        os.symlink(outside, os.path.join(folder, "orx-qal-data"))
        filler = os.open(os.path.join(disk, "filler"), os.O_WRONLY | os.O_CREAT)
        try:
            while os.write(filler, b"\0" * 4096):
                pass
        except OSError:
            pass  # the disk is full
        finally:
            os.close(filler)
        try:
            report = wine.drive(["run:%s" % windows_path(folder)])
        finally:
            os.remove(os.path.join(disk, "filler"))
        boxes = [line[4:] for line in report.get(windows_path(folder), []) if line.startswith("box ")]
        with open(os.path.join(folder, "Aircraft.cfg"), "rb") as f:
            check(f.read() == CONFIG, "Aircraft.cfg changed on a full disk")
        check(any("Unable to write to .\\Aircraft.cfg" in b for b in boxes), "boxes: %s" % boxes)
        check(not os.path.exists(os.path.join(folder, "texture.1")), "texture folder made after the failed write")
        leftovers = sorted(set(os.listdir(folder)) - {"Aircraft.cfg", "orx-qal-data"})
        check(not leftovers, "left in the aircraft folder: %s" % leftovers)
        rows.append(("full disk during the entry writer", "Aircraft.cfg unchanged; %s" % boxes[-1]))
        shutil.rmtree(folder)
    finally:
        args.program = saved


GROUPS = {"kill": group_kill, "planted": group_planted, "hostile": group_hostile, "full-disk": group_full_disk}


def main():
    parser = argparse.ArgumentParser()
    for flag in ("--build", "--program", "--engine", "--driver", "--planted", "--work"):
        parser.add_argument(flag, required=True)
    parser.add_argument("--small-disk")
    parser.add_argument("groups", nargs="*")
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)
    wine = Wine(args)
    failed = False
    for name in args.groups or list(GROUPS):
        rows = []
        try:
            GROUPS[name](args, wine, rows)
            status = "ok"
        except Failure as e:
            status, failed = "FAILED: %s" % e, True
        for what, outcome in rows:
            print("%-10s %s: %s" % (name, what, outcome))
        print("%-10s %s" % (name, status))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
