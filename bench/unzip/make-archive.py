#!/usr/bin/env python3
"""Builds the unzip benchmark's archive: ENTRIES files in nested folders,
about TOTAL_MB megabytes in all (one of them a BIG_MB megabyte file, to show
that memory does not follow an entry's size), half compressible text-like
data and half random bytes, deflated, with Unix permissions (one file in ten
executable).
The same seed gives the same archive."""
import random
import sys
import zipfile

ENTRIES = 750
TOTAL_MB = 90
BIG_MB = 20
WORDS = [b"convert", b"page", b"image", b"book", b"tool", b"deploy", b"unzip", b"folder", b"chapter", b"text"]


def text_data(rng, size):
    out = bytearray()
    while len(out) < size:
        out += b" ".join(rng.choice(WORDS) for _ in range(12)) + b"\n"
    return bytes(out[:size])


def folder_for(rng, index):
    depth = rng.randint(0, 5)
    return "".join(f"dir{rng.randint(0, 6)}_{level}/" for level in range(depth))


def main():
    path = sys.argv[1]
    rng = random.Random(2021)
    sizes = [rng.paretovariate(1.2) for _ in range(ENTRIES)]
    scale = (TOTAL_MB - BIG_MB) * 1024 * 1024 / sum(sizes[1:])
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=6) as archive:
        for index, weight in enumerate(sizes):
            size = BIG_MB * 1024 * 1024 if index == 1 else int(weight * scale)
            compressible = index % 2 == 0
            data = text_data(rng, size) if compressible else rng.randbytes(size)
            info = zipfile.ZipInfo(f"{folder_for(rng, index)}file{index:04d}.{'txt' if compressible else 'bin'}")
            info.compress_type = zipfile.ZIP_DEFLATED
            mode = 0o755 if index % 10 == 0 else 0o644
            info.external_attr = (0o100000 | mode) << 16
            archive.writestr(info, data)


if __name__ == "__main__":
    main()
