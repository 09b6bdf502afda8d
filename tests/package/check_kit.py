#!/usr/bin/env python3
"""Checks of the livery kit and of what its packer makes. One check per call:

    check_kit.py stamps BINARY...
    check_kit.py version PROGRAM WINDRES
    check_kit.py pack WINE_RUN BUILD_DIR KIT_DIR LIVERY_DIR DIST_DIR PACKAGE.zip WORK_DIR
    check_kit.py over-packed WINE_RUN BUILD_DIR KIT_DIR PACKED_PROGRAM LIVERY_DIR WORK_DIR
    check_kit.py try MAKE_PACKAGE BUILD_DIR LIVERY_DIR WORK_DIR
    check_kit.py make-package MAKE_PACKAGE BUILD_DIR LIVERY_DIR WORK_DIR
    check_kit.py kit-zip KIT.zip KIT_DIR LIVERY_DIR README_SOURCE

Exit code 0 when the check holds; otherwise every problem found is printed.
"""

import os
import shutil
import struct
import subprocess
import sys
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_package  # noqa: E402
from check_package import expect, files_below, problems  # noqa: E402


def check_stamps(*binaries):
    """The PE time stamp (COFF header, 4 bytes after the machine and the
    section count) is zero, so two builds of one commit are the same."""
    for path in binaries:
        with open(path, "rb") as f:
            data = f.read()
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        stamp = struct.unpack_from("<I", data, pe + 8)[0]
        expect(stamp == 0, "%s: time stamp %#x, not 0" % (os.path.basename(path), stamp))


def check_version(program, windres):
    """windres, an independent reader, turns the packed program's version
    resource back into its source text: that of the sample livery."""
    run = subprocess.run([windres, "-i", program, "-O", "rc"], capture_output=True, text=True, encoding="cp1252")
    if not expect(run.returncode == 0, "windres cannot read %s: %s" % (program, run.stderr)):
        return
    block = run.stdout[run.stdout.find("1 VERSIONINFO"):]
    block = block[:block.find("\nEND\n") + 5]
    expect(block == """1 VERSIONINFO
 FILEVERSION 1, 0, 0, 0
 PRODUCTVERSION 1, 0, 0, 0
 FILEFLAGSMASK 0x3f
 FILEOS 0x40004
 FILETYPE 0x1
BEGIN
  BLOCK "StringFileInfo"
  BEGIN
    BLOCK "040904E4"
    BEGIN
      VALUE "CompanyName", "Brisko"
      VALUE "FileDescription", "Quell Air Lines livery installer for the Keswin Orvex"
      VALUE "FileVersion", "1.0"
      VALUE "InternalName", "orx-qal-Install"
      VALUE "OriginalFilename", "orx-qal-Install.exe"
      VALUE "ProductName", "orx-qal-Install"
      VALUE "ProductVersion", "1.0"
    END
  END
  BLOCK "VarFileInfo"
  BEGIN
    VALUE "Translation", 0x409, 1252
  END
END
""", "the version resource reads back as:\n" + block)
    expect('name=""Orx.Qal.Install"" version=""1.0.0.0""' in run.stdout and
           "<description>orx-qal-Install</description>" in run.stdout,
           "the manifest does not name Orx.Qal.Install 1.0.0.0")
    expect('"LIVERY"' in run.stdout or "LIVERY RCDATA" in run.stdout, "no LIVERY resource")


def pack(wine_run, build_dir, kit_dir, livery, out):
    return subprocess.run([wine_run, build_dir, os.path.join(kit_dir, "orx-pack.exe"), "Z:" + livery, "Z:" + out],
                          capture_output=True, text=True, encoding="cp1252", timeout=600)


