#!/usr/bin/env python3
"""Races our engine against the peers on every shape of archive and at
every core count.

For each shape, round after round, every tool extracts the archive into a
fresh empty folder at each core count in turn (taskset for us and the peers
alike), the order of the tools rotating every round; one untimed round first
and the last timed round also compare every tool's output with the original
files. Wall time is taken around the process from spawn to exit; peak memory,
CPU time and voluntary context switches come from /usr/bin/time. The floors,
a process that only reads the archive and inflates it in memory with its
CRC-32 (with zlib and with libdeflate) and then writes the files straight
under their names, are measured in the same rounds by machine_limit. Then the
decoders alone on one core (decode_speed: ours, zlib, libdeflate on the same
streams, natively and in the 32-bit build), the memory of one request over
80,000 entries, and, when a Windows build of the front end is given, the
engine as UNZDLL.DLL under Wine beside the native library, and the
installer's first window under Wine with Aircraft.cfg files of 10, 1,000 and
3,000 sections (bench/run-startup, given as --startup).

    run_bench.py --work DIR [--runs N] [--cores 1,2,4,15] [--wine DIR] [--startup SCRIPT] [--no-goals]

DIR holds build/ (unzip_bench, machine_limit, decode_speed, the engine),
i686/ (decode_speed built 32-bit, when it could be) and data/ (from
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

import bench_report
import wine_small

OURS = "ours"
FLOOR = "floor"
# The floor whose write keeps the promises for a new file, in the pairs only.
NAMELESS = "nameless"
# name, archive, folder of its files, timed runs as a share of --runs, and
# whether the goal's one-core cell (ours against the floor) gets more runs
SHAPES = [
    ("livery, deflated", "deflated", "livery", 1.0, False),
    ("livery, stored", "stored", "livery", 1.0, False),
    ("one large entry", "large", "large", 0.6, False),
    ("20,000 small files", "small", "small", 0.6, True),
    ("80,000 small files", "many", "many", 0.6, True),
]
DECODER_SHAPES = ("deflated", "large", "small", "many")
MEMORY_SHAPE = ("many", "many", 3)  # archive, folder, runs: ours only, every core
WINE_SHAPES = ("deflated", "stored")
# Under Wine each new name reads the whole folder: thousands of files, not 20,000.
WINE_SMALL_FILES = 2000


def tools(work, file_count):
    b = os.path.join(work, "build")
    engine = os.path.join(b, "engine", "libunzdll.so")
    return {
        OURS: lambda a, d: [os.path.join(b, "unzip_bench"), engine, a, d, str(file_count)],
        "bsdtar": lambda a, d: ["/usr/bin/bsdtar", "-xf", a, "-C", d],
        "7zz": lambda a, d: ["/usr/bin/7zz", "x", "-y", "-bso0", "-bsp0", "-o" + d, a],
        "zipfile": lambda a, d: ["/usr/bin/python3", "-m", "zipfile", "-e", a, d],
        "miniunzip": lambda a, d: ["/usr/bin/miniunzip", "-o", a, "-d", d],
        "unzip": lambda a, d: ["/usr/bin/unzip", "-qq", "-o", a, "-d", d],
    }


def floor_command(work, threads, nameless=False):
    probe = os.path.join(work, "build", "machine_limit")
    return lambda a, d: [probe, a, d, str(threads)] + (["nameless"] if nameless else [])


# The cores this run may use: the machine's, or those of a taskset around it.
CPUS = sorted(os.sched_getaffinity(0))


def pinned(argv, cores):
    """argv held to the last `cores` cores of the run's own: test suites held
    to a few cores (taskset -c 0,1) crowd the first ones."""
    return ["/usr/bin/taskset", "-c", ",".join(map(str, CPUS[-cores:]))] + argv


def run_once(argv, err_path):
    """Wall seconds, /usr/bin/time's figures, exit status and stdout of one run.

    Peak memory comes from /usr/bin/time (its "%M", the maximum resident set
    size): a child spawned straight from this interpreter would carry the
    interpreter's own high-water mark into its figure."""
    out_path, time_path = err_path + ".out", err_path + ".time"
    argv = ["/usr/bin/time", "-f", "%M %U %S %w", "-o", time_path] + argv
    with open(out_path, "wb") as out, open(err_path, "wb") as err:
        start = time.perf_counter()
        pid = os.posix_spawn(argv[0], argv, os.environ,
                             file_actions=[(os.POSIX_SPAWN_DUP2, out.fileno(), 1),
                                           (os.POSIX_SPAWN_DUP2, err.fileno(), 2)])
        _, status, _ = os.wait4(pid, 0)
        wall = time.perf_counter() - start
    with open(out_path, "rb") as f:
        stdout = f.read()
    with open(time_path) as f:
        rss_kib, user, system, switches = f.read().split()[-4:]
    figures = {"wall_s": wall, "peak_bytes": int(rss_kib) * 1024, "cpu_s": float(user) + float(system),
               "switches": int(switches)}
    return figures, os.waitstatus_to_exitcode(status), stdout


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
            # Its banner goes on with the copyright: the version is before the first " : ".
            "7zz": first_line(["/usr/bin/7zz"]).split(" : ")[0],
            "zipfile": "Python " + first_line(["/usr/bin/python3", "-c", "import platform; print(platform.python_version())"]),
            "miniunzip": "minizip " + package("minizip"),
            "unzip": "Info-ZIP unzip " + package("unzip"),
            "zlib": package("zlib1g"),
            "libdeflate": package("libdeflate0")}


