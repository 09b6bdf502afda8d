#!/usr/bin/env python3
"""Archives by independent writers for the engine's differential table.

usage: make_archives.py OUTDIR

Writes into OUTDIR:
  data/KIND-SIZE.bin   the files put into every archive
  WRITER.zip           one archive per writer and level (Python's zipfile,
                       7-Zip, Info-ZIP zip, also streamed through a pipe so
                       that its entries carry data descriptors, bsdtar)
  method-NAME.zip      an entry in a method the engine does not read, then
                       a deflated one
  sweep-zeros.zip      Python's zipfile at level 9: zeros of every size from
                       65,537 to 66,050 bytes, one entry each
  packed-WRITER.zip    1,000 small entries (data/packed-*.bin) packed tightly,
                       stored and deflated, in three modification times, by
                       Python's zipfile and by Info-ZIP zip (whose local
                       headers carry longer extra fields than its central ones)
  WRITER.list          Python's listing of each archive: name, method,
                       flags, size, CRC-32, one entry a line in directory order
  stamp                written last: the hash of this script
and takes OUTDIR.lock while it works, since build trees may share OUTDIR.

Every entry that Python's zipfile reads is held against its source before
the archive is listed, so the sources are what Python extracts. A second run
with the same script does nothing.
"""
import concurrent.futures
import fcntl
import hashlib
import os
import random
import shutil
import subprocess
import sys
import time
import zipfile
import zlib

KIB = 1024
MIB = 1024 * KIB
# Both sides of the deflate window, of 64 KiB (the engine's chunk), of
# 512 KiB (its read of stored data), of 1 MiB (its progress step) and of 4 MiB; 65,537 to 66,050 is where an inflate
# loop that stops when its input runs out loses the tail of a stream.
SMALL = [0, 1, 100, 32 * KIB - 1, 32 * KIB, 32 * KIB + 1, 64 * KIB - 1, 64 * KIB, 64 * KIB + 1,
         64 * KIB + 3, 64 * KIB + 4, 64 * KIB + 64, 66050, 128 * KIB, 128 * KIB + 1,
         512 * KIB - 1, 512 * KIB, 512 * KIB + 1, MIB - 1, MIB, MIB + 1]
LARGE = [4 * MIB - 1, 4 * MIB, 4 * MIB + 1]
KINDS = {"zeros": SMALL + LARGE, "text": SMALL + LARGE, "pixel": SMALL, "noise": SMALL}

WORDS = [b"fltsim", b"texture", b"livery", b"Orvex", b"=", b"\r\n", b"visual_damage", b"0.000", b"[", b"]",
         b"title", b"atc_id", b" ", b"model", b"panel", b"sound"]


