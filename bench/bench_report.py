"""The goals and the Markdown report of one run of run_bench.py.

Ratios are a peer's median wall time divided by ours: above 1 means ours is
faster."""
MIB = 1024 * 1024
OURS, FLOOR = "ours", "floor"
# The goals, all in one run.
AHEAD = 1.0                  # livery and small files: ahead of the best peer
LARGE_VS_BSDTAR = 1.2        # one large entry, 2 cores and more
LARGE_VS_FLOOR = 1.1         # one large entry, one core: ours / zlib's floor
SMALL_VS_DIRECT = 1.2        # small files, one core: ours / the direct-create floor
DECODER_VS_LIBDEFLATE = 1.1  # the decoder alone, one core: ours / libdeflate, every shape and build
WINE_VS_NATIVE = 1.5         # the request under Wine / natively, livery deflated and stored, every core count
WINE_SMALL_VS_RENAME = 1.1   # small files under Wine, every core count: ours / Wine's create-and-rename loop
MORE_CORES_SLOWER = 1.05     # small files under Wine: a core count's median / the one before, equal within 5 %
PEAK_AT_MANY = 16 * MIB      # peak memory at 80,000 entries
STARTUP_ADDED_MS = 300       # what 3,000 sections of Aircraft.cfg add to the first window under Wine


def peers(shape):
    return [n for n in shape["tools"] if n not in (OURS, FLOOR)]


def wall(shape, name, cores):
    return shape["tools"][name][str(cores)]["wall_s"]


def best_peer(shape, cores):
    return min(peers(shape), key=lambda n: wall(shape, n, cores))


def floor_s(shape, cores=1):
    """zlib's floor: read, and inflate with the CRC on one core."""
    f = shape["tools"][FLOOR][str(cores)]
    return f["read_s"] + f["decode_s"]


def direct_floor_s(shape, cores):
    """The direct-create floor: read, libdeflate's decode with the CRC (on
    as many threads as cores), and each file written straight under its name
    on one thread."""
    f = shape["tools"][FLOOR][str(cores)]
    return f["read_s"] + (f["libdeflate_s"] if cores == 1 else f["decode_parallel_s"]) + f["write_s"]


def decoder_s(run, name):
    """A decoder's median round in the thread's own CPU time, which a busy machine disturbs least."""
    return run[name]["cpu_median_s"]


def decoder_ratio(run):
    return decoder_s(run, "ours") / decoder_s(run, "libdeflate")