class Race:
    def __init__(self, work, out_root):
        self.work, self.out_root = work, out_root

    def run(self, name, argv, dest, expected=None):
        fresh_folder(dest)
        figures, code, stdout = run_once(argv, os.path.join(self.out_root, name + ".err"))
        if code != 0:
            sys.exit(f"{name} failed with exit code {code} on {' '.join(argv)}: see {self.out_root}/{name}.err")
        if expected and not same_tree(dest, expected):
            sys.exit(f"{name} extracted wrongly ({' '.join(argv)}): compare {dest} with {expected}")
        shutil.rmtree(dest)
        return figures, stdout

    def shape(self, archive_name, folder, runs, core_counts, pair_runs=0):
        data = os.path.join(self.work, "data")
        archive = os.path.join(data, archive_name + ".zip")
        expected = os.path.join(data, folder)
        table = tools(self.work, len(os.listdir(expected)))
        names = list(table) + [FLOOR]
        runs_of = {(n, c): [] for n in names for c in core_counts}

        def one(name, cores, check):
            floor = name in (FLOOR, NAMELESS)
            command = floor_command(self.work, cores, name == NAMELESS) if floor else table[name]
            dest = os.path.join(self.out_root, name)
            figures, stdout = self.run(name, pinned(command(archive, dest), cores), dest,
                                       expected if check and name != FLOOR else None)
            if floor:
                figures.update(json.loads(stdout))
            return figures

        for round_no in range(runs + 1):
            timed, check = round_no > 0, round_no in (0, runs)
            for cores in core_counts:
                shift = (round_no + cores) % len(names)
                for name in names[shift:] + names[:shift]:
                    figures = one(name, cores, check)
                    if timed:
                        runs_of[(name, cores)].append(figures)
        # Ours and the floor on one core once more, in pairs taking turns:
        # the goal is their ratio, and runs of thousands of files spread.
        # The nameless floor takes its turn with them, to show what of ours
        # over the floor is the kernel's price of the promises.
        pair_runs = pair_runs if 1 in core_counts else 0
        nameless = []
        turn = [OURS, FLOOR, NAMELESS]
        for i in range(pair_runs):
            for name in turn[i % 3:] + turn[:i % 3]:
                figures = one(name, 1, name == NAMELESS and i == 0)  # its files checked once
                (nameless if name == NAMELESS else runs_of[(name, 1)]).append(figures)
        result = {"archive_bytes": os.path.getsize(archive), "files": len(os.listdir(expected)),
                  "output_bytes": sum(os.path.getsize(os.path.join(expected, n)) for n in os.listdir(expected)),
                  "runs": runs, "pair_runs": pair_runs, "cores": core_counts,
                  "tools": {n: {str(c): summarise(runs_of[(n, c)]) for c in core_counts} for n in names}}
        if nameless:
            result["nameless_floor"] = summarise(nameless)
        return result

    def memory(self, archive_name, folder, runs, cores):
        data = os.path.join(self.work, "data")
        archive, expected = os.path.join(data, archive_name + ".zip"), os.path.join(data, folder)
        command = tools(self.work, len(os.listdir(expected)))[OURS]
        dest = os.path.join(self.out_root, OURS)
        figures = [self.run(OURS, pinned(command(archive, dest), cores), dest, expected if i == 0 else None)[0]
                   for i in range(runs)]
        return {"entries": len(os.listdir(expected)), "cores": cores, **summarise(figures)}

    def decoders(self, builds, kinds, rounds):
        """The decoders alone, each build's decode_speed on one core, the
        builds alternating shape by shape; every decoder's output is held
        against zlib's inside the tool."""
        data = os.path.join(self.work, "data")
        results = {name: {} for name, *_ in builds}
        for i, kind in enumerate(kinds):
            for name, argv, drive in (builds if i % 2 == 0 else builds[::-1]):
                command = argv + [drive + os.path.join(data, kind + ".zip"), str(rounds)]
                _, stdout = self.run("decode-" + name, pinned(command, 1), os.path.join(self.out_root, "decode"))
                results[name][kind] = json.loads(stdout.decode().strip().splitlines()[-1])
        return {"rounds": rounds, "builds": results}

    def wine(self, wine_build, kinds, runs, core_counts):
        """The DLL under Wine and the native library, alternating, on the
        livery archives at every core count: the request's own time (the
        front end's extract_s), so Wine's start is not in it, and the wall
        time beside it."""
        data = os.path.join(self.work, "data")
        expected = os.path.join(data, "livery")
        count = len(os.listdir(expected))
        native = tools(self.work, count)[OURS]
        front, dll = os.path.join(wine_build, "unzip_bench.exe"), os.path.join(wine_build, "engine", "UNZDLL.DLL")
        results = {}
        for kind in kinds:
            archive = os.path.join(data, kind + ".zip")
            commands = {"native": lambda d: native(archive, d),
                        "wine": lambda d: ["wine", "Z:" + front, "Z:" + dll, "Z:" + archive, "Z:" + d, str(count)]}
            got = {(n, c): [] for n in commands for c in core_counts}
            for round_no in range(runs + 1):
                for cores in core_counts:
                    order = list(commands) if (round_no + cores) % 2 else list(commands)[::-1]
                    for name in order:
                        dest = os.path.join(self.out_root, "w-" + name)
                        figures, stdout = self.run("w-" + name, pinned(commands[name](dest), cores), dest,
                                                   expected if round_no in (0, runs) else None)
                        figures.update(json.loads(stdout.decode().strip().splitlines()[-1]))
                        if round_no:
                            got[(name, cores)].append(figures)
            results[kind] = {str(c): {n: summarise(got[(n, c)]) for n in commands} for c in core_counts}
        return {"cores": core_counts, "runs": runs, "shapes": results}

    def wine_small(self, wine_build, files, runs, core_counts):
        """The first `files` files of the small shape under Wine: the DLL's
        request beside write_floor.exe writing the same files from memory
        with a create and a rename each (Wine's own safe loop) and with a
        create alone, all three held to the same cores, taking turns; every
        figure is the program's own time of the writing."""
        folder, archive = wine_small.subset(os.path.join(self.work, "data"), files)
        z = lambda path: "Z:" + path
        front, dll = z(os.path.join(wine_build, "unzip_bench.exe")), z(os.path.join(wine_build, "engine", "UNZDLL.DLL"))
        floor = z(os.path.join(wine_build, "write_floor.exe"))
        commands = {OURS: lambda d: ["wine", front, dll, z(archive), z(d), str(files)],
                    "rename": lambda d: ["wine", floor, z(folder), z(d), "rename"],
                    "direct": lambda d: ["wine", floor, z(folder), z(d), "direct"]}
        names = list(commands)
        got = {(n, c): [] for n in names for c in core_counts}
        for round_no in range(runs + 1):
            for cores in core_counts:
                shift = (round_no + cores) % len(names)
                for name in names[shift:] + names[:shift]:
                    dest = os.path.join(self.out_root, "ws-" + name)
                    figures, stdout = self.run("ws-" + name, pinned(commands[name](dest), cores), dest,
                                               folder if round_no in (0, runs) else None)
                    line = json.loads(stdout.decode().strip().splitlines()[-1])
                    figures["own_s"] = line.get("extract_s", line.get("write_s"))
                    if round_no:
                        got[(name, cores)].append(figures)
        return {"files": files, "cores": core_counts, "runs": runs,
                "tools": {n: {str(c): summarise(got[(n, c)]) for c in core_counts} for n in names}}


