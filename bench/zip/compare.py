#!/usr/bin/env python3
"""Compares, in one run on the same capture-like folder, the archive code with Info-ZIP and a plain copy.

    bench/zip/compare.py [path/to/bench_zip]      (default: build/release/bench/zip/bench_zip)

Prints the medians (milliseconds) and the ratios the archive code is held to:
zipItem (stored) vs `zip -0 -r -q`, vs reading, checksumming and writing each file once and vs a copy of
the folder, extraction vs `unzip -q`,
CRC-32 vs zlib's crc32 called directly.
"""
import json
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

RUNS = 9
root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
bench = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build/release/bench/zip/bench_zip")
if not os.path.exists(bench):
    sys.exit(f"{bench} not found: build it with scripts/build release bench_zip")

work = tempfile.mkdtemp(prefix="ovrix-zip-compare-")
try:
    folder = os.path.join(work, "recording")
    os.makedirs(folder)
    rng = random.Random(42)
    # JPEG frames do not compress: random bytes stand in for them.
    with open(os.path.join(folder, "camera.json"), "wb") as f:
        f.write(rng.randbytes(2000))
    for i in range(300):
        with open(os.path.join(folder, "frame_%06d.jpeg" % i), "wb") as f:
            f.write(rng.randbytes(190000 + rng.randrange(20000)))
    with open(os.path.join(folder, "pose_metadata.json"), "wb") as f:
        f.write(rng.randbytes(300000))

    # The folder is the same for every frame count the benchmark names: one of them is enough.
    result = subprocess.run(
        [bench, f"--benchmark_repetitions={RUNS}", "--benchmark_filter=-/(180|1000)/", "--benchmark_report_aggregates_only=true",
         "--benchmark_format=json"],
        env=dict(os.environ, ZIP_BENCH_DATA=folder), check=True, capture_output=True, text=True)
    ours = {}
    for b in json.loads(result.stdout)["benchmarks"]:
        if b.get("aggregate_name") == "median":
            name = b["run_name"].split("/")[0]
            scale = {"ms": 1.0, "us": 1e-3, "ns": 1e-6}[b["time_unit"]]
            ours[name] = b["real_time"] * scale

    def median_ms(prepare, command, cwd):
        times = []
        for _ in range(RUNS):
            prepare()
            start = time.perf_counter()
            subprocess.run(command, cwd=cwd, check=True)
            times.append((time.perf_counter() - start) * 1000)
        return statistics.median(times)

    archive = os.path.join(work, "infozip.zip")
    def no_archive():
        if os.path.exists(archive):
            os.remove(archive)
    zip0 = median_ms(no_archive, ["zip", "-0", "-r", "-q", archive, "recording"], work)
    out = os.path.join(work, "unzipped")
    def no_out():
        shutil.rmtree(out, ignore_errors=True)
    unzip = median_ms(no_out, ["unzip", "-q", archive, "-d", out], work)
    copy = os.path.join(work, "copy")
    def no_copy():
        shutil.rmtree(copy, ignore_errors=True)
    cp = median_ms(no_copy, ["cp", "-r", folder, copy], work)

    size = sum(os.path.getsize(os.path.join(folder, n)) for n in os.listdir(folder))
    print(f"data: {len(os.listdir(folder))} files, {size / 1e6:.1f} MB; medians of {RUNS} runs, milliseconds")
    rows = [
        ("zipItem, stored", ours["BM_ZipItemStored"]),
        ("zip -0 -r -q", zip0),
        ("read, CRC-32 and write each file once", ours["BM_ReadCRCWriteFloor"]),
        ("copy of the folder (std::filesystem)", ours["BM_CopyFolder"]),
        ("cp -r", cp),
        ("unzipItem", ours["BM_UnzipItem"]),
        ("unzip -q", unzip),
        ("CRC-32, 64 MiB in 16 KiB chunks", ours["BM_CRC32"]),
        ("zlib crc32 directly", ours["BM_ZlibCRC32"]),
        ("opening a 16 MiB file with no end record", ours["BM_OpenArchiveEndSearch"]),
    ]
    for name, value in rows:
        print(f"  {name:45s} {value:9.2f}")
    print("ratios:")
    print(f"  zipItem / zip -0            {ours['BM_ZipItemStored'] / zip0:6.2f}   (goal < 1)")
    print(f"  zipItem / read+CRC+write    {ours['BM_ZipItemStored'] / ours['BM_ReadCRCWriteFloor']:6.2f}   (goal <= 1.2)")
    print(f"  zipItem / copy              {ours['BM_ZipItemStored'] / ours['BM_CopyFolder']:6.2f}   (goal <= 1.5)")
    print(f"  zipItem / cp -r             {ours['BM_ZipItemStored'] / cp:6.2f}")
    print(f"  unzipItem / unzip -q        {ours['BM_UnzipItem'] / unzip:6.2f}   (goal < 1)")
    print(f"  CRC-32 / zlib crc32         {ours['BM_CRC32'] / ours['BM_ZlibCRC32']:6.2f}   (floor 1)")
finally:
    shutil.rmtree(work, ignore_errors=True)
