#!/usr/bin/env python3
"""Self-check of bench_report.py on hand-made results, no timing: the goals
of a partial run (some shapes missing) and the report built from them.

    python3 bench/bench_report_check.py"""
import bench_report


def timed(**figures):
    return {"wall_s": 1.0, "cpu_s": 1.0, "switches": 10, "peak_bytes": 8 << 20, **figures}


def floor(read, decode, libdeflate, parallel, write):
    return timed(read_s=read, decode_s=decode, libdeflate_s=libdeflate, decode_parallel_s=parallel, write_s=write)


# The small shape alone, at 1 and 4 cores; the livery under Wine at both;
# the small files under Wine at 1, 2 and 4.
RESULTS = {
    "shapes": {
        "small": {
            "title": "20,000 small files", "archive_bytes": 42_700_000, "files": 20_000, "output_bytes": 90_000_000,
            "runs": 3, "cores": [1, 4],
            "tools": {
                "ours": {"1": timed(wall_s=1.5), "4": timed(wall_s=1.0)},
                "miniunzip": {"1": timed(wall_s=1.2), "4": timed(wall_s=1.3)},
                "7zz": {"1": timed(wall_s=2.0), "4": timed(wall_s=1.1)},
                "floor": {"1": floor(0.1, 0.5, 0.2, 0.0, 1.0), "4": floor(0.1, 0.5, 0.2, 0.1, 1.0)},
            },
            "pair_runs": 6, "nameless_floor": floor(0.1, 0.5, 0.2, 0.0, 1.1),
        },
    },
    "wine": {
        "cores": [1, 4], "runs": 3, "wineserver_cores": [0, 1, 2, 3, 4, 5],
        "shapes": {
            "deflated": {"1": {"native": timed(extract_s=0.100), "wine": timed(extract_s=0.140)},
                         "4": {"native": timed(extract_s=0.040), "wine": timed(extract_s=0.064)}},
            "stored": {"1": {"native": timed(extract_s=0.030), "wine": timed(extract_s=0.045)},
                       "4": {"native": timed(extract_s=0.020), "wine": timed(extract_s=0.020)}},
        },
    },
    "wine_small": {
        "files": 2000, "cores": [1, 2, 4], "runs": 3,
        "tools": {
            "ours": {"1": timed(own_s=2.0), "2": timed(own_s=2.08), "4": timed(own_s=2.6)},
            "rename": {"1": timed(own_s=2.5), "2": timed(own_s=2.0), "4": timed(own_s=2.5)},
            "direct": {"1": timed(own_s=1.5), "2": timed(own_s=1.5), "4": timed(own_s=1.5)},
        },
    },
}

# label, value, met: written out from the figures above.
EXPECTED = [
    ("20,000 small files, 1 core: best peer (miniunzip) / ours", 0.8, False),
    ("20,000 small files, 4 cores: best peer (7zz) / ours", 1.1, True),
    ("20,000 small files, 1 core: ours / the direct-create floor", 1.5 / 1.3, True),
    ("livery, deflated, 1 core: the request under Wine / natively", 1.4, True),
    ("livery, deflated, 4 cores: the request under Wine / natively", 1.6, False),
    ("livery, stored, 1 core: the request under Wine / natively", 1.5, True),
    ("livery, stored, 4 cores: the request under Wine / natively", 1.0, True),
    ("2,000 small files under Wine, 1 core: ours / Wine's create-and-rename loop", 0.8, True),
    ("2,000 small files under Wine, 2 cores: ours / Wine's create-and-rename loop", 1.04, True),
    ("2,000 small files under Wine: ours at 2 cores / at 1 core", 1.04, True),
    ("2,000 small files under Wine, 4 cores: ours / Wine's create-and-rename loop", 1.04, True),
    ("2,000 small files under Wine: ours at 4 cores / at 2 cores", 1.25, False),
]

INFO = {"nproc": 15, "cpu": "test", "kernel": "test", "load": "1.0", "load_before": "1.0", "minutes": 1.0,
        "parts": [{"part": "20,000 small files", "minutes": 0.5}], "cores_used": [0, 1, 2, 3, 4, 5]}


def main():
    checks = bench_report.goals(RESULTS)
    got = [(label, round(value, 6), met) for label, value, _, met in checks]
    want = [(label, round(value, 6), met) for label, value, met in EXPECTED]
    assert got == want, "\n".join(f"{g}\n  != {w}" for g, w in zip(got, want) if g != w) or f"{got} != {want}"
    report = bench_report.markdown(RESULTS, INFO, {"zlib": "1"}, checks)
    for line in ("| deflated | 4 | 40.0 | 64.0 | 1.60 | 1000.0 | 1000.0 |",
                 "| 4 | 2.60 | 2.50 | 1.50 | 1.04 | 1.25 |",
                 "Wine's server ran on cores 0-5.", "the run held to cores 0-5;",
                 "6 runs in the pairs on one core): 1400.0 ms, its write 1100.0 ms, 1.10 × the plain write; "
                 "ours / the nameless floor 1.07."):
        assert line in report, f"missing from the report: {line}"
    # A run of nothing but the first window, and one of nothing at all.
    startup = {"startup": {"repeats": 5, "counts": [{"sections": 10, "bytes": 1, "median_ms": 400.0, "min_ms": 1,
                                                     "max_ms": 1}, {"sections": 3000, "bytes": 1, "median_ms": 650.0,
                                                                    "min_ms": 1, "max_ms": 1}]}}
    assert [(label, value, met) for label, value, _, met in bench_report.goals(startup)] == [
        ("the first window under Wine: what 3,000 sections add to 10, ms", 250.0, True)]
    failed = {"startup": {"repeats": 5, "counts": [], "error": "startup_bench: no window"}}
    assert [(label, met) for label, _, _, met in bench_report.goals(failed)] == [
        ("the first window under Wine: no figures, bench/run-startup failed", False)]
    assert "| failed: startup_bench: no window |" in bench_report.markdown(failed, INFO, {}, [])
    for partial in (startup, {"shapes": {}}, {}):
        bench_report.markdown(partial, INFO, {}, bench_report.goals(partial))
    print("bench_report: ok")


if __name__ == "__main__":
    main()
