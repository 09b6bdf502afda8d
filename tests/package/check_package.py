#!/usr/bin/env python3
"""Checks of the package as the user receives it. One check per call:

    check_package.py archive ARCHIVE.zip LIVERY_DIR MAKE_ZIP.py
    check_package.py engine UNZDLL.DLL
    check_package.py program orx-qal-Install.exe
    check_package.py layout DIST_DIR PACKAGE.zip
    check_package.py textures LIVERY_DIR MAKE_TEXTURES.py
    check_package.py demo DEMO_SCRIPT BUILD_DIR WORK_DIR FIXTURE_CFG LIVERY_DIR

Exit code 0 when the check holds; otherwise every problem found is printed.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
import zipfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pe_image  # noqa: E402

problems = []


def expect(condition, message):
    if not condition:
        problems.append(message)
    return condition


def files_below(root):
    result = {}
    for folder, _, files in os.walk(root):
        for f in files:
            path = os.path.join(folder, f)
            with open(path, "rb") as fh:
                result[os.path.relpath(path, root).replace(os.sep, "/")] = fh.read()
    return result


def check_archive(archive, livery_dir, make_zip):
    """The texture archive holds the livery's files, flat, byte for byte, and
    making it again from the same files gives the same bytes."""
    livery = files_below(livery_dir)
    with tempfile.TemporaryDirectory() as out:
        again = os.path.join(out, "again.zip")
        subprocess.run([sys.executable, make_zip, again, livery_dir] + sorted(livery), check=True)
        with open(again, "rb") as a, open(archive, "rb") as b:
            expect(a.read() == b.read(), "a second archive of the same files has other bytes")
    with zipfile.ZipFile(archive) as z:
        names = [i.filename for i in z.infolist()]
        expect(sorted(names) == sorted(livery), "archive lists %s, the livery folder holds %s" % (names, sorted(livery)))
        for name in names:
            if name in livery:
                expect(z.read(name) == livery[name], "%s differs from the livery's file" % name)
        expect(z.testzip() is None, "an entry fails its CRC check")
    # A second, independent reader: 7-Zip lists and tests the same archive.
    seven = shutil.which("7zz") or shutil.which("7z")
    if expect(seven is not None, "7-Zip (7zz) is not installed"):
        run = subprocess.run([seven, "t", "-bd", archive], capture_output=True, text=True)
        expect(run.returncode == 0 and "Everything is Ok" in run.stdout, "7-Zip rejects the archive:\n" + run.stdout + run.stderr)
        listing = subprocess.run([seven, "l", "-slt", "-ba", archive], capture_output=True, text=True).stdout
        listed = re.findall(r"^Path = (.*)$", listing, re.M)
        expect(sorted(listed) == sorted(livery), "7-Zip lists %s" % listed)


def image(path):
    with open(path, "rb") as f:
        return pe_image.PeImage(f.read())


def expect_i386_without_runtime_dlls(pe, what):
    expect(pe.machine == pe_image.MACHINE_I386, "%s: machine %#x, not i386" % (what, pe.machine))
    expect(pe.characteristics & pe_image.FILE_32BIT_MACHINE, "%s: not marked as a 32-bit image" % what)
    # Everything of MinGW and zlib is linked in: a user's machine has only the system's DLLs.
    foreign = [d for d in pe.imports() if re.match(r"(lib|zlib|mingw)", d, re.I)]
    expect(not foreign, "%s: needs DLLs that are not part of Windows: %s" % (what, foreign))


def expect_file_says(path, words):
    """A second, independent reader of the headers: file(1)."""
    if expect(shutil.which("file"), "file(1) is not installed"):
        said = subprocess.run(["file", "-b", path], capture_output=True, text=True).stdout
        expect(words in said, "file(1) says %r, not %r" % (said.strip(), words))


def check_engine(dll):
    expect_file_says(dll, "PE32 executable (DLL)")
    pe = image(dll)
    expect_i386_without_runtime_dlls(pe, "UNZDLL.DLL")
    expect(pe.characteristics & pe_image.FILE_DLL, "UNZDLL.DLL is not a DLL")
    exports = pe.exports()
    for name in ("UnzDllExec", "GetUnzDllVersion", "UnzDllInterface"):
        # Plain names: a loader asks GetProcAddress for exactly these.
        expect(name in exports, "UNZDLL.DLL does not export %s under its plain name (exports: %s)" % (name, exports))


def check_program(exe):
    expect_file_says(exe, "PE32 executable (GUI) Intel 80386")
    pe = image(exe)
    expect_i386_without_runtime_dlls(pe, "orx-qal-Install.exe")
    expect(not pe.characteristics & pe_image.FILE_DLL, "the program is marked as a DLL")
    expect(pe.subsystem == pe_image.SUBSYSTEM_GUI, "the program's subsystem is %d, not the GUI's" % pe.subsystem)
    resources = pe.resources()
    group = resources.get((pe_image.RT_GROUP_ICON, "MAINICON"))
    if expect(group is not None, "no icon group MAINICON (resources: %s)" % sorted(resources, key=str)):
        rows = pe_image.icon_group(group)
        expect([(w, h, bits) for w, h, bits, _ in rows] == [(32, 32, 8)],
               "MAINICON holds %s, not one 32 x 32 image of 256 colours" % rows)
        for _, _, _, icon_id in rows:
            expect((pe_image.RT_ICON, icon_id) in resources, "MAINICON names icon %d, which is missing" % icon_id)
    manifests = [data for (rtype, _), data in resources.items() if rtype == pe_image.RT_MANIFEST]
    if expect(manifests, "no application manifest"):
        try:
            root = ET.fromstring(manifests[0])
            expect(root.tag.endswith("assembly"), "the manifest's root is %s, not assembly" % root.tag)
        except ET.ParseError as e:
            expect(False, "the manifest is not well-formed XML: %s" % e)
    expect(any(rtype == pe_image.RT_VERSION for rtype, _ in resources), "no version resource")


def check_layout(dist, package):
    """dist/ is exactly what the user copies; the package ZIP holds the same."""
    wanted = {"orx-qal-Install.exe", "orx-qal-data/UNZDLL.DLL", "orx-qal-data/orx-qal_files.zip"}
    present = files_below(dist)
    expect(set(present) == wanted, "dist holds %s, not %s" % (sorted(present), sorted(wanted)))
    with zipfile.ZipFile(package) as z:
        files = {i.filename: z.read(i) for i in z.infolist() if not i.is_dir()}
        folders = [i.filename for i in z.infolist() if i.is_dir()]
    expect(set(files) == set(present), "the package ZIP holds %s" % sorted(files))
    expect(folders == ["orx-qal-data/"], "the package ZIP has the folders %s" % folders)
    for name, data in files.items():
        expect(present.get(name) == data, "%s in the package ZIP differs from dist/" % name)


def check_textures(livery_dir, script):
    """The committed textures are what the script draws, to the byte."""
    with tempfile.TemporaryDirectory() as out:
        subprocess.run([sys.executable, script, "--out", out], check=True, capture_output=True)
        drawn = files_below(out)
    committed = files_below(livery_dir)
    expect(set(drawn) == set(committed), "the script draws %s, the livery holds %s" % (sorted(drawn), sorted(committed)))
    for name in drawn:
        expect(committed.get(name) == drawn[name], "%s differs from what the script draws" % name)
    # The formats a livery folder carries: 32-bit bitmaps, a JPEG thumbnail.
    for name, data in committed.items():
        if name.endswith(".bmp"):
            expect(data[:2] == b"BM" and int.from_bytes(data[28:30], "little") == 32, "%s is not a 32-bit BMP" % name)
        if name.endswith(".jpg"):
            expect(data[:3] == b"\xff\xd8\xff", "%s is not a JPEG file" % name)


def ini_values(text):
    """{section: {key: value}} of an INI text, names in lower case, blank lines skipped."""
    sections, current = {}, None
    for line in text.splitlines():
        if line.startswith("["):
            current = sections.setdefault(line.strip()[1:-1].lower(), {})
        elif "=" in line and current is not None:
            key, value = line.split("=", 1)
            current[key.strip().lower()] = value
    return sections


def check_demo(script, build_dir, work_dir, fixture_cfg, livery_dir):
    """Two headless runs of the demo: a first install into texture.3, then the
    overwrite question answered Yes, which keeps section 3. Everything else
    of the aircraft's file stays as it was."""
    shutil.rmtree(work_dir, ignore_errors=True)
    env = dict(os.environ, ORX_DEMO_HEADLESS="1")
    run = subprocess.run([script, build_dir, work_dir], env=env, capture_output=True, text=True, timeout=900)
    sys.stdout.write(run.stdout)
    sys.stderr.write(run.stderr)
    if not expect(run.returncode == 0, "the demo ended with exit code %d" % run.returncode):
        return
    aircraft = os.path.join(work_dir, "aircraft")
    with open(os.path.join(aircraft, "Aircraft.cfg"), "rb") as f:
        cfg = f.read().decode("cp1252")
    sections = re.findall(r"^\[(fltsim\.\d+)\]", cfg, re.M | re.I)
    expect(sections == ["fltsim.0", "fltsim.1", "fltsim.2", "fltsim.3"], "sections after two runs: %s" % sections)
    section = cfg.split("[fltsim.3]", 1)[-1].split("\n[", 1)[0]
    for key, value in (("title", "Keswin Orvex Quell Air Lines"), ("texture", "3"), ("ui_variation", "Quell Air Lines"),
                       ("atc_id", "KR58106")):
        expect(re.search(r"^%s=%s\r?$" % (key, re.escape(value)), section, re.M), "[fltsim.3] lacks %s=%s" % (key, value))
    with open(fixture_cfg, "rb") as f:
        before = ini_values(f.read().decode("cp1252"))
    after = ini_values(cfg)
    for name, keys in before.items():
        expect(after.get(name) == keys, "[%s] changed: %s became %s" % (name, keys, after.get(name)))
    texture = os.path.join(aircraft, "texture.3")
    livery = files_below(livery_dir)
    installed = files_below(texture) if os.path.isdir(texture) else {}
    expect(sorted(installed) == sorted(livery), "texture.3 holds %s" % sorted(installed))
    for name, data in installed.items():
        expect(livery.get(name) == data, "texture.3\\%s differs from the livery's file" % name)
    expect(not os.path.exists(os.path.join(aircraft, "texture.4")), "the second run installed again instead of overwriting")
    for run_no in (1, 2):
        shots = os.path.join(work_dir, "shots-%d" % run_no)
        expect(os.path.isdir(shots) and os.listdir(shots), "no screenshots in %s" % shots)
    second = " ".join(os.listdir(os.path.join(work_dir, "shots-2"))) if os.path.isdir(os.path.join(work_dir, "shots-2")) else ""
    expect(re.search(r"confirm|overwrite", second, re.I), "the second run met no overwrite question (screenshots: %s)" % second)


CHECKS = {
    "archive": check_archive,
    "engine": check_engine,
    "program": check_program,
    "layout": check_layout,
    "textures": check_textures,
    "demo": check_demo,
}


def main(argv):
    if len(argv) < 2 or argv[1] not in CHECKS:
        sys.exit(__doc__)
    try:
        CHECKS[argv[1]](*argv[2:])
    except (pe_image.FormatError, zipfile.BadZipFile, zlib.error, subprocess.CalledProcessError, OSError) as e:
        problems.append("%s: %s" % (type(e).__name__, e))
    for p in problems:
        print("FAILED:", p)
    if not problems:
        print("%s: ok" % argv[1])
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
