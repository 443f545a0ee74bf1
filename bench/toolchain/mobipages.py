#!/usr/bin/env python3
"""Lists the pictures a MOBI file (Palm database "BOOKMOBI") carries.

Usage: mobipages.py FILE.mobi [--min-side N]
Prints one line per picture record (format, width x height, bytes) and, last,
"pages: N" for the pictures at least N pixels on their shorter side (200 by
default), which leaves out a cover thumbnail. Exits 1 when FILE is not a MOBI
book.
"""
import struct
import sys


def jpeg_size(data):
    at = 2
    while at + 9 < len(data) and data[at] == 0xFF:
        marker = data[at + 1]
        if 0xC0 <= marker <= 0xCF and marker not in (0xC4, 0xC8, 0xCC):
            height, width = struct.unpack(">HH", data[at + 5:at + 9])
            return width, height
        at += 2 + struct.unpack(">H", data[at + 2:at + 4])[0]
    return None


def image_of(record):
    if record.startswith(b"\xff\xd8\xff"):
        return "jpeg", jpeg_size(record)
    if record.startswith(b"GIF8") and len(record) >= 10:
        return "gif", struct.unpack("<HH", record[6:10])
    if record.startswith(b"\x89PNG") and len(record) >= 24:
        return "png", struct.unpack(">II", record[16:24])
    return None


def read_images(data):
    if len(data) < 78 or data[60:68] != b"BOOKMOBI":
        return None
    count = struct.unpack(">H", data[76:78])[0]
    offsets = [struct.unpack(">I", data[78 + i * 8:82 + i * 8])[0] for i in range(count)]
    offsets.append(len(data))
    images = []
    for start, end in zip(offsets, offsets[1:]):
        found = image_of(data[start:end])
        if found:
            images.append((found[0], found[1], end - start))
    return images


def main():
    path = sys.argv[1]
    min_side = int(sys.argv[3]) if len(sys.argv) > 3 and sys.argv[2] == "--min-side" else 200
    with open(path, "rb") as f:
        images = read_images(f.read())
    if images is None:
        print(f"{path}: not a MOBI book", file=sys.stderr)
        return 1
    pages = 0
    for kind, size, length in images:
        print(f"{kind} {size[0]}x{size[1]} {length}" if size else f"{kind} ? {length}")
        if size and min(size) >= min_side:
            pages += 1
    print(f"pages: {pages}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
