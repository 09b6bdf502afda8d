#!/usr/bin/env python3
"""Races our engine against the peers on the benchmark archives.

Each tool extracts each archive into a fresh empty folder, the tools taking
turns run by run (the order rotates every round), after one untimed round
that also checks every tool's output against the original files. Wall time
is taken around the process from spawn to exit, peak memory by
/usr/bin/time. The machine's limit,
raw inflate plus CRC in memory and the plain write of the same bytes, is
measured in the same rounds by machine_limit.

    run_bench.py --work DIR [--runs N] [--threads T] [--no-goals]

DIR holds build/ (unzip_bench, machine_limit, the engine) and data/ (from
make_archive.py); the results go to DIR/results.json and DIR/results.md.
"""
import argparse
import filecmp
import json
import os
import platform
import shutil
import statistics
import subprocess
import sys
import time

ARCHIVES = ("deflated", "stored")
OURS = "ours"
MIB = 1024 * 1024
# The goals, in wall time on the same run and in peak memory.
GOAL_DEFLATED_VS_BSDTAR = 0.5
GOAL_STORED_VS_7ZZ = 1.0
GOAL_PEAK_BYTES = 64 * MIB


def tools(work, file_count):
    b = os.path.join(work, "build")
    engine = os.path.join(b, "engine", "libunzdll.so")
    return {
        OURS: lambda a, d: [os.path.join(b, "unzip_bench"), engine, a, d, str(file_count)],
        "bsdtar": lambda a, d: ["/usr/bin/bsdtar", "-xf", a, "-C", d],
        "7zz": lambda a, d: ["/usr/bin/7zz", "x", "-y", "-bso0", "-bsp0", "-o" + d, a],
        "zipfile": lambda a, d: ["/usr/bin/python3", "-m", "zipfile", "-e", a, d],
        "miniunzip": lambda a, d: ["/usr/bin/miniunzip", "-o", a, "-d", d],
    }


def limit_command(work, threads):
    probe = os.path.join(work, "build", "machine_limit")
    return lambda a, d: [probe, a, d, str(threads)]


def run_once(argv, err_path):
    """Wall seconds, peak RSS in bytes, exit status, stdout of one run.

    Peak memory comes from /usr/bin/time (its "%M", the maximum resident set
    size of -v): a child spawned straight from this interpreter would carry
    the interpreter's own high-water mark into its figure."""
    out_path, rss_path = err_path + ".out", err_path + ".rss"
    argv = ["/usr/bin/time", "-f", "%M", "-o", rss_path] + argv
    with open(out_path, "wb") as out, open(err_path, "wb") as err:
        start = time.perf_counter()
        pid = os.posix_spawn(argv[0], argv, os.environ,
                             file_actions=[(os.POSIX_SPAWN_DUP2, out.fileno(), 1),
                                           (os.POSIX_SPAWN_DUP2, err.fileno(), 2)])
        _, status, _ = os.wait4(pid, 0)
        wall = time.perf_counter() - start
    with open(out_path, "rb") as f:
        stdout = f.read()
    with open(rss_path) as f:
        peak = int(f.read().split()[-1]) * 1024
    return wall, peak, os.waitstatus_to_exitcode(status), stdout


def fresh_folder(path):
    if os.path.isdir(path):
        shutil.rmtree(path)
    os.makedirs(path)


def same_tree(produced, expected):
    names = sorted(os.listdir(expected))
    if sorted(os.listdir(produced)) != names:
        return False
    return all(filecmp.cmp(os.path.join(produced, n), os.path.join(expected, n), shallow=False) for n in names)


def machine():
    model = "unknown"
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    return {"nproc": os.cpu_count(), "cpu": model, "kernel": platform.release(),
            "load": " ".join(f"{x:.1f}" for x in os.getloadavg())}


def versions():
    def first_line(argv):
        try:
            text = subprocess.run(argv, capture_output=True, text=True).stdout.strip()
            return next((line for line in text.splitlines() if line.strip()), "?")
        except OSError:
            return "missing"
    def package(name):
        # One line per installed architecture; the first is the machine's own.
        out = subprocess.run(["dpkg-query", "-W", "-f=${Version}\n", name], capture_output=True, text=True).stdout
        return out.split("\n")[0] or "?"
    return {"bsdtar": first_line(["/usr/bin/bsdtar", "--version"]),
            "7zz": first_line(["/usr/bin/7zz"]),
            "zipfile": "Python " + first_line(["/usr/bin/python3", "-c", "import platform; print(platform.python_version())"]),
            "miniunzip": "minizip " + package("minizip"),
            "zlib": package("zlib1g")}


