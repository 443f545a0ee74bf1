#!/usr/bin/env python3
"""Builds the scan benchmark's tree: FOLDERS folders (the root included), each
holding FILES_PER_FOLDER files; one file in ten is a DjVu file, and one DjVu
file in four is named in capitals. Folders hang off random earlier folders, so
the tree has both wide and deep parts. The same seed gives the same tree."""
import os
import random
import sys

FOLDERS = 5000
FILES_PER_FOLDER = 10
# Deep enough to matter, shallow enough that no path nears the 260-character
# limit of the scan, so both sides must find every DjVu file.
MAX_DEPTH = 12


def main():
    root = sys.argv[1]
    rng = random.Random(2021)
    folders = [root]
    depths = [0]
    os.makedirs(root, exist_ok=True)
    for index in range(1, FOLDERS):
        parent = rng.randrange(len(folders)) if rng.random() < 0.7 else len(folders) - 1
        while depths[parent] >= MAX_DEPTH:
            parent = rng.randrange(len(folders))
        folder = os.path.join(folders[parent], f"Folder {index:04d}")
        os.mkdir(folder)
        folders.append(folder)
        depths.append(depths[parent] + 1)
    number = 0
    for folder in folders:
        for _ in range(FILES_PER_FOLDER):
            number += 1
            if number % 10 == 0:
                name = f"BOOK{number:05d}.DJVU" if number % 40 == 0 else f"book {number:05d}.djvu"
            else:
                name = f"page {number:05d}.{rng.choice(['tif', 'pdf', 'txt', 'jpg'])}"
            with open(os.path.join(folder, name), "wb") as handle:
                handle.write(b"x")
    print(f"{len(folders)} folders, {number} files, {number // 10} DjVu files, depth {max(depths)}")


if __name__ == "__main__":
    main()