def goals(results):
    checks = []  # label, value, bound, met
    shapes = results.get("shapes", {})
    for kind in ("deflated", "stored", "small", "many"):
        if kind not in shapes:
            continue
        s = shapes[kind]
        for c in s["cores"]:
            peer = best_peer(s, c)
            ratio = wall(s, peer, c) / wall(s, OURS, c)
            checks.append((f"{s['title']}, {cores_label(c)}: best peer ({peer}) / ours", ratio, AHEAD, ratio > AHEAD))
        if kind in ("small", "many") and 1 in s["cores"]:
            ratio = wall(s, OURS, 1) / direct_floor_s(s, 1)
            checks.append((f"{s['title']}, 1 core: ours / the direct-create floor", ratio, SMALL_VS_DIRECT,
                           ratio <= SMALL_VS_DIRECT))
    if "large" in shapes:
        s = shapes["large"]
        for c in s["cores"]:
            if c == 1:
                ratio = wall(s, OURS, 1) / floor_s(s)
                checks.append(("one large entry, 1 core: ours / zlib's floor", ratio, LARGE_VS_FLOOR,
                               ratio <= LARGE_VS_FLOOR))
            else:
                ratio = wall(s, "bsdtar", c) / wall(s, OURS, c)
                checks.append((f"one large entry, {c} cores: bsdtar / ours", ratio, LARGE_VS_BSDTAR,
                               ratio >= LARGE_VS_BSDTAR))
    for build, runs in results.get("decoders", {}).get("builds", {}).items():
        for kind, run in runs.items():
            if "libdeflate" in run:
                ratio = decoder_ratio(run)
                checks.append((f"decoder alone ({build}), {kind}: ours / libdeflate", ratio, DECODER_VS_LIBDEFLATE,
                               ratio <= DECODER_VS_LIBDEFLATE))
    for kind, by_cores in results.get("wine", {}).get("shapes", {}).items():
        for c, r in by_cores.items():
            ratio = r["wine"]["extract_s"] / r["native"]["extract_s"]
            checks.append((f"livery, {kind}, {cores_label(c)}: the request under Wine / natively", ratio,
                           WINE_VS_NATIVE, ratio <= WINE_VS_NATIVE))
    if "wine_small" in results:
        w = results["wine_small"]
        before = None
        for c in w["cores"]:
            ours = w["tools"][OURS][str(c)]["own_s"]
            ratio = ours / w["tools"]["rename"][str(c)]["own_s"]
            checks.append((f"{w['files']:,} small files under Wine, {cores_label(c)}: ours / Wine's create-and-rename "
                           "loop", ratio, WINE_SMALL_VS_RENAME, ratio <= WINE_SMALL_VS_RENAME))
            if before:
                ratio = ours / w["tools"][OURS][str(before)]["own_s"]
                checks.append((f"{w['files']:,} small files under Wine: ours at {cores_label(c)} / at "
                               f"{cores_label(before)}", ratio, MORE_CORES_SLOWER, ratio <= MORE_CORES_SLOWER))
            before = c
    if "startup" in results:
        by = {r["sections"]: r["median_ms"] for r in results["startup"]["counts"]}
        if "error" in results["startup"]:
            checks.append(("the first window under Wine: no figures, bench/run-startup failed", float("nan"),
                           STARTUP_ADDED_MS, False))
        elif 10 in by and 3000 in by:
            added = by[3000] - by[10]
            checks.append(("the first window under Wine: what 3,000 sections add to 10, ms", added, STARTUP_ADDED_MS,
                           added <= STARTUP_ADDED_MS))
    if "memory" in results:
        m = results["memory"]
        checks.append((f"peak memory at {m['entries']:,} entries, MiB", m["peak_bytes"] / MIB, PEAK_AT_MANY / MIB,
                       m["peak_bytes"] < PEAK_AT_MANY))
    return checks


def runs(n, word):
    return f"{n} {word}{'' if n == 1 else 's'}"


def cores_label(c):
    return f"{c} core{'' if int(c) == 1 else 's'}"


def cores_header(counts, first="tool"):
    return f"| {first} | " + " | ".join(cores_label(c) for c in counts) + " |"


def pair_note(s):
    n = s.get("pair_runs", 0)
    return f"; at 1 core ours and the floor {n} more, in pairs" if n else ""


def shape_table(kind, s):
    counts = s["cores"]
    lines = [f"**{s['title']}** (`{kind}.zip`: {s['archive_bytes'] / 1e6:.1f} MB, {s['files']:,} files, "
             f"{s['output_bytes'] / 1e6:.1f} MB of files; {runs(s['runs'], 'timed run')}{pair_note(s)})", "",
             "Median wall ms, and in brackets the peer's median / ours:", "",
             cores_header(counts), "|---|" + "---:|" * len(counts)]
    order = sorted(peers(s), key=lambda n: wall(s, n, counts[-1]))
    for name in [OURS] + order:
        cells = []
        for c in counts:
            ms = wall(s, name, c) * 1e3
            cells.append(f"{ms:.1f}" if name == OURS else f"{ms:.1f} ({wall(s, name, c) / wall(s, OURS, c):.2f})")
        lines.append(f"| {name} | " + " | ".join(cells) + " |")
    ours = [s["tools"][OURS][str(c)] for c in counts]
    lines.append("| ours: CPU s | " + " | ".join(f"{o['cpu_s']:.2f}" for o in ours) + " |")
    lines.append("| ours: voluntary switches | " + " | ".join(f"{o['switches']:.0f}" for o in ours) + " |")
    lines.append("| ours: peak RSS MiB | " + " | ".join(f"{o['peak_bytes'] / MIB:.1f}" for o in ours) + " |")
    lines.append("| direct-create floor, ms (ours / floor) | " + " | ".join(
        f"{direct_floor_s(s, c) * 1e3:.1f} ({wall(s, OURS, c) / direct_floor_s(s, c):.2f})" for c in counts) + " |")
    f1 = s["tools"][FLOOR]["1"] if "1" in s["tools"][FLOOR] else None
    if f1:
        lines += ["", f"The floors, one process that reads the archive ({f1['read_s'] * 1e3:.1f} ms), decodes every "
                      f"entry in memory with its CRC on one core (zlib {f1['decode_s'] * 1e3:.1f} ms, so zlib's floor "
                      f"{floor_s(s) * 1e3:.1f} ms; libdeflate {f1['libdeflate_s'] * 1e3:.1f} ms) and writes each "
                      f"file straight under its name ({f1['write_s'] * 1e3:.1f} ms); the direct-create floor is "
                      "read + libdeflate (spread over as many threads as cores) + write."]
    n = s.get("nameless_floor")
    if n and f1:
        total = n["read_s"] + n["libdeflate_s"] + n["write_s"]
        pairs = runs(s.get("pair_runs", 0), "run")
        lines += ["", f"The nameless floor, the same process whose write keeps the promises for a new file (each "
                      f"file created nameless, written, its time set, linked under its name; {pairs} "
                      f"in the pairs on one core): {total * 1e3:.1f} ms, its write {n['write_s'] * 1e3:.1f} ms, "
                      f"{n['write_s'] / f1['write_s']:.2f} × the plain write; ours / the nameless floor "
                      f"{wall(s, OURS, 1) / total:.2f}."]
    return lines + [""]


