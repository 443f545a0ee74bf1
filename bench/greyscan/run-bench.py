#!/usr/bin/env python3
"""Grey scan benchmark: how white the paper of grey scans comes out, how
legible the print stays, how large a page is, and what it costs, for two
DjVuConvert builds side by side.

Usage: run-bench.py --before OLD/DjVuConvert.exe --after NEW/DjVuConvert.exe
                    [--rounds 3] [--work DIR] [--side-by-side docs/PICTURE.png]

The pages are drawn by make-scans.py (through calibre's Python, which
carries PIL) and encoded as grey IW44 pages by c44 at 300 dpi: scans.djvu
holds the six, long.djvu the six five times over for the run time. Each
build converts scans.djvu with /fit=1072x1448 and its picture folder
(/pictures=), and measure.py reads the pictures: the share of the paper's
pixels that are white, and the PNG's size. tesseract (eng) reads every text
page's picture and the source page rendered by ddjvu at full resolution;
agreement = 1 - edit distance / length of the source's text. Both builds
also trim (/trim) scans.djvu, and the size of each trimmed page is shown.
Every round then converts long.djvu with each build (/fit=1072x1448 /trim
and its picture folder), in an order that alternates, and the median wall
and processor times are compared.
"""
import argparse
import importlib.util
import json
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
FIT = "/fit=1072x1448"
COPIES = 5
# The page drawn with a picture, and the one drawn nearly blank.
PICTURE_PAGE = 4
BLANK_PAGE = 6

# The edit distance and the installation of tesseract are the page size
# benchmark's.
_spec = importlib.util.spec_from_file_location("pagesize", os.path.join(HERE, "..", "pagesize", "run-bench.py"))
pagesize = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(pagesize)


def make_documents(work):
    scans = os.path.join(work, "scans")
    subprocess.run(["calibre-debug", os.path.join(HERE, "make-scans.py"), "--", scans], check=True,
                   stdout=subprocess.DEVNULL)
    parts = []
    number = 1
    while os.path.exists(os.path.join(scans, f"scan-{number}.pgm")):
        part = os.path.join(scans, f"scan-{number}.djvu")
        subprocess.run(["c44", "-dpi", "300", os.path.join(scans, f"scan-{number}.pgm"), part], check=True,
                       stdout=subprocess.DEVNULL)
        parts.append(part)
        number += 1
    book = os.path.join(work, "scans.djvu")
    subprocess.run(["djvm", "-c", book] + parts, check=True)
    copies = []
    for n in range(COPIES):
        for part in parts:
            copy = os.path.join(scans, f"copy{n}-{os.path.basename(part)}")
            shutil.copyfile(part, copy)
            copies.append(copy)
    long_book = os.path.join(work, "long.djvu")
    subprocess.run(["djvm", "-c", long_book] + copies, check=True)
    return scans, book, long_book


def ocr(image):
    out = subprocess.run(["tesseract", image, "-", "-l", "eng"], capture_output=True, text=True,
                         env=dict(os.environ, OMP_THREAD_LIMIT="1")).stdout
    return " ".join(out.split())


