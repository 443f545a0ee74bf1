#!/usr/bin/env python3
"""Draws the window's pointer, drag icon and application icon.

Writes, beside this script:
  HAND-M.CUR   32x32 pointing-hand cursor, hotspot at the fingertip
  drag.ico     32x32 four-way move symbol
  quarvel.png  256x256 application icon (drawn by ImageMagick's convert)
  quarvel.ico  the same icon at 16, 24, 32, 48 (bitmaps) and 256 (PNG)

The small pictures are pixel drawings made of shapes, so they stay crisp; the
containers (ICO/CUR directory, DIB, PNG) are written here with the standard
library only. Usage: python3 assets/make-assets.py
"""

import os
import struct
import subprocess
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SIZE = 32
HAND_HOTSPOT = (11, 0)

TRANSPARENT = (0, 0, 0, 0)
BLACK = (0, 0, 0, 255)
WHITE = (255, 255, 255, 255)


def blank(size=SIZE):
    return [[TRANSPARENT] * size for _ in range(size)]


def outlined(inside, fill, outline=BLACK, size=SIZE):
    """Pixels of a shape given as a predicate: a one-pixel outline around a fill.

    fill is a colour or a function of (x, y) giving one."""
    pixels = blank(size)
    for y in range(size):
        for x in range(size):
            if not inside(x, y):
                continue
            edge = any(
                not (0 <= x + dx < size and 0 <= y + dy < size and inside(x + dx, y + dy))
                for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))
            )
            pixels[y][x] = outline if edge else (fill(x, y) if callable(fill) else fill)
    return pixels


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / float(dx * dx + dy * dy)))
    return ((px - ax - t * dx) ** 2 + (py - ay - t * dy) ** 2) ** 0.5


def in_box(x, y, left, top, right, bottom, rounded_top=False):
    if not (left <= x <= right and top <= y <= bottom):
        return False
    return not (rounded_top and y == top and x in (left, right))


def hand_shape(x, y):
    index_finger = in_box(x, y, 9, 0, 14, 17, rounded_top=True) and not (y == 0 and x in (10, 13))
    middle = in_box(x, y, 14, 8, 18, 18, rounded_top=True)
    ring = in_box(x, y, 18, 9, 22, 19, rounded_top=True)
    little = in_box(x, y, 22, 11, 26, 20, rounded_top=True)
    palm = in_box(x, y, 9, 15, 26, 23) or in_box(x, y, 10, 24, 25, 26)
    thumb = segment_distance(x + 0.5, y + 0.5, 4.5, 13.5, 10.5, 20.5) < 2.6
    cuff = in_box(x, y, 10, 27, 25, 31)
    return index_finger or middle or ring or little or palm or thumb or cuff


def draw_hand():
    pixels = outlined(hand_shape, WHITE)
    # Creases that tell the folded fingers apart, and the seam of the cuff.
    for x, top, bottom in ((14, 10, 15), (18, 11, 16), (22, 13, 17)):
        for y in range(top, bottom + 1):
            pixels[y][x] = BLACK
    for x in range(10, 26):
        pixels[27][x] = BLACK
    for x in range(12, 24, 2):
        pixels[29][x] = (150, 150, 150, 255)
    return pixels


def arrow_shape(x, y):
    cx = cy = 15.5
    px, py = x + 0.5, y + 0.5
    u, v = abs(px - cx), abs(py - cy)
    shaft = (u <= 2.5 and v <= 10.5) or (v <= 2.5 and u <= 10.5)
    # Each arrowhead: a triangle whose tip sits on the edge of the picture.
    head = (v >= 7.5 and v <= 15.0 and u <= (15.0 - v) * 0.95 + 0.3) or (
        u >= 7.5 and u <= 15.0 and v <= (15.0 - u) * 0.95 + 0.3
    )
    return shaft or head


def arrow_fill(x, y):
    # A soft blue that darkens towards the lower right, like light from the top left.
    shade = (x + y) / 62.0
    return (int(70 - 40 * shade), int(140 - 60 * shade), int(235 - 70 * shade), 255)


