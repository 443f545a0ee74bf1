#!/usr/bin/env python3
"""Fuzzes DjVuConvert with mutated multi-file (indirect) DjVu documents.

A measurement, not a test: CI never runs it. It builds a few indirect
documents with DjVuLibre's own tools (cjb2, c44, djvm, djvused, djvmcvt,
minidjvu), then for each case copies one, mutates it and runs a DjVuConvert
built with the address and undefined-behaviour sanitizers on it with a time
limit. Mutations: the names in the index's directory (crafted ones that
climb out of the folder, absolute, empty, with line breaks or stray bytes,
very long, another component's), its flags and file count, single bytes of
the decompressed directory, of the compressed index and of the component
files, cut files, INCL chunks naming crafted files, and component files
replaced by a folder, a FIFO, a link to /dev/zero or nothing.

A case counts as a crash when the tool dies of a signal, a sanitizer
reports, or the exit code is not one DjVuConvert gives (0, 1, 3); as a hang
when it outlives the time limit. Each such case is kept in the output
folder with what the tool said. Prints the counts at the end.

Usage: run-fuzz.py SANITIZED_TOOLSET_DIR [--minutes M] [--cases N] [--seed S]
       [--timeout SECONDS] [--keep DIR]
  SANITIZED_TOOLSET_DIR holds DjVuConvert.exe and Plugins/DjVu.dll of a build
  configured with -DQUARVEL_SANITIZE=ON (see README.md).
"""

import argparse
import os
import random
import shutil
import signal
import stat
import struct
import subprocess
import sys
import tempfile
import time

OK_EXIT_CODES = {0, 1, 3}

CRAFTED_NAMES = [
    b"../x.djvu",
    b"../../../../../../../etc/passwd",
    b"../" * 40 + b"x",
    b"/etc/passwd",
    b"/dev/zero",
    b"..",
    b".",
    b"",
    b"..\\..\\x.djvu",
    b"a/../../b.djvu",
    b"sub/p.djvu",
    b"file:/etc/passwd",
    b"file:x.djvu",
    b"http://example.invalid/x.djvu",
    b"C:x.djvu",
    b"%2e%2e/x.djvu",
    b"x.djvu?y#z",
    b"page\nline.djvu",
    b"\x1b[2Jscreen.djvu",
    b"\xff\xfe.djvu",
    b"A" * 5000,
    b"index.djvu",
]


def run(arguments, cwd=None, data=None):
    return subprocess.run(arguments, cwd=cwd, input=data, stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=True)


