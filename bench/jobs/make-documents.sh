#!/bin/sh
# Builds the mixed library of the jobs benchmark into DIR: documents of very
# different lengths and kinds, as a real library has them.
#
#   book-50.djvu     ../toolchain/make-book.sh: 40 bitonal text pages at 300 dpi, 10 colour plates
#   text-12.djvu     12 bitonal text pages at 300 dpi (US letter)
#   mixed-20.djvu    16 bitonal text pages and 4 colour plates
#   plates-6.djvu    6 colour plates at 150 dpi
#   Harrow-Light.djvu, Harrow-Point-Plate.djvu, Field-Notes.djvu
#                    the bundled samples (5 bitonal pages; 1 colour page;
#                    1 bitonal and 1 colour page)
#
# Needs ImageMagick (convert), the DejaVu fonts and djvulibre-bin.
# Usage: make-documents.sh DIR [BOOK-50.djvu]  (the 50-page book is made when not given)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out=$1
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

words="river stone lantern harbour quiet meadow copper window thistle morning \
ledger orchard gravel beacon linen saddle hollow ember willow compass"

text_page() { # number output.djvu
    convert -size 2550x3300 xc:white -fill black -font DejaVu-Serif -pointsize 44 \
        -annotate +200+260 "Section $1" -pointsize 38 -interline-spacing 18 -annotate +200+400 \
        "$(for i in 1 2 3 4 5 6; do printf '%s ' $words; done | fold -s -w 90)" \
        -stroke black -strokewidth 6 -fill none -draw "rectangle 200,3000 2350,3080" \
        -monochrome "$work/page.pbm"
    cjb2 -dpi 300 "$work/page.pbm" "$2"
}

colour_page() { # number output.djvu
    convert -size 1275x1650 gradient:"rgb($(($1 * 20 % 250)),90,200)-rgb(250,$((200 - $1 * 7 % 200)),60)" \
        -fill "rgb(200,30,40)" -draw "circle 640,700 640,$((400 + $1 * 10))" \
        -fill black -font DejaVu-Sans -pointsize 40 -annotate +120+120 "Plate $1" "$work/page.ppm"
    c44 -dpi 150 "$work/page.ppm" "$2"
}

# document NAME PAGES COLOUR-EVERY (0: no colour pages)
document() {
    pages=""
    n=1
    while [ "$n" -le "$2" ]; do
        if [ "$3" -gt 0 ] && [ $((n % $3)) -eq 0 ]; then colour_page "$n" "$work/p$n.djvu"; else text_page "$n" "$work/p$n.djvu"; fi
        pages="$pages $work/p$n.djvu"
        n=$((n + 1))
    done
    # shellcheck disable=SC2086
    djvm -c "$out/$1.djvu" $pages
    rm -f "$work"/p*.djvu
}

if [ $# -ge 2 ]; then cp "$2" "$out/book-50.djvu"; else sh "$here/../toolchain/make-book.sh" "$out/book-50.djvu"; fi
document text-12 12 0
document mixed-20 20 5
document plates-6 6 1
cp "$here/../../samples/Harrow-Light.djvu" "$here/../../samples/Harrow-Point-Plate.djvu" \
    "$here/../../samples/Field-Notes.djvu" "$out/"