def decoder_table(d):
    builds = d["builds"]
    lines = [f"**The decoders alone**, one core, every deflated entry from memory into memory with its size known, "
             f"no CRC ({d['rounds']} alternating rounds, medians of the thread's CPU time (on Windows: of the wall clock), "
             "ms; ours / libdeflate and ours / zlib):", "",
             "| build | archive | ours | libdeflate | zlib | ours / libdeflate | ours / zlib |",
             "|---|---|---:|---:|---:|---:|---:|"]
    for build, runs in builds.items():
        for kind, r in runs.items():
            ours, z = decoder_s(r, "ours"), decoder_s(r, "zlib")
            ld = decoder_s(r, "libdeflate") if "libdeflate" in r else None
            lines.append(f"| {build} | {kind} | {ours * 1e3:.1f} | {f'{ld * 1e3:.1f}' if ld else '-'} | "
                         f"{z * 1e3:.1f} | {f'{ours / ld:.2f}' if ld else '-'} | {ours / z:.2f} |")
    return lines + [""]


def headline(shapes):
    """One line per shape: in each cell ours, the best peer's median over
    ours (above 1: ours ahead) and ours over the direct-create floor."""
    counts = next(iter(shapes.values()))["cores"]
    lines = ["**Headline**: ours (median ms); the best peer / ours, above 1 ours ahead; "
             "ours / the direct-create floor (read, libdeflate's decode, plain writes):", "",
             cores_header(counts, "archive"),
             "|---|" + "---:|" * len(counts)]
    for s in shapes.values():
        cells = []
        for c in s["cores"]:
            peer = best_peer(s, c)
            cells.append(f"{wall(s, OURS, c) * 1e3:.0f} ms; {wall(s, peer, c) / wall(s, OURS, c):.2f} × {peer}; "
                         f"{wall(s, OURS, c) / direct_floor_s(s, c):.2f} × floor")
        lines.append(f"| {s['title']} | " + " | ".join(cells) + " |")
    return lines + [""]


def core_list(cores):
    """[0, 1, 2, 5] as "0-2,5", as taskset writes it."""
    spans = []
    for c in cores:
        if spans and c == spans[-1][1] + 1:
            spans[-1][1] = c
        else:
            spans.append([c, c])
    return ",".join(f"{a}-{b}" if b > a else f"{a}" for a, b in spans)


def server_note(w):
    cores = w.get("wineserver_cores")
    return f" Wine's server ran on cores {core_list(cores)}." if cores else ""