def wine_server():
    """One wineserver for the parts under Wine, with the run's own cores.
    Wine starts its server from the first process that finds none, and the
    server keeps that process's affinity: started by a process held to one
    core, it would serve every later process from that core. Returns the
    live server's cores."""
    def live():
        prefix = os.environ.get("WINEPREFIX", "")
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open(f"/proc/{pid}/comm") as f:
                    if not f.read().startswith("wineserver"):
                        continue
                with open(f"/proc/{pid}/environ", "rb") as f:
                    if f"WINEPREFIX={prefix}".encode() in f.read().split(b"\0"):
                        return sorted(os.sched_getaffinity(int(pid)))
            except OSError:
                continue
        return None
    if not os.environ.get("WINEPREFIX"):
        return None  # Wine's own default prefix: not the bench's to manage
    cores = live()
    if cores is not None and cores != CPUS:
        print(f"bench: waiting for the wineserver held to cores {cores} to end", file=sys.stderr, flush=True)
        subprocess.run(["wineserver", "-w"])
    subprocess.run(["wineserver", "-p60"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return live()


def decoder_builds(work, wine_build):
    """decode_speed natively, built 32-bit natively, and for Windows under Wine (ours and zlib only)."""
    builds = []
    for name, path in (("native", os.path.join(work, "build", "decode_speed")),
                       ("i686", os.path.join(work, "i686", "decode_speed"))):
        if os.path.exists(path):
            builds.append((name, [path], ""))
    exe = os.path.join(wine_build or "", "decode_speed.exe")
    if wine_build and os.path.exists(exe):
        builds.append(("win32", ["wine", "Z:" + os.path.abspath(exe)], "Z:"))
    return builds


def startup(script, repeats):
    """The installer's first window under Wine at 10, 1,000 and 3,000
    sections of Aircraft.cfg, the counts taking turns (bench/run-startup)."""
    for attempt in (1, 2):
        env = {**os.environ, "REPEATS": str(repeats)}
        if attempt == 2:
            # The second try keeps Wine's own errors and message boxes, so
            # that a failure says why the installer went.
            env["WINEDEBUG"] = "-all,err+all,+msgbox"
        out = subprocess.run([script, "10", "1000", "3000"], env=env, capture_output=True, text=True)
        if out.returncode == 0:
            break
        # A failure is in the report, and the run's other figures are kept.
        print(f"bench: {script} failed ({attempt} of 2):\n{out.stderr.strip()}", file=sys.stderr, flush=True)
    else:
        lines = out.stderr.strip().splitlines() or [f"{script} ended with status {out.returncode}"]
        own = [line for line in lines if line.startswith("startup_bench:")]
        return {"repeats": repeats, "counts": [], "error": (own or lines)[-1]}
    rows = []
    for line in out.stdout.splitlines():
        cells = line.split()
        if len(cells) == 5 and cells[0].isdigit():
            rows.append({"sections": int(cells[0]), "bytes": int(cells[1]), "median_ms": float(cells[2]),
                         "min_ms": float(cells[3]), "max_ms": float(cells[4])})
    return {"repeats": repeats, "counts": rows}


def summarise(figures):
    """Medians of every figure, the minimum wall time and the peak memory."""
    keys = [k for k in figures[0] if isinstance(figures[0][k], (int, float))]
    out = {k: statistics.median(f[k] for f in figures) for k in keys}
    out["min_wall_s"] = min(f["wall_s"] for f in figures)
    out["peak_bytes"] = max(f["peak_bytes"] for f in figures)
    return out


def core_counts(text):
    counts = sorted({int(c) for c in text.split(",")})
    if not counts or counts[0] < 1 or counts[-1] > len(CPUS):
        raise argparse.ArgumentTypeError(f"core counts from 1 to {len(CPUS)}")
    return counts


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--work", required=True)
    parser.add_argument("--runs", type=int, default=5, help="timed runs per tool on the livery (fewer on the big shapes)")
    parser.add_argument("--cores", type=core_counts,
                        default=core_counts(",".join(str(c) for c in (1, 2, 4, len(CPUS)) if c <= len(CPUS))))
    parser.add_argument("--shapes", default=",".join([s[1] for s in SHAPES] + [MEMORY_SHAPE[0]]),
                        help="archives to race, by name")
    parser.add_argument("--wine", help="the bench's Windows build (unzip_bench.exe, engine/UNZDLL.DLL)")
    parser.add_argument("--startup", help="bench/run-startup, to time the installer's first window under Wine")
    parser.add_argument("--no-goals", action="store_true", help="exit 0 even when a goal is missed")
    parser.add_argument("--wine-only", action="store_true",
                        help="the parts under Wine alone (bench/run-wine), into wine-results.md and .json")
    args = parser.parse_args()
    if args.runs < 1:
        parser.error("--runs must be at least 1")
    if args.wine_only and not args.wine:
        parser.error("--wine-only needs --wine")
    chosen = args.shapes.split(",")
    out_root = os.path.join(args.work, "out")
    os.makedirs(out_root, exist_ok=True)
    race = Race(os.path.abspath(args.work), os.path.abspath(out_root))
    load_before = machine()["load"]
    started = time.time()
    results = {"shapes": {}}
    parts = []  # what each part took, minutes

    def part(title, measure):
        print(f"bench: {title}", file=sys.stderr, flush=True)
        since = time.time()
        value = measure()
        parts.append((title, (time.time() - since) / 60))
        print(f"bench: {parts[-1][1]:.1f} min", file=sys.stderr, flush=True)
        return value

    big_runs = max(3, round(args.runs * 0.6))
    at = lambda runs: (f"{runs} run{'s' if runs > 1 else ''} at {', '.join(map(str, args.cores))} "
                       f"core{'s' if args.cores != [1] else ''}")
    if not args.wine_only:
        for title, archive, folder, share, paired in SHAPES:
            if archive in chosen:
                runs = max(3, round(args.runs * share))
                pairs = max(6, args.runs) if paired else 0
                more = f", {pairs} more of ours and the floor at 1 core" if pairs and 1 in args.cores else ""
                results["shapes"][archive] = {"title": title, **part(
                    f"{title}, {at(runs)}{more}",
                    lambda: race.shape(archive, folder, runs, args.cores, pairs))}
        builds = decoder_builds(args.work, args.wine)
        kinds = [k for k in DECODER_SHAPES if k in chosen]
        if builds and kinds:
            if args.wine:
                wine_server()
            results["decoders"] = part("the decoders alone, one core",
                                       lambda: race.decoders(builds, kinds, max(5, args.runs)))
        if MEMORY_SHAPE[0] in chosen:
            results["memory"] = part("memory at 80,000 entries", lambda: race.memory(*MEMORY_SHAPE, len(CPUS)))
    if args.wine:
        wine = os.path.abspath(args.wine)
        kinds = [k for k in WINE_SHAPES if k in chosen]
        if kinds:
            server = wine_server()
            # Requests of 10 to 100 ms: cheap runs, and their spread is wide.
            wine_runs = 3 * args.runs
            results["wine"] = {**part(f"the livery under Wine and natively, {at(wine_runs)}",
                                      lambda: race.wine(wine, kinds, wine_runs, args.cores)), "wineserver_cores": server}
        if "small" in chosen:
            server = wine_server()
            # The step from one core count to the next may be 5 %: medians of
            # 5 runs spread wider than that (15 cores over 4: 0.97 to 1.10),
            # of 15 they gave 1.00 to 1.02.
            small_runs = max(11, 2 * args.runs + 1)
            results["wine_small"] = {**part(f"{WINE_SMALL_FILES:,} small files under Wine, {at(small_runs)}",
                                            lambda: race.wine_small(wine, WINE_SMALL_FILES, small_runs, args.cores)),
                                     "wineserver_cores": server}
    if args.startup:
        results["startup"] = part("the first window under Wine", lambda: startup(args.startup, max(5, args.runs)))
    info, tool_versions = machine(), versions()
    info["load_before"] = load_before
    info["minutes"] = (time.time() - started) / 60
    info["parts"] = [{"part": t, "minutes": m} for t, m in parts]
    info["cores_used"] = CPUS
    checks = bench_report.goals(results)
    report = bench_report.markdown(results, info, tool_versions, checks)
    name = "wine-results" if args.wine_only else "results"
    with open(os.path.join(args.work, name + ".json"), "w") as f:
        json.dump({"machine": info, "versions": tool_versions, "results": results,
                   "goals": [{"goal": g, "value": v, "bound": b, "met": ok} for g, v, b, ok in checks]}, f, indent=2)
    with open(os.path.join(args.work, name + ".md"), "w") as f:
        f.write(report)
    print(report, end="")
    if not args.no_goals and not all(ok for *_, ok in checks):
        sys.exit(1)


if __name__ == "__main__":
    main()
