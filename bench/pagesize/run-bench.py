#!/usr/bin/env python3
"""Page size benchmark: how large a page is in each book format, how legible
it stays, and what the whole run costs, for two builds side by side.

Usage: run-bench.py --before OLD/quarvel-convert --after NEW/quarvel-convert
                    [--rounds 3] [--work DIR]

The documents are drawn by make-pages.py (through calibre's Python, which
carries PIL) and encoded with DjVuLibre: text.djvu holds 6 bitonal text
pages at 600 dpi (Latin and Cyrillic in turn), colour.djvu 2 colour pages at
300 dpi, long.djvu those 8 pages five times over (40 pages). Every round
converts the three documents in one run of each program,
into MOBI, AZW3 and EPUB, at the default size and fitted to 1072x1448
(--device 6in); the programs take turns in an order that alternates from
round to round. The wall time and the processor time (the program and
every tool it started) of each run are compared with the other program's
run of the same round; the median ratios are reported.

From the books of the first round it reads every page picture back (the
picture records of MOBI and AZW3 less the cover and its thumbnail, the
pictures of the EPUB less its cover) and reports the median size of a text
page and of a colour page. Each text page picture is read by tesseract
(eng+rus), as is the source page rendered by ddjvu at full resolution;
agreement is 1 - (edit distance / length of the source page's text), the
text taken with its white space collapsed, each book page compared with the
source page whose words it shares most. Installs tesseract with its English
and Russian data when it is missing (Debian, as root).
"""
import argparse
import glob
import os
import re
import resource
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
FORMATS = ["mobi", "azw3", "epub"]
SIZES = [("default", []), ("1072x1448", ["--device", "6in"])]
LONG_BOOK_COPIES = 5
TESSERACT_PACKAGES = ["tesseract-ocr", "tesseract-ocr-eng", "tesseract-ocr-rus"]