def check_pack(wine_run, build_dir, kit_dir, livery, dist, package, work):
    """Two packs of one folder give the same bytes, those of the build's
    package, and a third over the first the same again; a bad folder is refused with every problem named, and nothing
    is made."""
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    made = []
    for name in ("first", "second"):
        out = os.path.join(work, name)
        run = pack(wine_run, build_dir, kit_dir, livery, out)
        expect(run.returncode == 0, "the %s pack ended with %d:\n%s%s" % (name, run.returncode, run.stdout, run.stderr))
        made.append(files_below(out))
    expect(sorted(made[0]) == ["orx-qal-Install-1.0.zip", "orx-qal-Install.exe", "orx-qal-data/UNZDLL.DLL",
                               "orx-qal-data/orx-qal_files.zip", "orx-qal-try/Aircraft.cfg",
                               "orx-qal-try/orx-qal-Install.exe", "orx-qal-try/orx-qal-data/UNZDLL.DLL",
                               "orx-qal-try/orx-qal-data/orx-qal_files.zip"], "a pack made %s" % sorted(made[0]))
    # The try folder holds the package the user gets, the same bytes.
    for name in ("orx-qal-Install.exe", "orx-qal-data/UNZDLL.DLL", "orx-qal-data/orx-qal_files.zip"):
        expect(made[0].get("orx-qal-try/" + name) == made[0].get(name), "orx-qal-try/%s differs from %s" % (name, name))
    expect(sorted(os.listdir(work)) == ["first", "second"], "beside the output folders: %s" % os.listdir(work))
    for name in made[0]:
        expect(made[0][name] == made[1].get(name), "%s differs between two packs of one folder" % name)
    # A pack over an earlier one replaces its files.
    run = pack(wine_run, build_dir, kit_dir, livery, os.path.join(work, "first"))
    expect(run.returncode == 0 and files_below(os.path.join(work, "first")) == made[1],
           "a pack over an earlier one ended with %d and other files:\n%s" % (run.returncode, run.stdout))
    built = files_below(dist)
    for name, data in built.items():
        expect(made[0].get(name) == data, "%s differs from the build's dist/%s" % (name, name))
    with open(package, "rb") as f:
        expect(made[0].get("orx-qal-Install-1.0.zip") == f.read(), "the package ZIP differs from the build's")

    bad = os.path.join(work, "bad")
    shutil.copytree(livery, bad)
    os.makedirs(os.path.join(bad, "texture", "night"))
    with open(os.path.join(bad, "texture", "Thumbs.db"), "wb") as f:
        f.write(b"junk")
    with open(os.path.join(bad, "livery.cfg"), "rb") as f:
        text = f.read()
    with open(os.path.join(bad, "livery.cfg"), "wb") as f:
        f.write(text.replace(b"title=Keswin Orvex Quell Air Lines", b""))
    out = os.path.join(work, "bad-out")
    run = pack(wine_run, build_dir, kit_dir, bad, out)
    expect(run.returncode == 1, "the bad folder's pack ended with %d" % run.returncode)
    expect(run.stdout.splitlines() == [
        "note: texture\\Thumbs.db left out: a file of the system or of an editor, not of the livery",
        "livery.cfg, [variation] title: the key is missing",
        "texture\\night: a sub-folder; the installer puts every file directly into texture.N, so move its files up "
        "or take it out",
        "Nothing was made: 2 problems to mend in the livery's folder.",
    ], "the bad folder's pack said:\n" + run.stdout + run.stderr)
    expect(not os.path.exists(out), "the refused pack made %s" % out)

    run = subprocess.run([wine_run, build_dir, os.path.join(kit_dir, "orx-pack.exe")], capture_output=True, text=True,
                         timeout=600)
    expect(run.returncode == 2 and run.stderr.startswith("usage: orx-pack.exe LIVERY_FOLDER [OUT_FOLDER]"),
           "without arguments: exit %d, %r" % (run.returncode, run.stderr))


def check_over_packed(wine_run, build_dir, kit_dir, packed_program, livery, work):
    """A kit whose installer is one packed already: what the new livery does
    not replace (a welcome text) would stay behind, so it is refused and
    nothing is made."""
    shutil.rmtree(work, ignore_errors=True)
    kit = os.path.join(work, "kit")
    shutil.copytree(kit_dir, kit)
    shutil.copyfile(packed_program, os.path.join(kit, "orx-installer.exe"))
    out = os.path.join(work, "out")
    run = pack(wine_run, build_dir, kit, livery, out)
    expect(run.returncode == 2, "the pack ended with %d" % run.returncode)
    expect(run.stdout.splitlines() == [
        "The kit is not whole: orx-installer.exe beside orx-pack.exe already carries a livery, so it is a packed "
        "installer, not the kit's; unpack the whole kit again"], "the pack said:\n" + run.stdout + run.stderr)
    expect(not os.path.exists(out), "the refused pack made %s" % out)


