#!/usr/bin/env python3
"""Add All scan against find(1) on a generated tree, side by side in one run.

usage: run.py SCANBENCH [ROOT]

SCANBENCH is the scanbench program of a Release build. ROOT, when given,
is used (and built when missing) instead of a temporary tree. Both programs
run once to warm the caches and must agree on the number of DjVu files; then
they take turns, five runs each. Prints the medians, their ratio and the peak
resident memory of each side as measured by /usr/bin/time."""
import os
import statistics
import subprocess
import sys
import tempfile
import time

RUNS = 5
HERE = os.path.dirname(os.path.abspath(__file__))


def timed(command):
    """Wall time and processor time (user and system) in seconds, peak
    resident memory in KB as /usr/bin/time reports it, and standard output."""
    with tempfile.NamedTemporaryFile("r") as report:
        start = time.perf_counter()
        process = subprocess.Popen(["/usr/bin/time", "-o", report.name, "-f", "%M"] + command,
                                   stdout=subprocess.PIPE, text=True)
        output = process.stdout.read()
        _, status, usage = os.wait4(process.pid, 0)
        elapsed = time.perf_counter() - start
        process.returncode = os.waitstatus_to_exitcode(status)
        if process.returncode != 0:
            sys.exit(f"{command[0]} failed with {process.returncode}")
        peak = int(report.read().split()[-1])
    return elapsed, usage.ru_utime + usage.ru_stime, peak, output


def main():
    scanbench = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as scratch:
        root = sys.argv[2] if len(sys.argv) > 2 else os.path.join(scratch, "tree")
        if not os.path.isdir(root):
            subprocess.run([sys.executable, os.path.join(HERE, "make-tree.py"), root], check=True)
        ours = [scanbench, root]
        find = ["find", root, "-type", "f", "(", "-iname", "*.djvu", "-o", "-iname", "*.djv", ")"]

        found_ours = int(timed(ours)[3])
        found_find = len(timed(find)[3].splitlines())
        if found_ours != found_find:
            sys.exit(f"the scan found {found_ours} files, find found {found_find}")

        wall = {"scan": [], "find": []}
        cpu = {"scan": [], "find": []}
        peaks = {"scan": [], "find": []}
        for _ in range(RUNS):
            for name, command in (("scan", ours), ("find", find)):
                elapsed, processor, peak, _ = timed(command)
                wall[name].append(elapsed)
                cpu[name].append(processor)
                peaks[name].append(peak)

    def ms(values):
        return " ".join(f"{value * 1000:.0f}" for value in values)

    print(f"DjVu files found: {found_ours}")
    for name in ("scan", "find"):
        print(f"{name}: wall median {statistics.median(wall[name]) * 1000:.0f} ms ({ms(wall[name])}), "
              f"processor median {statistics.median(cpu[name]) * 1000:.0f} ms ({ms(cpu[name])}), "
              f"peak memory {max(peaks[name]) / 1024:.1f} MB")
    for label, values in (("wall", wall), ("processor", cpu)):
        ratio = statistics.median(values["scan"]) / statistics.median(values["find"])
        print(f"ratio scan/find, {label} time: {ratio:.2f}")


if __name__ == "__main__":
    main()