def ensure_tesseract():
    have = subprocess.run(["tesseract", "--list-langs"], capture_output=True, text=True).stdout \
        if shutil.which("tesseract") else ""
    if {"eng", "rus"} <= set(have.split()):
        return
    subprocess.run(["apt-get", "update", "-qq"], check=True)
    subprocess.run(["apt-get", "install", "-y", "-qq", "--no-install-recommends"] + TESSERACT_PACKAGES,
                   check=True, env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"))


def make_documents(work):
    pages = os.path.join(work, "pages")
    subprocess.run(["calibre-debug", os.path.join(HERE, "make-pages.py"), "--", pages], check=True,
                   stdout=subprocess.DEVNULL)
    every_part = []
    for kind, encoder, dpi in (("text", "cjb2", "600"), ("colour", "c44", "300")):
        parts = []
        for source in sorted(glob.glob(os.path.join(pages, f"{kind}-*.p?m"))):
            part = os.path.splitext(source)[0] + ".djvu"
            subprocess.run([encoder, "-dpi", dpi, source, part], check=True, stdout=subprocess.DEVNULL)
            parts.append(part)
        subprocess.run(["djvm", "-c", os.path.join(work, f"{kind}.djvu")] + parts, check=True)
        every_part += parts
    # A book of 40 pages for the run time: the pages above five times over,
    # each copy a component of its own.
    copies = []
    for n in range(LONG_BOOK_COPIES):
        for part in every_part:
            copy = os.path.join(pages, f"copy{n}-{os.path.basename(part)}")
            shutil.copyfile(part, copy)
            copies.append(copy)
    subprocess.run(["djvm", "-c", os.path.join(work, "long.djvu")] + copies, check=True)
    return [os.path.join(work, name) for name in ("text.djvu", "colour.djvu", "long.djvu")]


# --- reading page pictures back ---------------------------------------------

def image_kind(data):
    if data.startswith(b"\xff\xd8\xff"):
        return "jpg"
    if data.startswith(b"\x89PNG"):
        return "png"
    if data.startswith(b"GIF8"):
        return "gif"
    return None


def mobi_pictures(path):
    """The picture records of a MOBI or AZW3 book, less the cover and its
    thumbnail (EXTH 201 and 202, counted from the first resource record)."""
    data = open(path, "rb").read()
    count = struct.unpack(">H", data[76:78])[0]
    offsets = [struct.unpack(">I", data[78 + i * 8:82 + i * 8])[0] for i in range(count)] + [len(data)]
    record0 = data[offsets[0]:offsets[1]]
    header_length = struct.unpack(">I", record0[20:24])[0]
    first_resource = struct.unpack(">I", record0[16 + 0x5C:16 + 0x60])[0]
    skip = set()
    exth = 16 + header_length
    if record0[exth:exth + 4] == b"EXTH":
        at, end = exth + 12, exth + struct.unpack(">I", record0[exth + 4:exth + 8])[0]
        while at + 8 <= end:
            kind, length = struct.unpack(">II", record0[at:at + 8])
            if kind in (201, 202):
                skip.add(first_resource + struct.unpack(">I", record0[at + 8:at + 12])[0])
            at += length
    pictures = []
    for index in range(1, count):
        record = data[offsets[index]:offsets[index + 1]]
        if index not in skip and image_kind(record):
            pictures.append(record)
    return pictures


def epub_pictures(path):
    with zipfile.ZipFile(path) as book:
        container = book.read("META-INF/container.xml").decode()
        opf_path = re.search(r'full-path="([^"]+)"', container).group(1)
        opf = book.read(opf_path).decode()
        folder = os.path.dirname(opf_path)
        cover_ids = set(re.findall(r'<meta[^>]*name="cover"[^>]*content="([^"]+)"', opf))
        cover_ids |= set(re.findall(r'<meta[^>]*content="([^"]+)"[^>]*name="cover"', opf))
        pictures = []
        for item in re.findall(r"<item\b[^>]*>", opf):
            media = re.search(r'media-type="([^"]+)"', item).group(1)
            ident = re.search(r'\bid="([^"]+)"', item).group(1)
            if not media.startswith("image/") or ident in cover_ids or "cover-image" in item:
                continue
            href = re.search(r'href="([^"]+)"', item).group(1)
            pictures.append(book.read(os.path.normpath(os.path.join(folder, href)).replace(os.sep, "/")))
        return pictures


def pictures_of(path):
    return epub_pictures(path) if path.endswith(".epub") else mobi_pictures(path)


# --- legibility --------------------------------------------------------------

def ocr(image_path):
    out = subprocess.run(["tesseract", image_path, "-", "-l", "eng+rus"], capture_output=True, text=True,
                         env=dict(os.environ, OMP_THREAD_LIMIT="1")).stdout
    return " ".join(out.split())


def edit_distance(a, b):
    """Levenshtein distance, bit-parallel (Myers, Hyyrö) over a."""
    if not a:
        return len(b)
    masks = {}
    for i, c in enumerate(a):
        masks[c] = masks.get(c, 0) | (1 << i)
    full = (1 << len(a)) - 1
    last = 1 << (len(a) - 1)
    pv, mv, score = full, 0, len(a)
    for c in b:
        eq = masks.get(c, 0)
        xv = eq | mv
        xh = (((eq & pv) + pv) ^ pv) | eq
        ph = mv | (~(xh | pv) & full)
        mh = pv & xh
        if ph & last:
            score += 1
        if mh & last:
            score -= 1
        ph = ((ph << 1) | 1) & full
        mh = (mh << 1) & full
        pv = mh | (~(xv | ph) & full)
        mv = ph & xv
    return score


def agreement(book_text, sources):
    words = set(book_text.split())
    source = max(sources, key=lambda s: len(words & set(s.split())))
    return 1 - edit_distance(source, book_text) / max(1, len(source))


def source_texts(document, work):
    texts = []
    pages = int(subprocess.run(["djvused", document, "-e", "n"], capture_output=True, text=True).stdout)
    for page in range(1, pages + 1):
        image = os.path.join(work, f"source-{page}.pgm")
        subprocess.run(["ddjvu", "-format=pgm", f"-page={page}", document, image], check=True)
        texts.append(ocr(image))
        os.remove(image)
    return texts


# --- runs --------------------------------------------------------------------

def convert(program, documents, fmt, options, out, temp):
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.monotonic()
    subprocess.run([program, "--format", fmt, "--out", out] + options + documents, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=dict(os.environ, TEMP=temp))
    wall = time.monotonic() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return wall, (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def measure_books(out, fmt, sources, work):
    result = {}
    for kind in ("text", "colour"):
        pictures = pictures_of(os.path.join(out, f"{kind}.{fmt}"))
        result[kind + "_kb"] = statistics.median(len(p) for p in pictures) / 1024
        result[kind + "_count"] = len(pictures)
        if kind == "text":
            scores = []
            for i, picture in enumerate(pictures):
                path = os.path.join(work, f"page-{i}.{image_kind(picture)}")
                with open(path, "wb") as f:
                    f.write(picture)
                scores.append(agreement(ocr(path), sources))
                os.remove(path)
            result["ocr_min"] = min(scores)
            result["ocr_median"] = statistics.median(scores)
    return result


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--before", required=True)
    parser.add_argument("--after", required=True)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--work")
    args = parser.parse_args()
    ensure_tesseract()
    work = args.work or tempfile.mkdtemp(prefix="quarvel-pagesize-")
    temp = os.path.join(work, "temp")
    os.makedirs(temp, mode=0o700, exist_ok=True)
    documents = make_documents(work)
    sources = source_texts(documents[0], work)
    programs = {"before": os.path.abspath(args.before), "after": os.path.abspath(args.after)}
    times = {}
    cpu_times = {}
    measured = {}
    for round_number in range(args.rounds):
        for size, options in SIZES:
            for fmt in FORMATS:
                order = ["before", "after"] if round_number % 2 == 0 else ["after", "before"]
                for name in order:
                    out = os.path.join(work, f"out-{name}")
                    wall, cpu = convert(programs[name], documents, fmt, options, out, temp)
                    times.setdefault((size, fmt, name), []).append(wall)
                    cpu_times.setdefault((size, fmt, name), []).append(cpu)
                    if round_number == 0:
                        measured[(size, fmt, name)] = measure_books(out, fmt, sources, work)
        print(f"round {round_number + 1} of {args.rounds} done", file=sys.stderr)

    print("| size | format | build | text page KB (median) | colour page KB (median) | OCR agreement, text pages "
          "(median / lowest) | run s (median) |")
    print("|---|---|---|---|---|---|---|")
    for size, _ in SIZES:
        for fmt in FORMATS:
            for name in ("before", "after"):
                m = measured[(size, fmt, name)]
                print(f"| {size} | {fmt.upper()} | {name} | {m['text_kb']:.0f} ({m['text_count']} pages) | "
                      f"{m['colour_kb']:.0f} ({m['colour_count']} pages) | "
                      f"{m['ocr_median']:.3f} / {m['ocr_min']:.3f} | "
                      f"{statistics.median(times[(size, fmt, name)]):.2f} |")
    print()
    print("| size | format | run time after / before, wall (median of rounds) | processor time after / before |")
    print("|---|---|---|---|")
    all_ratios = {"wall": [], "cpu": []}
    for size, _ in SIZES:
        for fmt in FORMATS:
            row = []
            for kind, table in (("wall", times), ("cpu", cpu_times)):
                ratios = [a / b for a, b in zip(table[(size, fmt, "after")], table[(size, fmt, "before")])]
                all_ratios[kind] += ratios
                row.append(statistics.median(ratios))
            print(f"| {size} | {fmt.upper()} | {row[0]:.3f} | {row[1]:.3f} |")
    print(f"| all | all | {statistics.median(all_ratios['wall']):.3f} | {statistics.median(all_ratios['cpu']):.3f} |")
    if not args.work:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
