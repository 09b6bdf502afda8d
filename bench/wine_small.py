#!/usr/bin/env python3
"""Many small files under Wine: the engine's request beside Wine's own floors.

    bench/wine_small.py [--counts 1000,2500,5000] [--runs 3] [--cores 8,8-11] [ENGINE_SOURCE_DIR...]

After bench/run made the archives: the first COUNT files of the small shape
(data/small/, sorted by name) as an archive of their own (deflated, level 6)
and a folder of their own; then, in alternating rounds, unzip_bench.exe with
UNZDLL.DLL (today's engine/ first, then each folder of engine sources given)
and write_floor.exe writing the same files with a create and a rename each
("rename", the classic safe loop) and with a create alone ("direct"). Every
figure is the program's own time of the writing (the request, or the loop),
so Wine's start is in none of them. Each count is held to each core list
with taskset. ORX_BUILD_ROOT as for bench/run."""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
FIXED_TIME = (2024, 1, 1, 0, 0, 0)


def build(work, sources):
    dirs = []
    for i, source in enumerate(sources):
        d = os.path.join(work, "win32-small-%d" % i)
        subprocess.run(["cmake", "-S", HERE, "-B", d, "-DCMAKE_BUILD_TYPE=Release",
                        "-DORX_ENGINE_SOURCE=" + os.path.abspath(source),
                        "-DCMAKE_TOOLCHAIN_FILE=" + os.path.join(ROOT, "cmake", "i686-w64-mingw32.cmake")],
                       check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--build", d, "-j", os.environ.get("ORX_JOBS", "4")], check=True,
                       stdout=subprocess.DEVNULL)
        dirs.append(d)
    return dirs


def subset(data, count):
    folder = os.path.join(data, "small-%d" % count)
    archive = folder + ".zip"
    if os.path.isfile(archive) and len(os.listdir(folder)) == count:
        return folder, archive
    names = sorted(os.listdir(os.path.join(data, "small")))[:count]
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    with zipfile.ZipFile(archive + ".part", "w", zipfile.ZIP_DEFLATED, compresslevel=6) as z:
        for name in names:
            with open(os.path.join(data, "small", name), "rb") as f:
                body = f.read()
            with open(os.path.join(folder, name), "wb") as f:
                f.write(body)
            info = zipfile.ZipInfo(name, FIXED_TIME)
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, body)
    os.replace(archive + ".part", archive)
    return folder, archive


def seconds(command, env):
    out = subprocess.run(command, env=env, check=True, capture_output=True, text=True).stdout
    line = json.loads(out.strip().splitlines()[-1])
    return line.get("extract_s", line.get("write_s"))


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--counts", default="1000,2500,5000")
    p.add_argument("--runs", type=int, default=3)
    p.add_argument("--cores", default="8,8-11", help="taskset core lists, by commas; '+' within one: 8,8+10-11")
    p.add_argument("sources", nargs="*")
    a = p.parse_args()
    work = os.path.join(os.environ.get("ORX_BUILD_ROOT", os.path.join(ROOT, "build")), "bench")
    data = os.path.join(work, "data")
    if not os.path.isdir(os.path.join(data, "small")):
        sys.exit("bench/wine_small.py: run bench/run first (it makes the archives)")
    sources = [os.path.join(ROOT, "engine")] + a.sources
    dirs = build(work, sources)
    env = dict(os.environ, ORX_WINE_BUILD=dirs[0])
    env = json.loads(subprocess.run(["bash", "-c", ". '%s/tools/wine-env.sh' && orx_wine_prefix && "
                                     "python3 -c 'import json,os; print(json.dumps(dict(os.environ)))'" % ROOT],
                                    env=env, check=True, capture_output=True, text=True).stdout)
    out = os.path.join(work, "out", "wine-small")
    z = lambda path: "Z:" + path
    cores = [c.replace("+", ",") for c in a.cores.split(",")]  # "8+10-11" is one list of three cores
    print("| files | cores | " + " | ".join("ours (%s)" % os.path.basename(os.path.dirname(s)) if i else "ours"
                                           for i, s in enumerate(sources)) +
          " | rename loop | direct create | ours ÷ rename loop |")
    print("|---" * (len(sources) + 5) + "|")
    for count in (int(c) for c in a.counts.split(",")):
        folder, archive = subset(data, count)
        tools = [("ours%d" % i, ["wine", z(d + "/unzip_bench.exe"), z(d + "/engine/UNZDLL.DLL"), z(archive), z(out),
                                 str(count)]) for i, d in enumerate(dirs)]
        tools += [(mode, ["wine", z(dirs[0] + "/write_floor.exe"), z(folder), z(out), mode])
                  for mode in ("rename", "direct")]
        for pin in cores:
            times = {name: [] for name, _ in tools}
            for r in range(a.runs):
                for name, command in tools[r % len(tools):] + tools[:r % len(tools)]:
                    shutil.rmtree(out, ignore_errors=True)
                    os.makedirs(out)
                    times[name].append(seconds(["taskset", "-c", pin] + command, env))
            med = {k: statistics.median(v) for k, v in times.items()}
            cells = ["%.2f s" % med["ours%d" % i] for i in range(len(dirs))]
            print("| %d | %s | %s | %.2f s | %.2f s | %.2f |" % (count, pin, " | ".join(cells), med["rename"],
                                                              med["direct"], med["ours0"] / med["rename"]),
                  flush=True)
    shutil.rmtree(out, ignore_errors=True)


if __name__ == "__main__":
    main()
