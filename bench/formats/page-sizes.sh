#!/bin/bash
# The EPUB's or the AZW3's size per page on a 6-inch screen (1072x1448): the
# 50-page benchmark book, given a text layer of about 300 words on every text
# page (as OCR leaves in scanned books), converted with quarvel-convert
# --format FORMAT --device 6in. Reports the mean stored size (picture plus its
# compressed page document) of text pages and of colour pages in KB. The
# AZW3 compresses all pages' markup together in its text records: a text
# page is given an equal share of them (colour pages carry no words, so
# their share is left out).
# Usage: page-sizes.sh BUILD_DIR [BOOK.djvu [epub|azw3]]   (the book is made when empty or not given; epub when no format)
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
program=$build/bin/quarvel-convert

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
source=${2:-}
format=${3:-epub}
if [ -z "$source" ]; then
    source=$scratch/made.djvu
    sh "$here/../toolchain/make-book.sh" "$source" >/dev/null
fi
book=$scratch/book.djvu
cp "$source" "$book"
export TEMP=$scratch/work
mkdir -m 700 "$TEMP"

# A text layer like an OCR's: 25 lines of 12 words on every text page
# (pages 5, 10, ... are colour plates), boxes where the text lines are.
script=$scratch/text.dsed
words=(river stone lantern harbour quiet meadow copper window thistle morning ledger orchard)
for ((page = 1; page <= 50; page++)); do
    ((page % 5 == 0)) && continue
    layer=$scratch/text$page.txt
    {
        printf '(page 0 0 2550 3300'
        for ((line = 0; line < 25; line++)); do
            top=$((3300 - 400 - line * 100))
            printf '\n (line 200 %d 2350 %d' $((top - 50)) "$top"
            for ((w = 0; w < 12; w++)); do
                left=$((200 + w * 178))
                printf ' (word %d %d %d %d "%s")' "$left" $((top - 50)) $((left + 160)) "$top" \
                    "${words[(w + line + page) % 12]}"
            done
            printf ')'
        done
        printf ')\n'
    } > "$layer"
    printf 'select %d\nset-txt %s\n' "$page" "$layer" >> "$script"
done
printf 'save\n' >> "$script"
djvused -f "$script" "$book"

out=$scratch/out
mkdir "$out"
"$program" --format "$format" --device 6in --out "$out" "$book" >/dev/null 2>&1
test -s "$out/book.$format"
if [ "$format" = azw3 ]; then
    python3 - "$out/book.azw3" <<'PY'
import struct, sys
data = open(sys.argv[1], 'rb').read()
count, = struct.unpack_from('>H', data, 76)
starts = [struct.unpack_from('>I', data, 78 + 8 * i)[0] for i in range(count)] + [len(data)]
records = [data[starts[i]:starts[i + 1]] for i in range(count)]
text_records, = struct.unpack_from('>H', records[0], 8)
text = sum(len(r) for r in records[1:1 + text_records])
first_resource, = struct.unpack_from('>I', records[0], 108)
pictures = {'png': [], 'jpg': []}
for record in records[first_resource:]:
    kind = 'png' if record.startswith(b'\x89PNG') else 'jpg' if record.startswith(b'\xff\xd8') else None
    if kind:
        pictures[kind].append(len(record))
pictures['jpg'] = pictures['jpg'][:-1]  # the cover, the first (text) page's JPEG, comes last
print('%-13s %6s %12s %16s' % ('pages', 'count', 'KB per page', 'of it page text'))
png, jpg = pictures['png'], pictures['jpg']
if png:
    share = text / len(png)
    print('%-13s %6d %12.1f %16.1f' % ('text (PNG)', len(png), (sum(png) / len(png) + share) / 1024, share / 1024))
if jpg:
    print('%-13s %6d %12.1f %16.1f' % ('colour (JPEG)', len(jpg), sum(jpg) / len(jpg) / 1024, 0))
print('book: %d KB' % (len(data) // 1024))
PY
    exit 0
fi
epub=$out/book.epub

# unzip -v: compressed size in column 3, the name last. A page's share is its
# picture and its page document.
unzip -v "$epub" | awk '
    $NF ~ /^EPUB\/images\/[0-9]+\.(png|jpg)$/ { n = $NF; sub(/.*\//, "", n); split(n, p, "."); size[p[1]] += $3; kind[p[1]] = p[2] }
    $NF ~ /^EPUB\/pages\/[0-9]+\.xhtml$/ { n = $NF; sub(/.*\//, "", n); split(n, p, "."); size[p[1]] += $3; markup[p[1]] += $3 }
    END {
        for (page in size) { total[kind[page]] += size[page]; count[kind[page]]++; text[kind[page]] += markup[page] }
        printf "%-13s %6s %12s %16s\n", "pages", "count", "KB per page", "of it page text"
        if (count["png"]) printf "%-13s %6d %12.1f %16.1f\n", "text (PNG)", count["png"], total["png"] / count["png"] / 1024, text["png"] / count["png"] / 1024
        if (count["jpg"]) printf "%-13s %6d %12.1f %16.1f\n", "colour (JPEG)", count["jpg"], total["jpg"] / count["jpg"] / 1024, text["jpg"] / count["jpg"] / 1024
    }'
printf 'book: %d KB\n' $(($(stat -c %s "$epub") / 1024))