def make(kind, size):
    rnd = random.Random(f"{kind}-{size}")
    if kind == "zeros":
        return bytes(size)
    if kind == "pixel":
        return (bytes([0x2a, 0x5c, 0x91, 0xff]) * (size // 4 + 1))[:size]
    if kind == "noise":
        return rnd.randbytes(size)
    out = bytearray()
    while len(out) < size:
        out += b"".join(rnd.choices(WORDS, k=4096))
    return bytes(out[:size])


# Small entries of every size up to 4,000 bytes, names of 16 to 38
# characters: the ends of any read window fall in headers, names and data.
PACKED = 1000
# Local times (MS-DOS format keeps even seconds) in runs of five entries: the
# times change, and come back.
PACKED_TIMES = [(2024, 5, 17, 10, 30, 44), (1999, 12, 31, 23, 59, 58), (2010, 7, 1, 0, 0, 0)]


def packed_names():
    return [f"packed-{i:04d}{'-' * (i % 23)}.bin" for i in range(PACKED)]


def make_packed(data):
    rnd = random.Random("packed")
    for i, name in enumerate(packed_names()):
        path = os.path.join(data, name)
        with open(path, "wb") as f:
            f.write(make("text" if i % 2 else "noise", rnd.randrange(4001)))
        when = time.mktime(PACKED_TIMES[(i // 5) % 3] + (0, 0, -1))
        os.utime(path, (when, when))


def packed_python(out, data):
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        for i, name in enumerate(packed_names()):
            z.write(os.path.join(data, name), name, zipfile.ZIP_STORED if i % 4 == 0 else zipfile.ZIP_DEFLATED)


def packed_infozip(out, data):
    run(["zip", "-q", "-6", out] + packed_names(), data)


def names():
    return [f"{kind}-{size}.bin" for kind, sizes in KINDS.items() for size in sizes]


def run(args, cwd, stdout=None):
    subprocess.run(args, cwd=cwd, check=True, stdout=stdout or subprocess.DEVNULL, stderr=subprocess.PIPE)


def python_writer(level):
    def write(out, data):
        with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED, compresslevel=level) as z:
            for name in names():
                z.write(os.path.join(data, name), name)
    return write


def sevenzip_writer(level):
    def write(out, data):
        run(["7zz", "a", "-tzip", "-mm=Deflate", f"-mx={level}", "-bd", out] + names(), data)
    return write


def infozip_writer(level):
    def write(out, data):
        run(["zip", "-q", "-X", f"-{level}", out] + names(), data)
    return write


def infozip_streamed(out, data):
    # Written to a pipe, zip cannot seek back: every entry gets a data descriptor.
    with open(out, "wb") as sink:
        zip_proc = subprocess.Popen(["zip", "-q", "-X", "-6", "-"] + names(), cwd=data, stdout=subprocess.PIPE)
        shutil.copyfileobj(zip_proc.stdout, sink)
        if zip_proc.wait() != 0:
            raise RuntimeError("zip to a pipe failed")


def bsdtar_writer(out, data):
    run(["bsdtar", "--format", "zip", "-cf", out] + names(), data)


WRITERS = {f"python-{n}": python_writer(n) for n in range(10)}
WRITERS.update({f"7zz-mx{n}": sevenzip_writer(n) for n in (1, 5, 9)})
WRITERS.update({f"zip-{n}": infozip_writer(n) for n in range(10)})
WRITERS["zip-streamed"] = infozip_streamed
WRITERS["bsdtar"] = bsdtar_writer
# Writers whose entries must carry data descriptors (bit 3).
DESCRIPTORS = {"zip-streamed", "bsdtar"}

# 7-Zip's methods and encryption that the engine does not read; each archive
# holds the refused entry first and a deflated one behind it.
METHODS = {"deflate64": ["-mm=Deflate64"], "bzip2": ["-mm=BZip2"], "lzma": ["-mm=LZMA"],
           "ppmd": ["-mm=PPMd"], "aes": ["-mm=Deflate", "-mem=AES256", "-psecret"]}
METHOD_IDS = {"deflate64": 9, "bzip2": 12, "lzma": 14, "ppmd": 98, "aes": 99}
REFUSED = "text-65537.bin"
READABLE = "zeros-65537.bin"


def write_method(out, data, name):
    run(["7zz", "a", "-tzip", "-bd"] + METHODS[name] + [out, REFUSED], data)
    run(["7zz", "a", "-tzip", "-bd", "-mm=Deflate", out, READABLE], data)


SWEEP = range(65537, 66051)


def write_sweep(out, data):
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        for size in SWEEP:
            z.writestr(f"zeros-{size}.bin", bytes(size))


def listing(path, data, stem):
    """Python's reading of the archive: each entry it can read is its source."""
    lines = []
    with zipfile.ZipFile(path) as z:
        for info in z.infolist():
            if stem == "sweep-zeros":
                if z.read(info) != bytes(info.file_size):
                    raise RuntimeError(f"{stem}: Python reads {info.filename} otherwise than zeros")
            elif info.compress_type in (zipfile.ZIP_STORED, zipfile.ZIP_DEFLATED) and not info.flag_bits & 1:
                with open(os.path.join(data, info.filename), "rb") as f:
                    if z.read(info) != f.read():
                        raise RuntimeError(f"{stem}: Python reads {info.filename} otherwise than its source")
            if stem in DESCRIPTORS and not info.flag_bits & 8:
                raise RuntimeError(f"{stem}: {info.filename} has no data descriptor")
            lines.append(f"{info.filename}\t{info.compress_type}\t{info.flag_bits}\t{info.file_size}\t{info.CRC:08x}\n")
    return lines


def build(out_dir, stem, writer):
    data = os.path.join(out_dir, "data")
    path = os.path.join(out_dir, stem + ".zip")
    if os.path.exists(path):
        os.remove(path)
    writer(path, data)
    lines = listing(path, data, stem)
    with open(os.path.join(out_dir, stem + ".list"), "w", newline="\n") as f:
        f.writelines(lines)
    return stem


def main():
    out_dir = os.path.abspath(sys.argv[1])
    # Build trees share the folder: one run makes it, the others wait for it.
    os.makedirs(os.path.dirname(out_dir), exist_ok=True)
    with open(out_dir + ".lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        make_all(out_dir)


def make_all(out_dir):
    with open(__file__, "rb") as f:
        stamp = hashlib.sha256(f.read()).hexdigest()
    stamp_path = os.path.join(out_dir, "stamp")
    if os.path.exists(stamp_path) and open(stamp_path).read() == stamp:
        return
    shutil.rmtree(out_dir, ignore_errors=True)
    data = os.path.join(out_dir, "data")
    os.makedirs(data)
    for kind, sizes in KINDS.items():
        for size in sizes:
            with open(os.path.join(data, f"{kind}-{size}.bin"), "wb") as f:
                f.write(make(kind, size))
    jobs = [(stem, writer) for stem, writer in WRITERS.items()]
    jobs += [(f"method-{m}", lambda out, d, m=m: write_method(out, d, m)) for m in METHODS]
    jobs.append(("sweep-zeros", write_sweep))
    make_packed(data)
    jobs += [("packed-python", packed_python), ("packed-zip", packed_infozip)]
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        for done in pool.map(lambda job: build(out_dir, *job), jobs):
            pass
    for m, method_id in METHOD_IDS.items():
        first = open(os.path.join(out_dir, f"method-{m}.list")).readline().split("\t")
        if first[0] != REFUSED or int(first[1]) != method_id:
            raise RuntimeError(f"method-{m}.zip: its first entry is not {REFUSED} in method {method_id}")
    with open(stamp_path, "w") as f:
        f.write(stamp)


if __name__ == "__main__":
    main()
