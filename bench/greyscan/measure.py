"""Reads the page pictures of the grey scan benchmark, run through calibre's
Python (it carries PIL):

    calibre-debug measure.py -- SCANS PICTURES [SIDE-BY-SIDE.png BEFORE-PICTURES PAGE]

SCANS is the folder make-scans.py wrote (paper-N.pbm), PICTURES a picture
folder DjVuConvert wrote for those pages, untrimmed (N.png). Prints one JSON
object a line for each page: its number, the share of its paper pixels that
came out white (255), and the picture's size in bytes. The paper mask is
scaled to the picture by nearest neighbour; it keeps 4 source pixels from
any print, so its edge does not fall on a stroke's smoothing.

With the last three arguments it also composes the page PAGE before (from
BEFORE-PICTURES) and after side by side into SIDE-BY-SIDE.png: each whole
at half size, and a part of each at its own size below.
"""
import json
import os
import sys

from PIL import Image


def white_share(picture, mask):
    mask = mask.convert("L").resize(picture.size, Image.NEAREST)
    paper = mask.point(lambda v: 255 if v < 128 else 0)  # black in the PBM is paper
    paper_count = paper.histogram()[255]
    white = picture.point(lambda v: 255 if v == 255 else 0)
    both = Image.composite(white, Image.new("L", picture.size, 0), paper)
    return both.histogram()[255] / max(1, paper_count)


def compose(before, after, target):
    half = (before.width // 2, before.height // 2)
    part = (before.width // 6, before.height // 3, before.width // 6 + half[0], before.height // 3 + 260)
    canvas = Image.new("L", (half[0] * 2 + 12, half[1] + 272), 128)
    canvas.paste(before.resize(half, Image.LANCZOS), (0, 0))
    canvas.paste(after.resize(half, Image.LANCZOS), (half[0] + 12, 0))
    canvas.paste(before.crop(part), (0, half[1] + 12))
    canvas.paste(after.crop(part), (half[0] + 12, half[1] + 12))
    canvas.convert("P", palette=Image.ADAPTIVE, colors=16).save(target, optimize=True)


def main():
    arguments = sys.argv[1:]
    scans, pictures = arguments[0], arguments[1]
    number = 1
    while os.path.exists(os.path.join(scans, "paper-%d.pbm" % number)):
        path = os.path.join(pictures, "%d.png" % number)
        picture = Image.open(path).convert("L")
        mask = Image.open(os.path.join(scans, "paper-%d.pbm" % number))
        print(json.dumps({"page": number, "white": white_share(picture, mask), "bytes": os.path.getsize(path)}))
        number += 1
    if len(arguments) >= 5:
        page = "%s.png" % arguments[4]
        compose(Image.open(os.path.join(arguments[3], page)).convert("L"),
                Image.open(os.path.join(pictures, page)).convert("L"), arguments[2])


main()