def pbm(width, height, rng):
    """A page of blocks of print, as a binary PBM."""
    row_bytes = (width + 7) // 8
    rows = bytearray()
    blocks = [(rng.randrange(width), rng.randrange(height), rng.randrange(4, 40), rng.randrange(3, 12)) for _ in range(60)]
    for y in range(height):
        row = bytearray(row_bytes)
        for (bx, by, bw, bh) in blocks:
            if by <= y < by + bh:
                for x in range(bx, min(width, bx + bw)):
                    row[x // 8] |= 0x80 >> (x % 8)
        rows += row
    return b"P4\n%d %d\n" % (width, height) + bytes(rows)


def ppm(width, height, rng):
    pixels = bytearray()
    for y in range(height):
        for x in range(width):
            pixels += bytes(((x * 3 + y) % 256, (y * 2) % 256, rng.randrange(256)))
    return b"P6\n%d %d\n255\n" % (width, height) + bytes(pixels)


def make_seeds(folder, rng):
    """Indirect documents to start from; returns their index paths."""
    seeds = []
    work = os.path.join(folder, "work")
    os.makedirs(work)
    # Bitonal and colour pages with an outline and metadata (djvmcvt keeps
    # the shared annotations as a component of their own).
    pages = []
    for number in range(1, 5):
        page = os.path.join(work, "p%04d.djvu" % number)
        if number == 3:
            with open(os.path.join(work, "c.ppm"), "wb") as out:
                out.write(ppm(120, 160, rng))
            run(["c44", os.path.join(work, "c.ppm"), page])
        else:
            with open(os.path.join(work, "b.pbm"), "wb") as out:
                out.write(pbm(300, 400, rng))
            run(["cjb2", os.path.join(work, "b.pbm"), page])
        pages.append(page)
    bundled = os.path.join(work, "described.djvu")
    run(["djvm", "-c", bundled] + pages)
    outline = os.path.join(work, "outline.txt")
    with open(outline, "w") as out:
        out.write('(bookmarks ("One" "#1") ("Two" "#2" ("Inner" "#p0003.djvu")) ("Four" "#4"))\n')
    meta = os.path.join(work, "meta.txt")
    with open(meta, "w") as out:
        out.write('title "A fuzzed book"\nauthor "Nobody"\n')
    run(["djvused", bundled, "-e", "set-outline %s; set-meta %s" % (outline, meta), "-s"])
    described = os.path.join(folder, "described")
    os.makedirs(described)
    run(["djvmcvt", "-i", bundled, described, "index.djvu"])
    seeds.append(os.path.join(described, "index.djvu"))
    # Pages that include shared shape dictionaries (INCL chunks).
    shared = os.path.join(folder, "shared")
    os.makedirs(shared)
    inputs = []
    for number in range(1, 5):
        path = os.path.join(work, "s%04d.pbm" % number)
        with open(path, "wb") as out:
            out.write(pbm(240, 320, rng))
        inputs.append(path)
    run(["minidjvu", "--indirect", "--pages-per-dict", "2"] + inputs + ["index.djvu"], cwd=shared)
    seeds.append(os.path.join(shared, "index.djvu"))
    shutil.rmtree(work)
    return seeds


class Index:
    """An indirect document's index: its directory decoded, the rest kept."""

    def __init__(self, data):
        if data[:8] != b"AT&TFORM" or data[12:20] != b"DJVMDIRM":
            raise ValueError("not an indirect index")
        length = struct.unpack(">I", data[20:24])[0]
        directory = data[24 : 24 + length]
        self.rest = data[24 + length + (length & 1) :]
        self.flags = directory[0]
        self.count = struct.unpack(">H", directory[1:3])[0]
        payload = run(["bzz", "-d", "-", "-"], data=directory[3:]).stdout
        self.sizes = bytearray(payload[: 3 * self.count])
        self.file_flags = bytearray(payload[3 * self.count : 4 * self.count])
        self.strings = payload[4 * self.count :].split(b"\0")

    def ids(self):
        """The ids of the components, where the flags say names and titles follow."""
        ids, at = [], 0
        for flags in self.file_flags:
            ids.append((at, self.strings[at] if at < len(self.strings) else b""))
            at += 1 + (1 if flags & 0x80 else 0) + (1 if flags & 0x40 else 0)
        return ids

    def encode(self, payload_mutation=None):
        payload = bytes(self.sizes) + bytes(self.file_flags) + b"\0".join(self.strings)
        if payload_mutation:
            payload = payload_mutation(payload)
        packed = run(["bzz", "-e", "-", "-"], data=payload).stdout
        directory = bytes([self.flags]) + struct.pack(">H", self.count & 0xFFFF) + packed
        body = b"DJVMDIRM" + struct.pack(">I", len(directory)) + directory + (b"\0" if len(directory) & 1 else b"")
        body += self.rest
        return b"AT&TFORM" + struct.pack(">I", len(body)) + body


def flip_bytes(data, rng, count):
    data = bytearray(data)
    for _ in range(count):
        if data:
            data[rng.randrange(len(data))] ^= 1 << rng.randrange(8)
    return bytes(data)


def with_incl(data, name):
    """The component file with one more INCL chunk at the top of its FORM."""
    if data[:8] != b"AT&TFORM" or len(data) < 16:
        return data
    chunk = b"INCL" + struct.pack(">I", len(name)) + name + (b"\0" if len(name) & 1 else b"")
    body = data[12:16] + chunk + data[16:]
    return b"AT&TFORM" + struct.pack(">I", len(body)) + body


def mutate(folder, index_path, rng):
    """Applies one to three mutations; returns what was done, for the log."""
    done = []
    components = sorted(name for name in os.listdir(folder) if name != "index.djvu")
    with open(index_path, "rb") as source:
        index = Index(source.read())
    payload_flips = raw_flips = 0
    for _ in range(rng.randint(1, 3)):
        kind = rng.choice(["rename", "rename", "rename", "flags", "count", "payload", "raw", "file", "file", "incl", "kind"])
        ids = index.ids()
        # Flags that announce more names than there are leave ids past the end.
        ids = [(at, name) for at, name in ids if at < len(index.strings)]
        if kind == "rename" and ids:
            at, old = rng.choice(ids)
            new = rng.choice(CRAFTED_NAMES + [other for _, other in ids] + [bytes(rng.randrange(1, 256) for _ in range(rng.randrange(1, 20)))])
            index.strings[at] = new
            done.append("rename %r -> %r" % (old, new))
        elif kind == "flags" and index.file_flags:
            at = rng.randrange(len(index.file_flags))
            index.file_flags[at] = rng.randrange(256)
            done.append("flags %d -> %#x" % (at, index.file_flags[at]))
        elif kind == "count":
            index.count = rng.choice([0, 1, index.count - 1, index.count + 1, 0xFFFF])
            done.append("count -> %d" % index.count)
        elif kind == "payload":
            payload_flips = rng.randint(1, 8)
            done.append("payload flips %d" % payload_flips)
        elif kind == "raw":
            raw_flips = rng.randint(1, 8)
            done.append("raw index flips %d" % raw_flips)
        elif kind == "file" and components:
            name = rng.choice(components)
            path = os.path.join(folder, name)
            if not os.path.isfile(path) or os.path.islink(path):
                continue
            with open(path, "rb") as source:
                data = source.read()
            how = rng.choice(["flip", "cut", "append"])
            if how == "flip":
                data = flip_bytes(data, rng, rng.randint(1, 16))
            elif how == "cut":
                data = data[: rng.randrange(len(data) + 1)]
            else:
                data += bytes(rng.randrange(256) for _ in range(rng.randrange(1, 64)))
            with open(path, "wb") as out:
                out.write(data)
            done.append("file %s %s" % (name, how))
        elif kind == "incl" and components:
            name = rng.choice(components)
            path = os.path.join(folder, name)
            if not os.path.isfile(path) or os.path.islink(path):
                continue
            target = rng.choice(CRAFTED_NAMES + [other for _, other in ids])
            with open(path, "rb") as source:
                data = with_incl(source.read(), target)
            with open(path, "wb") as out:
                out.write(data)
            done.append("incl %s -> %r" % (name, target))
        elif kind == "kind" and components:
            name = rng.choice(components)
            path = os.path.join(folder, name)
            if not os.path.lexists(path) or (os.path.isdir(path) and not os.path.islink(path)):
                continue
            os.remove(path)
            how = rng.choice(["folder", "fifo", "zero", "missing"])
            if how == "folder":
                os.mkdir(path)
            elif how == "fifo":
                os.mkfifo(path)
            elif how == "zero":
                os.symlink("/dev/zero", path)
            done.append("kind %s %s" % (name, how))
    index_bytes = index.encode((lambda payload: flip_bytes(payload, rng, payload_flips)) if payload_flips else None)
    if raw_flips:
        index_bytes = flip_bytes(index_bytes, rng, raw_flips)
    with open(index_path, "wb") as out:
        out.write(index_bytes)
    return done


def convert(program, index_path, case, rng, timeout):
    options = []
    if rng.random() < 0.3:
        options.append("/epub=" + os.path.join(case, "out.epub"))
    else:
        options += ["/convert=" + os.path.join(case, "out.tif"), "/info=" + os.path.join(case, "info.txt")]
        if rng.random() < 0.5:
            options.append("/pictures=" + os.path.join(case, "pictures"))
            if rng.random() < 0.5:
                options.append("/gif")
    if rng.random() < 0.3:
        options.append("/trim")
    if rng.random() < 0.3:
        options.append("/fit=600x800")
    if rng.random() < 0.2:
        options.append("/verbose")
    environment = dict(os.environ)
    environment["ASAN_OPTIONS"] = "detect_leaks=0:abort_on_error=1:handle_abort=1"
    environment["UBSAN_OPTIONS"] = "print_stacktrace=1:halt_on_error=1"
    process = subprocess.Popen([program, index_path, "/silent"] + options, stdin=subprocess.DEVNULL,
        stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=environment, start_new_session=True)
    try:
        out, err = process.communicate(timeout=timeout)
        return process.returncode, out, err, options
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        out, err = process.communicate()
        return None, out, err, options


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("toolset")
    parser.add_argument("--minutes", type=float, default=10)
    parser.add_argument("--cases", type=int, default=0, help="stop after this many (0: by time only)")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--timeout", type=float, default=60)
    parser.add_argument("--keep", default="fuzz-findings")
    arguments = parser.parse_args()
    program = os.path.join(os.path.abspath(arguments.toolset), "DjVuConvert.exe")
    rng = random.Random(arguments.seed)
    scratch = tempfile.mkdtemp(prefix="fuzz-indirect-")
    counts = {"cases": 0, "crashes": 0, "hangs": 0}
    exit_codes = {}
    slowest = 0.0
    try:
        seeds = make_seeds(os.path.join(scratch, "seeds"), rng)
        end = time.monotonic() + arguments.minutes * 60
        while time.monotonic() < end and (not arguments.cases or counts["cases"] < arguments.cases):
            case = os.path.join(scratch, "case")
            shutil.rmtree(case, ignore_errors=True)
            seed = rng.choice(seeds)
            folder = os.path.join(case, "doc")
            shutil.copytree(os.path.dirname(seed), folder, symlinks=True)
            steps = mutate(folder, os.path.join(folder, "index.djvu"), rng)
            started = time.monotonic()
            code, out, err, options = convert(program, os.path.join(folder, "index.djvu"), case, rng, arguments.timeout)
            slowest = max(slowest, time.monotonic() - started)
            counts["cases"] += 1
            sanitizer = b"Sanitizer" in err or b"runtime error:" in err
            verdict = None
            if code is None:
                verdict = "hang"
                counts["hangs"] += 1
            elif code < 0 or code not in OK_EXIT_CODES or sanitizer:
                verdict = "crash"
                counts["crashes"] += 1
            else:
                exit_codes[code] = exit_codes.get(code, 0) + 1
            if verdict:
                kept = os.path.join(arguments.keep, "%s-%05d" % (verdict, counts["cases"]))
                os.makedirs(kept, exist_ok=True)
                # FIFOs and links stay behind as they were made.
                shutil.copytree(folder, os.path.join(kept, "doc"), symlinks=True,
                    ignore=lambda d, names: [n for n in names if stat.S_ISFIFO(os.lstat(os.path.join(d, n)).st_mode)])
                with open(os.path.join(kept, "report.txt"), "w") as report:
                    report.write("mutations: %s\noptions: %s\nexit: %s\n--- stdout\n%s\n--- stderr\n%s\n" % (
                        steps, options, code, out.decode(errors="replace"), err.decode(errors="replace")))
                print("%s in case %d: %s" % (verdict, counts["cases"], steps), file=sys.stderr)
            if counts["cases"] % 100 == 0:
                print("%d cases, %d crashes, %d hangs" % (counts["cases"], counts["crashes"], counts["hangs"]), file=sys.stderr)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    print("cases %d, crashes %d, hangs %d, slowest case %.1f s" % (counts["cases"], counts["crashes"], counts["hangs"], slowest))
    print("exit codes: " + ", ".join("%d: %d" % (code, n) for code, n in sorted(exit_codes.items())))
    return 1 if counts["crashes"] or counts["hangs"] else 0


if __name__ == "__main__":
    sys.exit(main())