def measure(work, runs, threads):
    data = os.path.join(work, "data")
    expected = os.path.join(data, "files")
    file_count = len(os.listdir(expected))
    table = tools(work, file_count)
    names = list(table)
    limit = limit_command(work, threads)
    out_root = os.path.join(work, "out")
    os.makedirs(out_root, exist_ok=True)
    results = {}
    for kind in ARCHIVES:
        archive = os.path.join(data, kind + ".zip")
        times = {n: [] for n in names}
        peaks = {n: 0 for n in names}
        limits = []
        for round_no in range(runs + 1):
            timed = round_no > 0
            shift = round_no % (len(names) + 1)
            order = (names + ["limit"])[shift:] + (names + ["limit"])[:shift]
            for name in order:
                dest = os.path.join(out_root, name)
                fresh_folder(dest)
                argv = (limit if name == "limit" else table[name])(archive, dest)
                wall, peak, code, stdout = run_once(argv, os.path.join(out_root, name + ".err"))
                if code != 0:
                    sys.exit(f"{name} failed on {kind}.zip with exit code {code}: see {out_root}/{name}.err")
                if name == "limit":
                    if timed:
                        limits.append(json.loads(stdout))
                elif timed:
                    times[name].append(wall)
                    peaks[name] = max(peaks[name], peak)
                if (not timed or round_no == runs) and not same_tree(dest, expected):
                    sys.exit(f"{name} extracted {kind}.zip wrongly: compare {dest} with {expected}")
                shutil.rmtree(dest)
        results[kind] = {
            "median_s": {n: statistics.median(t) for n, t in times.items()},
            "min_s": {n: min(t) for n, t in times.items()},
            "peak_bytes": peaks,
            "runs": runs,
            "limit": {
                "decode_s": statistics.median(x["decode_s"] for x in limits),
                "decode_parallel_s": statistics.median(x["decode_parallel_s"] for x in limits),
                "write_s": statistics.median(x["write_s"] for x in limits),
                "threads": threads,
                "bytes": limits[0]["bytes"],
            },
            "archive_bytes": os.path.getsize(archive),
        }
    return results


def goals(results):
    d, s = results["deflated"], results["stored"]
    checks = [
        ("deflated: ours <= %.1f x bsdtar" % GOAL_DEFLATED_VS_BSDTAR,
         d["median_s"][OURS] / d["median_s"]["bsdtar"], GOAL_DEFLATED_VS_BSDTAR),
        ("stored: ours <= %.1f x 7zz" % GOAL_STORED_VS_7ZZ,
         s["median_s"][OURS] / s["median_s"]["7zz"], GOAL_STORED_VS_7ZZ),
        ("peak memory < 64 MiB (MiB)", max(d["peak_bytes"][OURS], s["peak_bytes"][OURS]) / MIB, GOAL_PEAK_BYTES / MIB),
    ]
    return [(label, value, bound, value <= bound if "peak" not in label else value < bound)
            for label, value, bound in checks]


def markdown(results, info, tool_versions, checks):
    lines = [f"Machine: {info['nproc']} cores ({info['cpu']}), Linux {info['kernel']}; "
             f"load average {info['load_before']} before, {info['load']} after (other work on the machine); "
             f"{results['deflated']['runs']} timed runs per tool and archive, the tools alternating.", ""]
    for kind in ARCHIVES:
        r = results[kind]
        mb = r["limit"]["bytes"] / 1e6
        lines.append(f"**{kind}.zip** ({r['archive_bytes'] / 1e6:.1f} MB, {mb:.1f} MB of files)")
        lines.append("")
        lines.append("| tool | median ms | min ms | MB/s of output | peer / ours | peak RSS MiB |")
        lines.append("|---|---:|---:|---:|---:|---:|")
        ours = r["median_s"][OURS]
        for name, median in sorted(r["median_s"].items(), key=lambda kv: kv[1]):
            ratio = "1.00" if name == OURS else f"{median / ours:.2f}"
            lines.append(f"| {name} | {median * 1e3:.1f} | {r['min_s'][name] * 1e3:.1f} | {mb / median:.0f} | "
                         f"{ratio} | {r['peak_bytes'][name] / MIB:.1f} |")
        lim = r["limit"]
        single = lim["decode_s"] + lim["write_s"]
        lines.append("")
        lines.append(f"Machine limit, in memory: {'inflate' if kind == 'deflated' else 'copy'} + CRC "
                     f"{lim['decode_s'] * 1e3:.1f} ms on one core ({mb / lim['decode_s']:.0f} MB/s), "
                     f"{lim['decode_parallel_s'] * 1e3:.1f} ms on {lim['threads']} threads; plain write "
                     f"{lim['write_s'] * 1e3:.1f} ms ({mb / lim['write_s']:.0f} MB/s); one core in all "
                     f"{single * 1e3:.1f} ms.")
        lines.append("")
    lines.append("| goal | measured | bound | met |")
    lines.append("|---|---:|---:|---|")
    for label, value, bound, ok in checks:
        lines.append(f"| {label} | {value:.2f} | {bound:.2f} | {'yes' if ok else 'NO'} |")
    lines.append("")
    lines.append("Versions: " + "; ".join(f"{k}: {v}" for k, v in tool_versions.items()) + ".")
    return "\n".join(lines) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--work", required=True)
    parser.add_argument("--runs", type=int, default=11)
    parser.add_argument("--threads", type=int, default=os.cpu_count())
    parser.add_argument("--no-goals", action="store_true", help="exit 0 even when a goal is missed")
    args = parser.parse_args()
    if args.runs < 1:
        parser.error("--runs must be at least 1")
    load_before = machine()["load"]
    results = measure(args.work, args.runs, args.threads)
    info, tool_versions = machine(), versions()
    info["load_before"] = load_before
    checks = goals(results)
    report = markdown(results, info, tool_versions, checks)
    with open(os.path.join(args.work, "results.json"), "w") as f:
        json.dump({"machine": info, "versions": tool_versions, "results": results,
                   "goals": [{"goal": g, "value": v, "bound": b, "met": ok} for g, v, b, ok in checks]}, f, indent=2)
    with open(os.path.join(args.work, "results.md"), "w") as f:
        f.write(report)
    print(report, end="")
    if not args.no_goals and not all(ok for *_, ok in checks):
        sys.exit(1)


if __name__ == "__main__":
    main()
