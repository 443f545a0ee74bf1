#!/bin/sh
# Builds the benchmark book: 40 bitonal text pages at 300 dpi (US letter,
# 2550x3300) and 10 colour pages at 150 dpi, each page a drawing of our own,
# bundled into one DjVu document.
# Usage: make-book.sh OUTPUT.djvu
set -eu
out=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

words="river stone lantern harbour quiet meadow copper window thistle morning \
ledger orchard gravel beacon linen saddle hollow ember willow compass \
granite parcel shutter valley timber candle marble furrow pigeon anchor"

# A paragraph of pseudo-random words, different for every page and line.
paragraph() {
    page=$1
    n=0
    for w in $words $words $words $words; do
        n=$((n + 1))
        if [ $(((n * 7 + page * 13) % 5)) -ne 0 ]; then printf '%s ' "$w"; fi
    done
}

text_page() {
    page=$1
    convert -size 2550x3300 xc:white -fill black -font DejaVu-Serif -pointsize 44 \
        -annotate +200+260 "Chapter $(((page + 3) / 4)), page $page" \
        -pointsize 38 -interline-spacing 18 -annotate +200+400 \
        "$( (paragraph "$page"; paragraph $((page + 1)); paragraph $((page + 2))) | fold -s -w 90)" \
        -stroke black -strokewidth 6 -fill none -draw "rectangle 200,3000 2350,3080" \
        -monochrome "$work/p$page.pbm"
    cjb2 -dpi 300 "$work/p$page.pbm" "$work/p$page.djvu"
}

colour_page() {
    page=$1
    convert -size 1275x1650 gradient:"rgb($((page * 20)),90,200)-rgb(250,$((200 - page * 10)),60)" \
        -fill "rgb(200,30,40)" -draw "circle 640,700 640,$((400 + page * 10))" \
        -fill "rgb(20,120,60)" -draw "rectangle 120,1150 $((500 + page * 40)),1500" \
        -fill "rgb(250,240,220)" -draw "polygon 800,1100 1150,1500 700,1550" \
        -fill black -font DejaVu-Sans -pointsize 40 -annotate +120+120 "Plate $page" \
        "$work/p$page.ppm"
    c44 -dpi 150 "$work/p$page.ppm" "$work/p$page.djvu"
}

pages=""
page=1
while [ $page -le 50 ]; do
    # Every fifth page is a colour plate: pages 5, 10, ... 50.
    if [ $((page % 5)) -eq 0 ]; then colour_page $page; else text_page $page; fi
    pages="$pages $work/p$page.djvu"
    page=$((page + 1))
done
# shellcheck disable=SC2086
djvm -c "$out" $pages