def markdown(results, info, tool_versions, checks):
    used = info.get("cores_used")
    lines = [f"Machine: {info['nproc']} cores ({info['cpu']}), Linux {info['kernel']}"
             f"{f', the run held to cores {core_list(used)}' if used and len(used) < info['nproc'] else ''}; "
             f"load average {info['load_before']} before, {info['load']} after; "
             f"the tools alternating, each held to its cores by taskset; {info['minutes']:.1f} minutes in all.", ""]
    if info.get("parts"):
        lines += ["Time per part: " + "; ".join(f"{p['part']}: {p['minutes']:.1f} min" for p in info["parts"]) + ".", ""]
    shapes = results.get("shapes", {})
    if shapes:
        lines += headline(shapes)
    for kind, s in shapes.items():
        lines += shape_table(kind, s)
    if "decoders" in results:
        lines += decoder_table(results["decoders"])
    if "memory" in results:
        m = results["memory"]
        lines += [f"**Memory at {m['entries']:,} entries** (`many.zip`, {m['cores']} cores): ours peaks at "
                  f"{m['peak_bytes'] / MIB:.1f} MiB resident, in {m['wall_s'] * 1e3:.0f} ms.", ""]
    if "wine" in results:
        w = results["wine"]
        lines += [f"**The livery under Wine** ({runs(w['runs'], 'run')} at each core count, alternating with the native "
                  "library on the same cores): the request's own time, measured inside the front end, so Wine's start "
                  f"is not in it; the wall time of the whole process beside it.{server_note(w)}", "",
                  "| archive | cores | native ms | under Wine ms | Wine / native | wall, native ms | wall, under Wine ms |",
                  "|---|---:|---:|---:|---:|---:|---:|"]
        for kind, by_cores in w["shapes"].items():
            for c, r in by_cores.items():
                n, x = r["native"], r["wine"]
                lines.append(f"| {kind} | {c} | {n['extract_s'] * 1e3:.1f} | {x['extract_s'] * 1e3:.1f} | "
                             f"{x['extract_s'] / n['extract_s']:.2f} | {n['wall_s'] * 1e3:.1f} | "
                             f"{x['wall_s'] * 1e3:.1f} |")
        lines.append("")
    if "wine_small" in results:
        w = results["wine_small"]
        t = w["tools"]
        lines += [f"**{w['files']:,} small files under Wine** (the first of `small.zip`'s, as an archive of their own; "
                  f"{runs(w['runs'], 'run')} at each core count, taking turns on the same cores): the seconds of ours' request "
                  "and of `write_floor.exe` writing the same files from memory, with a create and a rename each "
                  f"(Wine's own safe loop) and with a create alone; Wine's start is in none.{server_note(w)}", "",
                  "| cores | ours s | rename loop s | create alone s | ours / rename loop | ours / at the count before |",
                  "|---:|---:|---:|---:|---:|---:|"]
        before = None
        for c in w["cores"]:
            ours = t[OURS][str(c)]["own_s"]
            step = f"{ours / t[OURS][str(before)]['own_s']:.2f}" if before else "-"
            lines.append(f"| {c} | {ours:.2f} | {t['rename'][str(c)]['own_s']:.2f} | {t['direct'][str(c)]['own_s']:.2f} | "
                         f"{ours / t['rename'][str(c)]['own_s']:.2f} | {step} |")
            before = c
        lines.append("")
    if "startup" in results:
        st = results["startup"]
        lines += [f"**The first window under Wine** (the installer started in an aircraft folder whose Aircraft.cfg "
                  f"holds that many sections, {st['repeats']} starts each, the counts taking turns):", "",
                  "| sections | bytes | median ms | min ms | max ms |", "|---:|---:|---:|---:|---:|"]
        if "error" in st:
            lines += [f"| failed: {st['error']} | | | | |"]
        for r in st["counts"]:
            lines.append(f"| {r['sections']:,} | {r['bytes']:,} | {r['median_ms']:.1f} | {r['min_ms']:.1f} | "
                         f"{r['max_ms']:.1f} |")
        lines.append("")
    lines += ["| goal | measured | bound | met |", "|---|---:|---:|---|"]
    for label, value, bound, ok in checks:
        lines.append(f"| {label} | {value:.2f} | {bound:.2f} | {'yes' if ok else 'NO'} |")
    lines += ["", "Versions: " + "; ".join(f"{k}: {v}" for k, v in tool_versions.items()) + "."]
    return "\n".join(lines) + "\n"


if __name__ == "__main__":
    # The report again from a run's results.json: python3 bench/bench_report.py build/bench/results.json
    import json
    import sys
    with open(sys.argv[1]) as f:
        run = json.load(f)
    print(markdown(run["results"], run["machine"], run["versions"], goals(run["results"])), end="")
