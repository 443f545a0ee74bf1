"""Draws the pages of the recognised text benchmark, run through calibre's
Python (it carries PIL): calibre-debug make-scans.py -- OUTDIR [PAGES]

Each page is set in Liberation Serif, 10.5 pt body lines under an 8 pt
running head, at 300 dpi on a 6 x 9 inch page, and made to look like a grey
scan of a book: greyish paper, lighting that falls off towards one side, a
slight blur and grain. Written for page N: OUTDIR/scan-N.pgm (the scan, for
c44) and OUTDIR/text-N.txt, the page's text layer as a scanned book's OCR
would give it, in djvused's form (page, line and word zones, rows from the
bottom). The words come from the page size benchmark's list with a fixed
seed, so every run draws the same pages.
"""
import importlib.util
import os
import random
import sys

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

_spec = importlib.util.spec_from_file_location(
    "pages", os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "pagesize", "make-pages.py"))
pages = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(pages)

DPI = 300
WIDTH, HEIGHT = 6 * DPI, 9 * DPI


def quoted(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def zone(kind, box):
    left, top, right, bottom = box
    return "(%s %d %d %d %d" % (kind, left, HEIGHT - bottom, right, HEIGHT - top)


def set_line(draw, font, x, y, text, lines):
    """Draws a line word by word, keeping each word's box."""
    words = []
    space = draw.textlength(" ", font=font)
    for word in text.split():
        box = draw.textbbox((x, y), word, font=font)
        draw.text((x, y), word, font=font, fill=0)
        words.append((word, box))
        x += draw.textlength(word, font=font) + space
    if words:
        lines.append(words)


def clean_page(number, rng):
    page = Image.new("L", (WIDTH, HEIGHT), 255)
    draw = ImageDraw.Draw(page)
    body = ImageFont.truetype(pages.FONT, int(10.5 * DPI / 72))
    small = ImageFont.truetype(pages.FONT, int(8 * DPI / 72))
    left, right = int(0.8 * DPI), WIDTH - int(0.8 * DPI)
    lines = []
    set_line(draw, small, left, int(0.6 * DPI), pages.words_line(draw, small, pages.LATIN, (right - left) // 2, rng),
             lines)
    y = int(0.9 * DPI)
    line_height = int(10.5 * DPI / 72 * 1.25)
    while y + line_height < HEIGHT - int(1.0 * DPI):
        set_line(draw, body, left, y, pages.words_line(draw, body, pages.LATIN, right - left, rng), lines)
        y += line_height
    set_line(draw, small, WIDTH // 2, HEIGHT - int(0.7 * DPI), str(number), lines)
    return page, lines


def scan(clean, rng):
    size = clean.size
    falloff = Image.linear_gradient("L").rotate(rng.choice([90, -90, 180])).resize(size)
    lighting = falloff.point(lambda v: int(255 * (0.85 + 0.15 * v / 255)))
    paper = lighting.point(lambda v: v * 224 // 255)
    ink = 45 / 224
    printed = clean.point(lambda v: int(255 * (ink + (1 - ink) * v / 255)))
    page = ImageChops.multiply(paper, printed).filter(ImageFilter.GaussianBlur(0.7))
    return ImageChops.add(page, Image.effect_noise(size, 5), 1, -128)


def text_layer(lines):
    layer = zone("page", (0, 0, WIDTH, HEIGHT))
    for words in lines:
        box = (min(b[0] for _, b in words), min(b[1] for _, b in words), max(b[2] for _, b in words),
               max(b[3] for _, b in words))
        layer += "\n " + zone("line", box)
        for word, b in words:
            layer += " " + zone("word", b) + " " + quoted(word) + ")"
        layer += ")"
    return layer + ")\n"


def main():
    args = [a for a in sys.argv[1:] if a != "--"]
    out = args[0]
    count = int(args[1]) if len(args) > 1 else 10
    os.makedirs(out, exist_ok=True)
    rng = random.Random(2026)
    for number in range(1, count + 1):
        clean, lines = clean_page(number, rng)
        scan(clean, rng).save(os.path.join(out, "scan-%d.pgm" % number))
        with open(os.path.join(out, "text-%d.txt" % number), "w") as layer:
            layer.write(text_layer(lines))


main()
