"""Draws the pages of the page size benchmark, run through calibre's Python
(it carries PIL): calibre-debug make-pages.py -- OUTDIR

Text pages are set in Liberation Serif, Latin and Cyrillic in turn, a body
of 10.5 pt lines with a running head, a page number and a footnote block in
8 pt, at 600 dpi on a 6 x 9 inch page, thresholded to black and white as a
bitonal scan is: OUTDIR/text-N.pbm. Colour pages are a photograph-like
picture (soft gradients, shapes, a grain) with a caption, at 300 dpi on the
same page: OUTDIR/colour-N.ppm. The words are drawn from a fixed list with a
fixed seed, so every run draws the same pages.
"""
import os
import random
import sys

from PIL import Image, ImageDraw, ImageFilter, ImageFont

FONT = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf"
LATIN = ("the of and to in that was his he it with is for as had you not be her on at by which have or from this "
         "river stone lantern harbour quiet meadow copper window thistle morning ledger orchard gravel beacon "
         "linen saddle hollow ember willow compass granite parcel shutter valley timber candle marble furrow "
         "pigeon anchor evidence chapter however remained question thought nothing several").split()
CYRILLIC = ("и в не на что он с как это по но к из у за от так же все она бы был его для мы только "
            "река камень фонарь гавань тихий луг медный окно утро книга сад гравий маяк лён седло "
            "угли ива компас гранит посылка ставня долина свеча мрамор борозда голубь якорь "
            "глава однако вопрос мысль ничего несколько впрочем говорить").split()
TEXT_PAGES = 6
COLOUR_PAGES = 2


def words_line(draw, font, words, width, rng):
    line = ""
    while True:
        word = rng.choice(words)
        if rng.random() < 0.08:
            word += rng.choice(",.;:")
        candidate = (line + " " + word).strip()
        if draw.textlength(candidate, font=font) > width:
            return line
        line = candidate


def text_page(number, words, rng):
    dpi = 600
    width, height = 6 * dpi, 9 * dpi
    page = Image.new("L", (width, height), 255)
    draw = ImageDraw.Draw(page)
    body = ImageFont.truetype(FONT, int(10.5 * dpi / 72))
    small = ImageFont.truetype(FONT, int(8 * dpi / 72))
    left, right = int(0.75 * dpi), width - int(0.75 * dpi)
    draw.text((left, int(0.55 * dpi)), words_line(draw, small, words, (right - left) // 2, rng), font=small, fill=0)
    y = int(0.8 * dpi)
    line_height = int(10.5 * dpi / 72 * 1.2)
    notes_top = height - int(1.9 * dpi)
    while y + line_height < notes_top:
        draw.text((left, y), words_line(draw, body, words, right - left, rng), font=body, fill=0)
        y += line_height
    draw.line((left, notes_top + 20, left + dpi, notes_top + 20), fill=0, width=5)
    y = notes_top + 60
    while y < height - int(0.9 * dpi):
        draw.text((left, y), words_line(draw, small, words, right - left, rng), font=small, fill=0)
        y += int(8 * dpi / 72 * 1.2)
    draw.text((width // 2, height - int(0.6 * dpi)), str(number), font=small, fill=0)
    return page.point(lambda v: 0 if v < 128 else 255).convert("1")


def colour_page(number, rng):
    dpi = 300
    width, height = 6 * dpi, 9 * dpi
    page = Image.new("RGB", (width, height), (250, 248, 240))
    picture = Image.new("RGB", (width - 2 * dpi // 2, int(height * 0.7)))
    pixels = picture.load()
    pw, ph = picture.size
    for y in range(ph):
        for x in range(0, pw):
            pixels[x, y] = (int(40 + 180 * x / pw), int(90 + 120 * y / ph), int(200 - 150 * x / pw))
    draw = ImageDraw.Draw(picture)
    for _ in range(14):
        x, y = rng.randrange(pw), rng.randrange(ph)
        r = rng.randrange(60, 260)
        colour = (rng.randrange(256), rng.randrange(256), rng.randrange(256))
        draw.ellipse((x - r, y - r, x + r, y + r), fill=colour)
    picture = picture.filter(ImageFilter.GaussianBlur(6))
    grain = Image.effect_noise(picture.size, 18).convert("RGB")
    picture = Image.blend(picture, grain, 0.08)
    page.paste(picture, (dpi // 2, dpi // 2))
    draw = ImageDraw.Draw(page)
    caption = ImageFont.truetype(FONT, int(10 * dpi / 72))
    y = dpi // 2 + ph + 40
    for _ in range(4):
        draw.text((dpi // 2, y), words_line(draw, caption, LATIN, width - dpi, rng), font=caption, fill=(20, 20, 20))
        y += int(10 * dpi / 72 * 1.3)
    draw.text((width // 2, height - dpi // 2), str(number), font=caption, fill=(20, 20, 20))
    return page


def main():
    out = sys.argv[-1]
    os.makedirs(out, exist_ok=True)
    rng = random.Random(17)
    for n in range(1, TEXT_PAGES + 1):
        text_page(n, LATIN if n % 2 else CYRILLIC, rng).save(os.path.join(out, f"text-{n}.pbm"))
    for n in range(1, COLOUR_PAGES + 1):
        colour_page(n, rng).save(os.path.join(out, f"colour-{n}.ppm"))


if __name__ == "__main__":
    main()
