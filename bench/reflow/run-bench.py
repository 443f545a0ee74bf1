#!/usr/bin/env python3
"""Reflow benchmark: DjVuConvert's /reflow= against k2pdfopt on the same
scan-like book pages, both for a 6-inch screen of 1072 x 1448.

    bench/reflow/run-bench.py --converter build/toolset/DjVuConvert.exe [--work DIR]

Draws the pages with make-pages.py (calibre's Python) unless DIR has them,
encodes them with cjb2 and djvm, installs k2pdfopt (Debian package) when it
is missing, and runs, one after the other:
- DjVuConvert fitted (/fit=1072x1448), the page as Quarvel shows it today;
- DjVuConvert reflowed (/reflow=1.6, the window's "Larger");
- k2pdfopt with its defaults for that screen, given a PDF of the same pages
  (its DjVu input does not finish).
Every page is read by tesseract's hOCR. Measured: the x-height on screen
(the median over lines of x_size less ascenders and descenders), the share
of full lines (at least 85 % of the page's text width), words in order (the
words of the source's text found in the same order in what tesseract reads
off the pages, hyphens at line ends joined), processor time a source page
(user + system: the machine is shared) and KB a book page.
"""
import argparse
import difflib
import os
import re
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SCREEN = (1072, 1448)


def run(arguments, **options):
    return subprocess.run(arguments, check=True, **options)


def timed(arguments):
    """Runs the command; returns (wall seconds, processor seconds)."""
    start = time.monotonic()
    before = os.times()
    run(arguments, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    after = os.times()
    cpu = (after.children_user - before.children_user) + (after.children_system - before.children_system)
    return time.monotonic() - start, cpu


def make_pages(work):
    if not os.path.exists(os.path.join(work, "pages.pdf")):
        run(["calibre-debug", os.path.join(HERE, "make-pages.py"), "--", work])
    book = os.path.join(work, "book.djvu")
    if not os.path.exists(book):
        names = sorted((n for n in os.listdir(work) if re.fullmatch(r"page-\d+\.pbm", n)),
                       key=lambda n: int(re.search(r"\d+", n).group()))
        pages = []
        for name in names:
            target = os.path.join(work, name[:-4] + ".djvu")
            run(["cjb2", "-dpi", "400", os.path.join(work, name), target])
            pages.append(target)
        run(["djvm", "-c", book] + pages)
    return book, len([n for n in os.listdir(work) if re.fullmatch(r"page-\d+\.pbm", n)])


def hocr_lines(picture):
    """Lines of the page as tesseract reads them: (box, x-height, words)."""
    out = subprocess.run(["tesseract", picture, "-", "-l", "eng", "hocr"], check=True, capture_output=True,
                         text=True).stdout
    lines = []
    for line in re.finditer(r"<span class='ocr_(?:line|textfloat|header|caption)'[^>]*title=\"([^\"]*)\"(.*?</span>)\s*</span>",
                            out, re.S):
        title, body = line.groups()
        box = [int(v) for v in re.search(r"bbox (\d+) (\d+) (\d+) (\d+)", title).groups()]
        size = re.search(r"x_size ([\d.]+); x_descenders ([\d.]+); x_ascenders ([\d.]+)", title)
        x_height = float(size.group(1)) - float(size.group(2)) - float(size.group(3)) if size else None
        words = [re.sub(r"<[^>]+>", "", w) for w in re.findall(r"<span class='ocrx_word'[^>]*>(.*?)</span>", body, re.S)]
        words = [w.replace("&amp;", "&").replace("&#39;", "'").replace("&quot;", '"').strip() for w in words]
        lines.append((box, x_height, [w for w in words if w]))
    return lines


def measure(pictures):
    """x-height, share of full lines, and the words read, hyphens joined."""
    heights, full, counted, words = [], 0, 0, []
    for picture in pictures:
        lines = [l for l in hocr_lines(picture) if l[2]]
        heights += [l[1] for l in lines if l[1]]
        if len(lines) >= 5:
            left = min(l[0][0] for l in lines)
            right = max(l[0][2] for l in lines)
            for box, _, _ in lines:
                counted += 1
                full += (box[2] - box[0]) >= 0.85 * (right - left)
        for _, _, line in lines:
            if words and words[-1].endswith("-") and len(words[-1]) > 1:
                words[-1] = words[-1][:-1] + line[0]
                line = line[1:]
            words += line
    return statistics.median(heights) if heights else 0, full / counted if counted else 0, words


def normal(words):
    return [w for w in (re.sub(r"[^\w]", "", w.lower()) for w in words) if w]


def in_order(source, read):
    """The share of the source's words that the words read give in order."""
    a, b = normal(source), normal(read)
    matcher = difflib.SequenceMatcher(None, a, b, autojunk=False)
    return sum(block.size for block in matcher.get_matching_blocks()) / len(a)


def pictures_of(folder):
    names = sorted(os.listdir(folder), key=lambda n: int(re.search(r"\d+", n).group()))
    return [os.path.join(folder, n) for n in names]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--converter", required=True)
    parser.add_argument("--work", default="/tmp/quarvel-reflow-bench")
    arguments = parser.parse_args()
    os.makedirs(arguments.work, exist_ok=True)
    work = arguments.work
    if not shutil.which("k2pdfopt"):
        run(["apt-get", "install", "-y", "k2pdfopt"])
    book, pages = make_pages(work)
    source = open(os.path.join(work, "text.txt")).read().split()
    fit = "/fit=%dx%d" % SCREEN
    results = []
    for name, options in (("Quarvel fitted", []), ("Quarvel reflowed 1.6", ["/reflow=1.6"])):
        folder = os.path.join(work, name.replace(" ", "-"))
        shutil.rmtree(folder, ignore_errors=True)
        tiff = folder + ".tif"
        wall, cpu = timed([arguments.converter, book, "/silent", "/convert=" + tiff, "/pictures=" + folder, fit]
                          + options)
        pictures = pictures_of(folder)
        results.append((name, pictures, wall, cpu, statistics.median(os.path.getsize(p) for p in pictures) / 1024))
    k2 = os.path.join(work, "k2pdfopt.pdf")
    wall, cpu = timed(["k2pdfopt", "-ui-", "-x", "-w", str(SCREEN[0]), "-h", str(SCREEN[1]), "-o", k2,
                       os.path.join(work, "pages.pdf")])
    folder = os.path.join(work, "k2pdfopt")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    run(["pdftoppm", "-gray", "-png", "-scale-to-x", str(SCREEN[0]), "-scale-to-y", str(SCREEN[1]), k2,
         os.path.join(folder, "page")])
    pictures = pictures_of(folder)
    # k2pdfopt's own pages are the PDF's: its size over its page count.
    results.append(("k2pdfopt", pictures, wall, cpu, os.path.getsize(k2) / 1024 / len(pictures)))

    fitted_height = None
    print("| run | book pages | x-height px (x fitted) | full lines | words in order | s a page (processor) "
          "| s a page (wall) | KB a page |")
    print("|---|---|---|---|---|---|---|---|")
    for name, pictures, wall, cpu, size in results:
        height, full, words = measure(pictures)
        fitted_height = fitted_height or height
        print("| %s | %d | %.1f (%.2f) | %.2f | %.3f | %.3f | %.2f | %.0f |"
              % (name, len(pictures), height, height / fitted_height, full, in_order(source, words), cpu / pages,
                 wall / pages, size))
        sys.stdout.flush()


if __name__ == "__main__":
    main()
