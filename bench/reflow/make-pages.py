"""Draws the pages of the reflow benchmark, run through calibre's Python (it
carries PIL): calibre-debug make-pages.py -- OUTDIR

Book pages as a scanner leaves them: Liberation Serif, a body of 11 pt at
400 dpi on a 5.5 x 8.5 inch page, justified, paragraphs indented, long words
hyphenated at line ends, a running head and a page number, a little dust in
the margins, the page turned by a fraction of a degree and thresholded to
black and white: OUTDIR/page-N.pbm, and all of them in OUTDIR/pages.pdf
(for k2pdfopt, whose DjVu input does not finish). The text of every page, with hyphenated
words whole, goes to OUTDIR/page-N.txt, and the running text of the whole
book to OUTDIR/text.txt. The words come from a fixed list with a fixed seed,
so every run draws the same pages.
"""
import os
import random
import sys

from PIL import Image, ImageDraw, ImageFont

FONT = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf"
ITALIC = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Italic.ttf"
WORDS = ("the of and to in that was his he it with is for as had you not be her on at by which have or from this "
         "river stone lantern harbour quiet meadow copper window thistle morning ledger orchard gravel beacon "
         "linen saddle hollow ember willow compass granite parcel shutter valley timber candle marble furrow "
         "pigeon anchor evidence chapter however remained question thought nothing several keeper passage "
         "lighthouse afternoon considerable understanding particularly remembering neighbourhood "
         "conversation extraordinary unfortunately whatever something everything").split()
PAGES = 12
DPI = 400


def sentences(rng, count):
    text = []
    for _ in range(count):
        words = [rng.choice(WORDS) for _ in range(rng.randint(6, 22))]
        words[0] = words[0].capitalize()
        for i in range(1, len(words) - 1):
            if rng.random() < 0.07:
                words[i] += ","
        words[-1] += "."
        text += words
    return text


def hyphenate(word, font, room, draw):
    """The longest first part of word, with a hyphen, that fits room; None
    when no part of at least three letters fits."""
    letters = word.rstrip(",.")
    for cut in range(len(letters) - 3, 2, -1):
        head = letters[:cut] + "-"
        if draw.textlength(head, font=font) <= room:
            return head, word[cut:]
    return None


def main():
    out = sys.argv[-1]
    os.makedirs(out, exist_ok=True)
    rng = random.Random(24)
    width, height = int(5.5 * DPI), int(8.5 * DPI)
    body = ImageFont.truetype(FONT, int(11 * DPI / 72))
    head = ImageFont.truetype(ITALIC, int(9 * DPI / 72))
    left, right = int(0.7 * DPI), width - int(0.7 * DPI)
    top, bottom = int(0.95 * DPI), height - int(0.9 * DPI)
    line_height = int(11 * DPI / 72 * 1.25)
    indent = int(11 * DPI / 72 * 1.5)
    paragraphs = [sentences(rng, rng.randint(2, 7)) for _ in range(80)]
    words = []  # (word, paragraph start)
    for paragraph in paragraphs:
        for i, word in enumerate(paragraph):
            words.append((word, i == 0))
    everything = []
    scans = []
    position = 0
    for number in range(1, PAGES + 1):
        page = Image.new("L", (width, height), 255)
        draw = ImageDraw.Draw(page)
        draw.text(((width - draw.textlength("The Keeper of the Light", font=head)) / 2, int(0.55 * DPI)),
                  "The Keeper of the Light", font=head, fill=0)
        page_text = []
        y = top
        while y + line_height < bottom and position < len(words):
            x0 = left + (indent if words[position][1] else 0)
            space = draw.textlength(" ", font=body)
            line, used, ends_paragraph = [], 0, False
            while position < len(words):
                word, starts = words[position]
                if line and starts:
                    ends_paragraph = True
                    break
                need = draw.textlength(word, font=body) + (space if line else 0)
                if x0 + used + need > right:
                    # A long word is cut with a hyphen where it fits; its
                    # rest starts the next line, in the same paragraph.
                    parts = hyphenate(word, body, right - x0 - used - (space if line else 0), draw)
                    if parts and len(word) > 7:
                        line.append(parts[0])
                        words[position] = (parts[1], False)
                    break
                line.append(word)
                used += need
                position += 1
            if not line:
                break
            if position >= len(words):
                ends_paragraph = True
            widths = [draw.textlength(w, font=body) for w in line]
            gaps = len(line) - 1
            gap = space if ends_paragraph or gaps == 0 else (right - x0 - sum(widths)) / gaps
            x = x0
            for w, wd in zip(line, widths):
                draw.text((x, y), w, font=body, fill=0)
                x += wd + gap
            page_text += line
            y += line_height
        draw.text((width / 2 - 20, height - int(0.6 * DPI)), str(number), font=head, fill=0)
        for _ in range(rng.randint(4, 12)):
            cx = rng.choice([rng.randint(20, left - 40), rng.randint(right + 40, width - 20)])
            cy = rng.randint(20, height - 20)
            r = rng.randint(1, 4)
            draw.ellipse((cx - r, cy - r, cx + r, cy + r), fill=0)
        page = page.rotate(rng.uniform(-0.4, 0.4), resample=Image.BICUBIC, fillcolor=255)
        scan = page.point(lambda v: 0 if v < 140 else 255).convert("1")
        scan.save(os.path.join(out, f"page-{number}.pbm"))
        scans.append(scan)
        # Hyphenated halves joined, as a reader reads them.
        joined = " ".join(page_text).replace("- ", "")
        with open(os.path.join(out, f"page-{number}.txt"), "w") as f:
            f.write(joined + "\n")
        everything.append(joined)
    scans[0].save(os.path.join(out, "pages.pdf"), save_all=True, append_images=scans[1:], resolution=DPI)
    with open(os.path.join(out, "text.txt"), "w") as f:
        f.write(" ".join(everything).replace("- ", "") + "\n")


if __name__ == "__main__":
    main()