def check_make_package(make_package, build_dir, livery, work):
    """tools/make-package on Linux: the packer's lines end in LF alone, and
    the paths in them are the Linux ones the author gave."""
    shutil.rmtree(work, ignore_errors=True)
    bad = os.path.join(work, "bad livery")
    shutil.copytree(livery, bad)
    os.makedirs(os.path.join(bad, "texture", "night"))
    os.remove(os.path.join(bad, "livery.cfg"))
    env = dict(os.environ, ORX_BUILD_ROOT=os.path.dirname(os.path.abspath(build_dir)))
    run = subprocess.run([make_package, bad, os.path.join(work, "out")], capture_output=True, env=env, timeout=600)
    expect(run.returncode == 1, "the bad folder's pack ended with %d" % run.returncode)
    expect(run.stdout.decode().split("\n") == [
        "livery.cfg: there is no such file in %s; the kit's sample livery shows one" % bad,
        "texture/night: a sub-folder; the installer puts every file directly into texture.N, so move its files up "
        "or take it out",
        "Nothing was made: 2 problems to mend in the livery's folder.", ""], "the bad folder's pack said %r" % run.stdout)
    out = os.path.join(work, "out")
    run = subprocess.run([make_package, livery, out], capture_output=True, env=env, timeout=600)
    expect(run.returncode == 0, "the pack ended with %d: %r" % (run.returncode, run.stderr))
    made = "Made %s/orx-qal-Install.exe and its data folder" % out
    expect(made.encode() in run.stdout and b"\r" not in run.stdout and b"Z:" not in run.stdout,
           "the pack said %r" % run.stdout)


def check_kit_zip(kit_zip, kit_dir, livery, readme):
    """The kit to hand out holds the kit's programs, the sample livery as
    committed and the README with Windows line ends, nothing else."""
    with zipfile.ZipFile(kit_zip) as z:
        expect(z.testzip() is None, "%s has a damaged entry" % kit_zip)
        files = {i.filename: z.read(i) for i in z.infolist() if not i.is_dir()}
        folders = [i.filename for i in z.infolist() if i.is_dir()]
    wanted = {"orx-pack.exe", "orx-installer.exe", "UNZDLL.DLL", "README.txt"}
    wanted |= {"livery/" + name for name in files_below(livery)}
    expect(set(files) == wanted, "the kit ZIP holds %s, not %s" % (sorted(files), sorted(wanted)))
    expect(folders == ["livery/", "livery/texture/"], "the kit ZIP has the folders %s" % folders)
    for name in ("orx-pack.exe", "orx-installer.exe", "UNZDLL.DLL"):
        with open(os.path.join(kit_dir, name), "rb") as f:
            expect(files.get(name) == f.read(), "%s in the kit ZIP differs from kit/" % name)
    for name, data in files_below(livery).items():
        expect(files.get("livery/" + name) == data, "livery/%s in the kit ZIP differs from the sample" % name)
    with open(readme, "rb") as f:
        expect(files.get("README.txt") == f.read().replace(b"\n", b"\r\n"),
               "README.txt in the kit ZIP is not the kit's README with CR LF line ends")


def check_try(make_package, build_dir, livery, work):
    """make-package --try packs, then walks the installer through a copy of
    the try folder: a screenshot of every window, the livery installed
    there, and the try folder itself left as the packer made it."""
    shutil.rmtree(work, ignore_errors=True)
    out = os.path.join(work, "out")
    env = dict(os.environ, ORX_BUILD_ROOT=os.path.dirname(os.path.abspath(build_dir)))
    run = subprocess.run([make_package, "--try", livery, out], capture_output=True, text=True, env=env, timeout=900)
    if not expect(run.returncode == 0, "make-package --try ended with %d:\n%s%s" % (run.returncode, run.stdout,
                                                                                  run.stderr)):
        return
    shots = os.path.join(build_dir, "try", "orx-qal", "shots")
    expect(sorted(os.listdir(shots)) == ["01-welcome.png", "02-main-window.png", "03-result.png", "04-done.png"],
           "the screenshots: %s" % os.listdir(shots))
    expect("[fltsim.1]\ntitle=Keswin Orvex Quell Air Lines\nsim=Orvex\n" in run.stdout and
           "ui_variation=Quell Air Lines\n" in run.stdout, "the install it reports:\n" + run.stdout)
    tried = files_below(os.path.join(out, "orx-qal-try"))
    expect(sorted(tried) == ["Aircraft.cfg", "orx-qal-Install.exe", "orx-qal-data/UNZDLL.DLL",
                             "orx-qal-data/orx-qal_files.zip"], "the try folder holds %s" % sorted(tried))
    expect(b"[fltsim.1]" not in tried.get("Aircraft.cfg", b""), "the try folder's Aircraft.cfg was changed")


CHECKS = {"kit-zip": check_kit_zip, "stamps": check_stamps, "version": check_version, "pack": check_pack,
          "over-packed": check_over_packed, "try": check_try,
          "make-package": check_make_package}

if __name__ == "__main__":
    check_package.CHECKS = CHECKS
    sys.exit(check_package.main(sys.argv))