def convert(program, source, options, work):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.monotonic()
    subprocess.run([program, source, "/silent", "/convert=" + os.path.join(work, "out.tif")] + options, check=True,
                   stdout=subprocess.DEVNULL)
    wall = time.monotonic() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return wall, (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def picture_sizes(folder):
    sizes = []
    number = 1
    while os.path.exists(os.path.join(folder, f"{number}.png")):
        described = subprocess.run(["file", "-b", os.path.join(folder, f"{number}.png")], capture_output=True,
                                   text=True).stdout.split(",")
        sizes.append(described[1].strip() + ", " + described[2].split()[0])
        number += 1
    return sizes


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--before", required=True)
    parser.add_argument("--after", required=True)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--work")
    parser.add_argument("--side-by-side")
    args = parser.parse_args()
    pagesize.ensure_tesseract()
    work = args.work or tempfile.mkdtemp(prefix="quarvel-greyscan-")
    os.makedirs(work, exist_ok=True)
    scans, book, long_book = make_documents(work)
    pages = len([name for name in os.listdir(scans) if name.startswith("paper-")])
    sources = {}
    for page in range(1, pages + 1):
        if page != BLANK_PAGE:
            image = os.path.join(work, f"source-{page}.pgm")
            subprocess.run(["ddjvu", "-format=pgm", f"-page={page}", book, image], check=True)
            sources[page] = ocr(image)
    programs = {"before": os.path.abspath(args.before), "after": os.path.abspath(args.after)}
    results = {}
    for name, program in programs.items():
        pictures = os.path.join(work, f"pictures-{name}")
        shutil.rmtree(pictures, ignore_errors=True)
        convert(program, book, [FIT, "/pictures=" + pictures], work)
        measure = [os.path.join(HERE, "measure.py"), "--", scans, pictures]
        if name == "after" and args.side_by_side:
            measure += [os.path.abspath(args.side_by_side), os.path.join(work, "pictures-before"), str(PICTURE_PAGE)]
        lines = subprocess.run(["calibre-debug"] + measure, check=True, capture_output=True, text=True).stdout
        pages_measured = [json.loads(line) for line in lines.splitlines() if line.startswith("{")]
        for entry in pages_measured:
            if entry["page"] in sources:
                text = ocr(os.path.join(pictures, f"{entry['page']}.png"))
                source = sources[entry["page"]]
                entry["ocr"] = 1 - pagesize.edit_distance(source, text) / max(1, len(source))
        trimmed = os.path.join(work, f"trimmed-{name}")
        shutil.rmtree(trimmed, ignore_errors=True)
        convert(program, book, [FIT, "/trim", "/pictures=" + trimmed], work)
        results[name] = {"pages": pages_measured, "untrimmed": picture_sizes(pictures),
                         "trimmed": picture_sizes(trimmed)}
    times = {name: [] for name in programs}
    cpu = {name: [] for name in programs}
    for round_number in range(args.rounds):
        order = list(programs) if round_number % 2 == 0 else list(reversed(programs))
        for name in order:
            wall, processor = convert(programs[name], long_book,
                                      [FIT, "/trim", "/pictures=" + os.path.join(work, "timed")], work)
            shutil.rmtree(os.path.join(work, "timed"), ignore_errors=True)
            times[name].append(wall)
            cpu[name].append(processor)

    print("| page | build | paper pixels white | OCR agreement | KB | picture | trimmed picture |")
    print("|---|---|---|---|---|---|---|")
    for page in range(1, pages + 1):
        for name in programs:
            entry = results[name]["pages"][page - 1]
            agreement = f"{entry['ocr']:.3f}" if "ocr" in entry else ""
            print(f"| {page} | {name} | {entry['white']:.3f} | {agreement} | {entry['bytes'] / 1024:.1f} | "
                  f"{results[name]['untrimmed'][page - 1]} | {results[name]['trimmed'][page - 1]} |")
    print()
    print("| build | paper white (median / lowest) | OCR (median / lowest) | KB a text page (median) "
          "| KB, the page with a picture | wall s (median) | processor s (median) |")
    print("|---|---|---|---|---|---|---|")
    for name in programs:
        entries = results[name]["pages"]
        white = [e["white"] for e in entries]
        scores = [e["ocr"] for e in entries if "ocr" in e]
        text_kb = [e["bytes"] / 1024 for e in entries if e["page"] not in (PICTURE_PAGE, BLANK_PAGE)]
        print(f"| {name} | {statistics.median(white):.3f} / {min(white):.3f} | "
              f"{statistics.median(scores):.3f} / {min(scores):.3f} | {statistics.median(text_kb):.1f} | "
              f"{entries[PICTURE_PAGE - 1]['bytes'] / 1024:.1f} | {statistics.median(times[name]):.2f} | "
              f"{statistics.median(cpu[name]):.2f} |")
    print()
    ratio = statistics.median(a / b for a, b in zip(times["after"], times["before"]))
    cpu_ratio = statistics.median(a / b for a, b in zip(cpu["after"], cpu["before"]))
    print(f"run time after / before on {pages * COPIES} pages, {args.rounds} rounds: wall {ratio:.3f}, "
          f"processor {cpu_ratio:.3f}")
    if not args.work:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