def draw_drag():
    return outlined(arrow_shape, arrow_fill)


def dib_bytes(pixels):
    """An icon bitmap: 32-bit BGRA rows bottom-up, then the 1-bit AND mask.

    The mask marks the transparent pixels too, for readers that ignore alpha."""
    size = len(pixels)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = b"".join(bytes((b, g, r, a)) for row in reversed(pixels) for (r, g, b, a) in row)
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(pixels):
        line = bytearray(mask_stride)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                line[x // 8] |= 0x80 >> (x % 8)
        mask += line
    return header + colour + bytes(mask)


def icon_file(kind, images):
    """An ICO (kind 1) or CUR (kind 2) file. images: (size, data, hotspot or None).

    For a cursor the entry's planes and bit-count fields hold the hotspot."""
    out = struct.pack("<HHH", 0, kind, len(images))
    offset = 6 + 16 * len(images)
    for size, data, hotspot in images:
        extra = hotspot if kind == 2 else (1, 32)
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, extra[0], extra[1], len(data), offset)
        offset += len(data)
    return out + b"".join(data for _, data, _ in images)


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def convert(*args):
    return subprocess.run(["convert", *args], check=True, stdout=subprocess.PIPE).stdout


def draw_application_icon(path):
    """A blue tile, a scanned page and an orange arrow out of it: pages into books."""
    convert(
        "-size", "256x256", "xc:none",
        "(", "-size", "240x240", "gradient:#3a7bd5-#1c3f8c",
        "(", "-size", "240x240", "xc:black", "-fill", "white",
        "-draw", "roundrectangle 0,0 239,239 44,44", ")",
        "-alpha", "off", "-compose", "CopyOpacity", "-composite", ")",
        "-compose", "Over", "-geometry", "+8+10", "-composite",
        "-fill", "#00000030", "-draw", "polygon 58,44 150,44 186,80 186,222 58,222",
        "-fill", "#fdfcf7", "-draw", "polygon 50,36 142,36 178,72 178,214 50,214",
        "-fill", "#d9d4c3", "-draw", "polygon 142,36 142,72 178,72",
        "-fill", "#4a4a4a",
        "-draw", "rectangle 70,62 128,70",
        "-draw", "rectangle 70,88 158,94",
        "-draw", "rectangle 70,106 158,112",
        "-draw", "rectangle 70,124 150,130",
        "-draw", "rectangle 70,142 158,148",
        "-draw", "rectangle 70,160 120,166",
        "-fill", "#1c3f8c30", "-draw", "circle 184,186 184,236",
        "-fill", "#f39c12", "-stroke", "#ffffff", "-strokewidth", "6",
        "-draw", "circle 180,180 180,228",
        "-stroke", "none", "-fill", "#ffffff",
        "-draw", "polygon 154,170 180,170 180,154 208,180 180,206 180,190 154,190",
        "-strip", "-define", "png:exclude-chunk=date,time",
        "-depth", "8", "PNG32:" + path,
    )


def rgba_pixels(path, size):
    raw = convert(path, "-resize", "%dx%d" % (size, size), "-depth", "8", "rgba:-")
    return [
        [tuple(raw[(y * size + x) * 4 : (y * size + x) * 4 + 4]) for x in range(size)]
        for y in range(size)
    ]


def main():
    write("HAND-M.CUR", icon_file(2, [(SIZE, dib_bytes(draw_hand()), HAND_HOTSPOT)]))
    write("drag.ico", icon_file(1, [(SIZE, dib_bytes(draw_drag()), None)]))

    icon_png = os.path.join(HERE, "quarvel.png")
    draw_application_icon(icon_png)
    entries = [(s, dib_bytes(rgba_pixels(icon_png, s)), None) for s in (16, 24, 32, 48)]
    with open(icon_png, "rb") as f:
        entries.append((256, f.read(), None))
    write("quarvel.ico", icon_file(1, entries))


if __name__ == "__main__":
    main()
