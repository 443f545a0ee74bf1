#!/usr/bin/env python3
"""Recognised text benchmark: DjVuConvert /ocr on a scanned book whose text
layer was removed, against the `tesseract` command on the same pictures.

    bench/ocr/run-bench.py --toolset build/toolset [--pages 10] [--runs 3] [--reference-threads N]

The book (made once in $TMPDIR/quarvel-ocr-bench): grey scans drawn by
make-scans.py (through calibre-debug, for PIL), encoded with c44 at 300 dpi,
bundled with djvm, each page given its text layer with djvused. A copy has
the layer removed (djvused remove-txt): that copy is what both sides read.

- Words: the removed layer's words (djvused print-txt of the original) against the
  words of our EPUB, page by page in order; the share recovered is the
  longest common subsequence over the layer's word count. Words compare
  without the punctuation around them and without letter case. The same
  share is given for the tesseract command's text.
- Time: DjVuConvert /epub= /ocr for the whole book (its page threads, Tesseract
  held to one thread each, as the program starts it), against `tesseract
  PAGE.pgm OUT` for every page one after another on the pages drawn at 300
  dpi by ddjvu beforehand (not timed). The two sides run alternately; the
  median of the per-run ratios of time a page is reported.
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))


def run(command, **kwargs):
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, **kwargs)


def make_book(work, pages):
    book = os.path.join(work, "book.djvu")
    stripped = os.path.join(work, "stripped.djvu")
    if os.path.exists(stripped):
        return book, stripped
    scans = os.path.join(work, "scans")
    run(["calibre-debug", os.path.join(HERE, "make-scans.py"), "--", scans, str(pages)])
    files = []
    script = ""
    for n in range(1, pages + 1):
        page = os.path.join(scans, "p%d.djvu" % n)
        run(["c44", "-dpi", "300", os.path.join(scans, "scan-%d.pgm" % n), page])
        files.append(page)
        script += "select %d\nset-txt %s\n" % (n, os.path.join(scans, "text-%d.txt" % n))
    run(["djvm", "-c", book] + files)
    run(["djvused", "-s", "-e", script, book])
    shutil.copy(book, stripped)
    run(["djvused", "-s", "-e", "".join("select %d\nremove-txt\n" % n for n in range(1, pages + 1)), stripped])
    return book, stripped


def normalised(words):
    out = []
    for word in words:
        word = re.sub(r"^\W+|\W+$", "", word).lower()
        if word:
            out.append(word)
    return out


def common_length(a, b):
    """Longest common subsequence of two word lists."""
    previous = [0] * (len(b) + 1)
    for x in a:
        current = [0]
        for j, y in enumerate(b):
            current.append(previous[j] + 1 if x == y else max(previous[j + 1], current[j]))
        previous = current
    return previous[-1]


def layer_words(book, page):
    """The words of a page's text layer in the layer's own order."""
    layer = subprocess.run(["djvused", book, "-e", "select %d; print-txt" % page], check=True, capture_output=True,
                           text=True).stdout
    return normalised(re.findall(r'\(word -?\d+ -?\d+ -?\d+ -?\d+ "((?:[^"\\]|\\.)*)"\)', layer))


def epub_words(epub):
    """The words of each page document, in spine order."""
    with zipfile.ZipFile(epub) as archive:
        opf_name = next(n for n in archive.namelist() if n.endswith(".opf"))
        opf = archive.read(opf_name).decode()
        base = os.path.dirname(opf_name)
        items = dict(re.findall(r'<item id="([^"]+)" href="([^"]+)"', opf))
        items.update({i: h for h, i in re.findall(r'<item href="([^"]+)" id="([^"]+)"', opf)})
        pages = []
        for idref in re.findall(r'<itemref idref="([^"]+)"', opf):
            document = archive.read(os.path.join(base, items[idref]).lstrip("/")).decode()
            if 'class="page"' not in document:
                continue
            spans = re.findall(r"<span[^>]*>([^<]*)</span>", document)
            pages.append(normalised(" ".join(spans).replace("&amp;", "&").split()))
        return pages


def share(truth, found):
    total = sum(len(t) for t in truth)
    return sum(common_length(t, f) for t, f in zip(truth, found)) / total


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--toolset", required=True)
    parser.add_argument("--pages", type=int, default=10)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--reference-threads", type=int, default=0,
                        help="OMP_THREAD_LIMIT for the tesseract command (default: as a user runs it, unset)")
    args = parser.parse_args()
    converter = os.path.join(os.path.abspath(args.toolset), "DjVuConvert.exe")
    work = os.path.join(tempfile.gettempdir(), "quarvel-ocr-bench")
    os.makedirs(work, exist_ok=True)
    book, stripped = make_book(work, args.pages)
    pages = args.pages
    truth = [layer_words(book, n) for n in range(1, pages + 1)]
    assert all(not layer_words(stripped, n) for n in range(1, pages + 1)), "the copy still has a text layer"

    pictures = os.path.join(work, "pictures")
    os.makedirs(pictures, exist_ok=True)
    for n in range(1, pages + 1):
        picture = os.path.join(pictures, "p%d.pgm" % n)
        if not os.path.exists(picture):
            run(["ddjvu", "-format=pgm", "-page=%d" % n, stripped, picture])

    ours_env = dict(os.environ, OMP_THREAD_LIMIT="1")
    theirs_env = dict(os.environ)
    theirs_env.pop("OMP_THREAD_LIMIT", None)
    if args.reference_threads:
        theirs_env["OMP_THREAD_LIMIT"] = str(args.reference_threads)
    epub = os.path.join(work, "ours.epub")
    ours_times, theirs_times, ratios = [], [], []
    for _ in range(args.runs):
        if os.path.exists(epub):
            os.remove(epub)
        start = time.monotonic()
        run([converter, stripped, "/silent", "/epub=" + epub, "/ocr"], env=ours_env)
        ours = (time.monotonic() - start) / pages
        start = time.monotonic()
        for n in range(1, pages + 1):
            run(["tesseract", os.path.join(pictures, "p%d.pgm" % n), os.path.join(pictures, "p%d" % n)],
                stderr=subprocess.DEVNULL, env=theirs_env)
        theirs = (time.monotonic() - start) / pages
        ours_times.append(ours)
        theirs_times.append(theirs)
        ratios.append(ours / theirs)
        print("run: ours %.2f s a page, tesseract %.2f s a page, ratio %.3f" % (ours, theirs, ours / theirs))

    ours_words = epub_words(epub)
    assert len(ours_words) == pages, "the EPUB has %d pages" % len(ours_words)
    theirs_words = []
    for n in range(1, pages + 1):
        with open(os.path.join(pictures, "p%d.txt" % n)) as text:
            theirs_words.append(normalised(text.read().split()))
    print("pages: %d, layer words: %d" % (pages, sum(len(t) for t in truth)))
    print("words recovered in order: ours %.4f, tesseract command %.4f" % (share(truth, ours_words),
                                                                       share(truth, theirs_words)))
    print("time a page: ours %.2f s, tesseract %.2f s (medians)" % (statistics.median(ours_times),
                                                                 statistics.median(theirs_times)))
    ratio = statistics.median(ratios)
    print("median ratio of time a page: %.3f (goal <= 0.75)" % ratio)
    recovered = share(truth, ours_words)
    return 0 if recovered >= 0.9 and ratio <= 0.75 else 1


if __name__ == "__main__":
    sys.exit(main())
