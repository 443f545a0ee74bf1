"""Draws grey scans of book pages for the grey scan benchmark, run through
calibre's Python (it carries PIL): calibre-debug make-scans.py -- OUTDIR

Each page is set in Liberation Serif, 10.5 pt body with a running head and
a page number, at 300 dpi on a 6 x 9 inch page, and then made to look like
a grey scan of an old book: paper of a yellowed grey, a lighting gradient
across the page (a flat-bed's falloff or a camera's), large soft stains,
a slight blur and grain; one page has a photograph-like picture with a
caption, one has faint print, one is nearly blank (a page number and a
smudge). Written: OUTDIR/scan-N.pgm (the scan, for c44) and
OUTDIR/paper-N.pbm (1 where the page is paper: at least 4 pixels from any
print and outside the picture, which is where a reader expects white).
The words come from a fixed list with a fixed seed, so every run draws the
same pages.
"""
import importlib.util
import os
import random
import sys

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

FONT = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf"
WORDS = ("the of and to in that was his he it with is for as had you not be her on at by which have or from this "
         "river stone lantern harbour quiet meadow copper window thistle morning ledger orchard gravel beacon "
         "linen saddle hollow ember willow compass granite parcel shutter valley timber candle marble furrow "
         "pigeon anchor evidence chapter however remained question thought nothing several").split()
# The text pages' line filler is the page size benchmark's.
_spec = importlib.util.spec_from_file_location(
    "pages", os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "pagesize", "make-pages.py"))
pages = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(pages)

DPI = 300
WIDTH, HEIGHT = 6 * DPI, 9 * DPI

# name: (paper level, print level, darkest lighting, stains, picture, text)
PAGES = [
    ("gradient", 226, 40, 0.78, 2, False, True),
    ("stained", 214, 48, 0.90, 6, False, True),
    ("faint", 220, 120, 0.85, 3, False, True),
    ("picture", 224, 42, 0.82, 3, True, True),
    ("dark", 190, 35, 0.70, 4, False, True),
    ("blank", 222, 45, 0.80, 3, False, False),
]


def words_line(draw, font, width, rng):
    return pages.words_line(draw, font, WORDS, width, rng)


def photograph(width, height, rng):
    """A soft grey picture: a gradient, blurred shapes, grain."""
    picture = Image.linear_gradient("L").resize((width, height)).point(lambda v: 60 + v * 150 // 255)
    draw = ImageDraw.Draw(picture)
    for _ in range(12):
        x, y = rng.randrange(width), rng.randrange(height)
        r = rng.randrange(30, 160)
        draw.ellipse((x - r, y - r, x + r, y + r), fill=rng.randrange(20, 240))
    picture = picture.filter(ImageFilter.GaussianBlur(6))
    return ImageChops.add(picture, Image.effect_noise((width, height), 10), 1, -128)


def clean_page(number, text, with_picture, rng):
    """The print alone, black on white, and the picture's place."""
    page = Image.new("L", (WIDTH, HEIGHT), 255)
    draw = ImageDraw.Draw(page)
    body = ImageFont.truetype(FONT, int(10.5 * DPI / 72))
    small = ImageFont.truetype(FONT, int(8 * DPI / 72))
    left, right = int(0.8 * DPI), WIDTH - int(0.8 * DPI)
    picture_box = None
    if text:
        draw.text((left, int(0.6 * DPI)), words_line(draw, small, (right - left) // 2, rng), font=small, fill=0)
        y = int(0.9 * DPI)
        line_height = int(10.5 * DPI / 72 * 1.25)
        if with_picture:
            picture_box = (left, y, right, y + int(3.2 * DPI))
            page.paste(photograph(right - left, picture_box[3] - y, rng), picture_box[:2])
            y = picture_box[3] + line_height // 2
            draw.text((left, y), "Fig. %d. " % number + words_line(draw, small, right - left - 300, rng), font=small,
                      fill=0)
            y += 2 * line_height
        while y + line_height < HEIGHT - int(1.0 * DPI):
            draw.text((left, y), words_line(draw, body, right - left, rng), font=body, fill=0)
            y += line_height
    draw.text((WIDTH // 2, HEIGHT - int(0.7 * DPI)), str(number), font=small, fill=0)
    return page, picture_box


def paper_mask(clean, picture_box):
    """1 (black in a PBM) where the page is paper."""
    away = clean.filter(ImageFilter.MinFilter(9))  # 255 only 4 pixels from any print
    mask = away.point(lambda v: 255 if v == 255 else 0)
    if picture_box:
        ImageDraw.Draw(mask).rectangle((picture_box[0] - 4, picture_box[1] - 4, picture_box[2] + 4,
                                        picture_box[3] + 4), fill=0)
    return mask.point(lambda v: 0 if v else 255).convert("1")


def scan(clean, paper_level, print_level, darkest, stains, rng, smudge):
    size = clean.size
    # The lighting falls off towards one side or the foot of the page.
    falloff = Image.linear_gradient("L").rotate(rng.choice([90, -90, 180])).resize(size)
    lighting = falloff.point(lambda v: int(255 * (darkest + (1 - darkest) * v / 255)))
    blotches = Image.new("L", size, 255)
    draw = ImageDraw.Draw(blotches)
    for _ in range(stains):
        x, y = rng.randrange(size[0]), rng.randrange(size[1])
        r = rng.randrange(150, 500)
        draw.ellipse((x - r, y - r * 3 // 4, x + r, y + r * 3 // 4), fill=rng.randrange(215, 240))
    if smudge:
        draw.ellipse((size[0] * 2 // 3, size[1] // 3, size[0] * 2 // 3 + 120, size[1] // 3 + 40), fill=120)
    blotches = blotches.filter(ImageFilter.GaussianBlur(40 if not smudge else 12))
    paper = ImageChops.multiply(lighting, blotches).point(lambda v: v * paper_level // 255)
    ink = print_level / paper_level
    printed = clean.point(lambda v: int(255 * (ink + (1 - ink) * v / 255)))
    page = ImageChops.multiply(paper, printed).filter(ImageFilter.GaussianBlur(0.7))
    return ImageChops.add(page, Image.effect_noise(size, 5), 1, -128)


def main():
    out = sys.argv[-1]
    os.makedirs(out, exist_ok=True)
    rng = random.Random(1957)
    for number, (name, paper_level, print_level, darkest, stains, picture, text) in enumerate(PAGES, 1):
        clean, picture_box = clean_page(number, text, picture, rng)
        page = scan(clean, paper_level, print_level, darkest, stains, rng, smudge=not text)
        page.save(os.path.join(out, "scan-%d.pgm" % number))
        paper_mask(clean, picture_box).save(os.path.join(out, "paper-%d.pbm" % number))
        with open(os.path.join(out, "kind-%d.txt" % number), "w") as kind:
            kind.write(name + "\n")


main()
