#!/usr/bin/env python3
"""Unzip benchmark: extracts one generated archive through the cUnzip
component (the way tool deployment does) and with Info-ZIP's `unzip -q -o`,
side by side, RUNS times each, alternating, into fresh folders.

Prints a Markdown table: the median wall time of each side, the median of the
per-run time ratios (ours / Info-ZIP), and the peak resident size of our run
against the same program's idle size (started, library loaded, nothing
extracted).

usage: run-bench.py BUILD_DIR    (a configured build with vbuzip10 and
                                  quarvel_core built)"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

RUNS = 5
HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.abspath(os.path.join(HERE, "..", ".."))


def build_program(build, folder):
    """The benchmark program, beside a copy of the library, as installed."""
    qt = subprocess.run(["pkg-config", "--cflags", "--libs", "Qt6Core"], check=True, capture_output=True,
                        text=True).stdout.split()
    program = os.path.join(folder, "unzipbench")
    subprocess.run(["g++", "-std=c++20", "-O2", "-fPIC", "-DQT_NO_KEYWORDS",
                    "-I", os.path.join(SOURCE, "src"), "-I", os.path.join(SOURCE, "unziplib", "include"),
                    os.path.join(HERE, "unzipbench.cpp"), os.path.join(build, "src", "libquarvel_core.a"),
                    *qt, "-o", program], check=True)
    shutil.copy(os.path.join(build, "bin", "libvbuzip10.so"), folder)
    return program


def measure(command):
    """Wall seconds and peak resident kilobytes of one run. The peak comes
    from /usr/bin/time: a child forked from this interpreter would inherit
    the interpreter's own peak across exec."""
    with tempfile.NamedTemporaryFile("r") as report:
        start = time.perf_counter()
        subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report.name, *command], check=True)
        elapsed = time.perf_counter() - start
        return elapsed, int(report.read().split()[-1])


def same_tree(left, right):
    result = subprocess.run(["diff", "-r", left, right], capture_output=True)
    return result.returncode == 0


def main():
    build = os.path.abspath(sys.argv[1])
    work = tempfile.mkdtemp(prefix="unzipbench-")
    try:
        program = build_program(build, work)
        archive = os.path.join(work, "bench.zip")
        subprocess.run([sys.executable, os.path.join(HERE, "make-archive.py"), archive], check=True)
        ours_out = os.path.join(work, "ours")
        theirs_out = os.path.join(work, "theirs")
        ours = [program, archive, ours_out]
        theirs = ["unzip", "-q", "-o", archive, "-d", theirs_out]

        times_ours, times_theirs, ratios, peaks = [], [], [], []
        for run in range(RUNS + 1):  # the first run of each side only warms the caches
            for folder in (ours_out, theirs_out):
                shutil.rmtree(folder, ignore_errors=True)
            ours_time, ours_peak = measure(ours)
            theirs_time, _ = measure(theirs)
            if run == 0:
                if not same_tree(ours_out, theirs_out):
                    sys.exit("the two extractions differ")
                continue
            times_ours.append(ours_time)
            times_theirs.append(theirs_time)
            ratios.append(ours_time / theirs_time)
            peaks.append(ours_peak)
        idle = statistics.median(measure([program, "--idle"])[1] for _ in range(RUNS))

        size_mb = os.path.getsize(archive) / 1e6
        print(f"| archive | {size_mb:.1f} MB packed, 750 entries |")
        print("|---|---|")
        print(f"| cUnzip median | {statistics.median(times_ours):.3f} s |")
        print(f"| unzip -q -o median | {statistics.median(times_theirs):.3f} s |")
        print(f"| median ratio (cUnzip / unzip) | {statistics.median(ratios):.2f} |")
        print(f"| ratios per run | {', '.join(f'{r:.2f}' for r in ratios)} |")
        print(f"| idle peak resident | {idle} KB |")
        print(f"| extraction peak resident (highest of {RUNS}) | {max(peaks)} KB |")
        print(f"| peak above idle | {(max(peaks) - idle) / 1024:.2f} MB |")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
