#!/usr/bin/env python3
"""Page fitting benchmark: DjVuConvert with /trim /fit=1072x1448 against
DjVuConvert as it is by default, on the 50-page book of
bench/toolchain/make-book.sh.

Usage: run-bench.py --toolset BUILD/toolset [--rounds 7] [--work DIR]
(the book is made once in the work folder, by default
$TMPDIR/quarvel-toolchain-bench, shared with the tool-chain benchmark)

Both runs of a round use the same program on the same book, one after the
other, and the order alternates from round to round, so both see the same
machine load. The ratio of each round is taken and the median of those
ratios reported, next to the median wall and processor times. After every
run the TIFF is checked to hold 50 pages and, for the fitted run, every page
to fit 1072x1448. Prints a Markdown table.
"""
import argparse
import os
import resource
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
MAKE_BOOK = os.path.join(HERE, "..", "toolchain", "make-book.sh")
PAGES = 50
OPTIONS = ["/trim", "/fit=1072x1448"]
SCREEN = (1072, 1448)


def run(command):
    """Runs one command; returns its wall time and the processor time
    (user + system) it and its threads spent."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.monotonic()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wall = time.monotonic() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return wall, cpu


def page_sizes(tiff):
    out = subprocess.run(["tiffinfo", tiff], check=True, capture_output=True, text=True).stdout
    sizes = []
    for line in out.splitlines():
        line = line.strip()
        if line.startswith("Image Width:"):
            parts = line.split()
            sizes.append((int(parts[2]), int(parts[5])))
    return sizes


def check(tiff, fitted):
    sizes = page_sizes(tiff)
    if len(sizes) != PAGES:
        raise SystemExit(f"{tiff} holds {len(sizes)} pages, not {PAGES}")
    if fitted and any(w > SCREEN[0] or h > SCREEN[1] for w, h in sizes):
        raise SystemExit(f"{tiff} has pages larger than {SCREEN}")
    return sizes


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--toolset", required=True)
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--work", default=os.path.join(tempfile.gettempdir(), "quarvel-toolchain-bench"))
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)
    book = os.path.join(args.work, "book.djvu")
    if not os.path.exists(book):
        print("making the book ...", file=sys.stderr)
        subprocess.run(["sh", MAKE_BOOK, book], check=True)
    program = os.path.join(args.toolset, "DjVuConvert.exe")
    plain_tif = os.path.join(args.work, "plain.tif")
    fitted_tif = os.path.join(args.work, "fitted.tif")
    plain_cmd = [program, book, "/silent", "/convert=" + plain_tif]
    fitted_cmd = [program, book, "/silent", "/convert=" + fitted_tif] + OPTIONS

    # One unmeasured run of each: the book and the program in the page cache.
    run(plain_cmd)
    run(fitted_cmd)
    rows = []
    for round_ in range(args.rounds):
        for path in (plain_tif, fitted_tif):
            if os.path.exists(path):
                os.remove(path)
        if round_ % 2 == 0:
            plain = run(plain_cmd)
            fitted = run(fitted_cmd)
        else:
            fitted = run(fitted_cmd)
            plain = run(plain_cmd)
        check(plain_tif, False)
        sizes = check(fitted_tif, True)
        rows.append((plain, fitted))
        print(f"round {round_ + 1}: default {plain[0]:.2f} s ({plain[1]:.2f} s cpu), "
              f"trimmed and fitted {fitted[0]:.2f} s ({fitted[1]:.2f} s cpu), "
              f"ratio {fitted[0] / plain[0]:.3f}", file=sys.stderr)

    ratios = [f[0] / p[0] for p, f in rows]
    cpu_ratios = [f[1] / p[1] for p, f in rows]
    median = statistics.median
    print("| comparison | rounds | default median s | /trim /fit median s | median ratio (wall) "
          "| min - max | median ratio (cpu) | goal |")
    print("|---|---|---|---|---|---|---|---|")
    goal = "met" if median(ratios) <= 1.10 else "NOT met"
    print(f"| DjVuConvert /trim /fit=1072x1448 vs default | {len(rows)} | {median(p[0] for p, _ in rows):.2f} "
          f"| {median(f[0] for _, f in rows):.2f} | {median(ratios):.3f} | {min(ratios):.3f} - {max(ratios):.3f} "
          f"| {median(cpu_ratios):.3f} | <= 1.10 {goal} |")
    trimmed = sorted(set(sizes))
    print()
    print(f"fitted page sizes: {len(trimmed)} distinct, widths {min(w for w, _ in sizes)}-{max(w for w, _ in sizes)}, "
          f"heights {min(h for _, h in sizes)}-{max(h for _, h in sizes)}")
    print(f"load average after the run: {os.getloadavg()[0]:.1f}")


if __name__ == "__main__":
    main()
