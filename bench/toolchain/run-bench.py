#!/usr/bin/env python3
"""Tool-chain benchmark: our DjVuConvert -> tiff2pdf -> launcher against the
stock chain ddjvu -format=tiff -> tiff2pdf -> ebook-convert, on the 50-page
book of make-book.sh.

Usage: run-bench.py --toolset BUILD/toolset [--runs 5] [--work DIR]
(the book is made once in the work folder, by default
$TMPDIR/quarvel-toolchain-bench, and reused)

(a) DjVuConvert against ddjvu -format=tiff, (b) the whole chains. Runs of the
two sides alternate, so both see the same machine load; the ratio of each
pair is taken and the median of those ratios reported, next to the median
times. Every MOBI is checked to hold one page picture per page, and both
chains' pictures to have the same sizes. Prints a Markdown table.
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import mobipages  # noqa: E402

PAGES = 50


def timed(commands, env=None):
    start = time.monotonic()
    for command in commands:
        subprocess.run(command, check=True, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.monotonic() - start


def remove(*paths):
    for path in paths:
        if os.path.exists(path):
            os.remove(path)


def page_pictures(mobi):
    with open(mobi, "rb") as f:
        images = mobipages.read_images(f.read())
    if images is None:
        raise SystemExit(f"{mobi} is not a MOBI book")
    return sorted(size for _, size, _ in images if size and min(size) >= 200)


def bench_converters(toolset, book, work, runs):
    ours, stock = [], []
    for _ in range(runs):
        tif_ours, tif_stock = os.path.join(work, "ours.tif"), os.path.join(work, "stock.tif")
        remove(tif_ours, tif_stock)
        ours.append(timed([[os.path.join(toolset, "DjVuConvert.exe"), book, "/silent", "/convert=" + tif_ours]]))
        stock.append(timed([["ddjvu", "-format=tiff", book, tif_stock]]))
    return ours, stock


def bench_chains(toolset, book, work, runs):
    env = dict(os.environ)
    if not env.get("DISPLAY"):
        env["QT_QPA_PLATFORM"] = "offscreen"
    ours, stock = [], []
    for _ in range(runs):
        files = {name: os.path.join(work, name) for name in
                 ("ours.tif", "ours.pdf", "ours.mobi", "stock.tif", "stock.pdf", "stock.mobi")}
        remove(*files.values())
        ours.append(timed([
            [os.path.join(toolset, "DjVuConvert.exe"), book, "/silent", "/convert=" + files["ours.tif"]],
            ["tiff2pdf", files["ours.tif"], "-o", files["ours.pdf"]],
            [os.path.join(toolset, "calibre", "ebook-convert.exe"), files["ours.pdf"], files["ours.mobi"]],
        ]))
        stock.append(timed([
            ["ddjvu", "-format=tiff", book, files["stock.tif"]],
            ["tiff2pdf", files["stock.tif"], "-o", files["stock.pdf"]],
            ["ebook-convert", files["stock.pdf"], files["stock.mobi"]],
        ], env))
        ours_pages, stock_pages = page_pictures(files["ours.mobi"]), page_pictures(files["stock.mobi"])
        if len(ours_pages) != PAGES or len(stock_pages) != PAGES:
            raise SystemExit(f"pages missing: ours {len(ours_pages)}, stock {len(stock_pages)} of {PAGES}")
        if ours_pages != stock_pages:
            raise SystemExit("page picture sizes differ between the chains")
    return ours, stock, stock_pages


def row(name, ours, stock, goal):
    ratios = [o / s for o, s in zip(ours, stock)]
    median = statistics.median(ratios)
    verdict = "met" if median <= goal else "MISSED"
    return (f"| {name} | {len(ours)} | {statistics.median(ours):.2f} | {statistics.median(stock):.2f} "
            f"| {median:.3f} | <= {goal} {verdict} |")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--toolset", required=True)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--work", default=None)
    args = parser.parse_args()
    toolset = os.path.abspath(args.toolset)
    work = os.path.abspath(args.work or os.path.join(tempfile.gettempdir(), "quarvel-toolchain-bench"))
    os.makedirs(work, exist_ok=True)
    book = os.path.join(work, "book.djvu")
    if not os.path.exists(book):
        subprocess.run([os.path.join(HERE, "make-book.sh"), book], check=True)

    converter = bench_converters(toolset, book, work, args.runs)
    ours, stock, sizes = bench_chains(toolset, book, work, args.runs)
    print("| comparison | runs | ours median s | stock median s | median ratio | goal |")
    print("|---|---|---|---|---|---|")
    print(row("DjVuConvert vs ddjvu -format=tiff", *converter, 0.55))
    print(row("whole chain to MOBI", ours, stock, 0.5))
    print()
    print(f"every MOBI held {PAGES} page pictures; sizes in both chains: "
          + ", ".join(f"{n} x {w}x{h}" for (w, h), n in
                      sorted({s: sizes.count(s) for s in sizes}.items())))
    print("ours per run:", " ".join(f"{t:.2f}" for t in ours))
    print("stock per run:", " ".join(f"{t:.2f}" for t in stock))


if __name__ == "__main__":
    main()
