#!/usr/bin/env bash
# Remakes the sample DjVu documents from the texts in source/ and from pictures
# drawn here, so every byte of the samples is ours and can be rebuilt.
#
#   Harrow-Light.djvu        book-like, bitonal (JB2, 300 dpi): title page and
#                            four pages of a short story
#   Harrow-Point-Plate.djvu  one colour page (IW44, 200 dpi): a drawn picture
#                            with gradients, shapes and a caption
#   Field-Notes.djvu         two pages of different kinds in one bundle: a
#                            bitonal letter-size page and a colour chart
#
# Needs ImageMagick (convert), the DejaVu fonts and djvulibre-bin (cjb2, c44,
# djvm). Usage: samples/make-samples.sh  (writes the .djvu files beside itself)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
story=$here/source/harrow-light
notes=$here/source/field-notes
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for tool in convert cjb2 c44 djvm; do
  command -v "$tool" >/dev/null || { echo "make-samples: $tool is missing" >&2; exit 1; }
done

# A5 at 300 dpi for the book pages.
bookSize=1748x2480
bookTextWidth=1348
bookMargin=200
runningHead="The Keeper of Harrow Light"

# Turns a drawn page into a bitonal JB2 page. The threshold keeps the
# anti-aliased glyph edges that are more dark than light.
encodeBitonal() { # picture.png page.djvu
  convert "$1" -threshold 55% -type bilevel "$work/bitonal.pbm"
  cjb2 -dpi 300 "$work/bitonal.pbm" "$2"
}

drawTitlePage() { # out.png
  local -a lines
  mapfile -t lines <"$story/title.txt"
  convert -density 300 -units PixelsPerInch -size "$bookSize" xc:white \
    -fill none -stroke black -strokewidth 6 \
    -draw "rectangle 130,130 1618,2350" \
    -strokewidth 2 -draw "rectangle 150,150 1598,2330" \
    -fill black -stroke none -gravity north \
    -font DejaVu-Serif-Bold -pointsize 16 -annotate +0+440 "${lines[0]}" \
    -font DejaVu-Serif-Italic -pointsize 12 -annotate +0+620 "${lines[1]}" \
    -stroke black -strokewidth 5 -fill white -gravity northwest \
    -draw "polygon 814,1440 934,1440 964,1900 784,1900" \
    -fill black -draw "polygon 804,1580 944,1580 950,1660 798,1660" \
    -draw "polygon 792,1760 956,1760 962,1840 786,1840" \
    -fill white -draw "rectangle 824,1340 924,1440" \
    -fill black -draw "polygon 804,1340 944,1340 874,1260" \
    -fill none -strokewidth 4 \
    -draw "line 940,1380 1180,1300" -draw "line 940,1400 1200,1400" \
    -draw "line 940,1420 1180,1500" -draw "line 808,1380 568,1300" \
    -draw "line 808,1400 548,1400" -draw "line 808,1420 568,1500" \
    -draw "polyline 480,1900 640,1880 784,1900" \
    -draw "polyline 964,1900 1100,1885 1268,1900" \
    -draw "path 'M 430,1960 Q 520,1930 610,1960 T 790,1960 T 970,1960 T 1150,1960 T 1330,1960'" \
    -draw "path 'M 500,2020 Q 590,1990 680,2020 T 860,2020 T 1040,2020 T 1220,2020'" \
    -stroke none -fill black -gravity north \
    -font DejaVu-Serif -pointsize 11 -annotate +0+860 "${lines[2]}" \
    -font DejaVu-Serif-Bold -pointsize 11 -annotate +0+2120 "${lines[3]}" \
    -font DejaVu-Serif-Italic -pointsize 7 -annotate +0+2230 "${lines[4]}" \
    "$1"
}

drawTextPage() { # text.txt pageNumber out.png
  local heading body
  heading=$(head -n 1 "$1")
  body=$(tail -n +3 "$1")
  convert -density 300 -units PixelsPerInch -size "$bookSize" xc:white -fill black \
    -font DejaVu-Serif-Italic -pointsize 8 -gravity north -annotate +0+140 "$runningHead" \
    -draw "line $bookMargin,230 $((1748 - bookMargin)),230" \
    -font DejaVu-Serif-Bold -pointsize 15 -gravity northwest -annotate "+$bookMargin+320" "$heading" \
    \( -size "${bookTextWidth}x" -background white -font DejaVu-Serif -pointsize 11 \
    -interline-spacing 4 caption:"$body" \) \
    -gravity northwest -geometry "+$bookMargin+500" -composite \
    -font DejaVu-Serif -pointsize 9 -gravity south -annotate +0+140 "$2" \
    "$3"
}

makeBook() {
  local pages=() number=1
  drawTitlePage "$work/title.png"
  encodeBitonal "$work/title.png" "$work/book-0.djvu"
  pages+=("$work/book-0.djvu")
  for text in "$story"/page-*.txt; do
    drawTextPage "$text" "$number" "$work/page.png"
    encodeBitonal "$work/page.png" "$work/book-$number.djvu"
    pages+=("$work/book-$number.djvu")
    number=$((number + 1))
  done
  djvm -c "$here/Harrow-Light.djvu" "${pages[@]}"
}

# The colour plate: A5 at 200 dpi, a dusk scene over the headland of the story.
drawPlate() { # out.ppm
  local w=1166 h=1654
  convert -size "${w}x1000" gradient:'#1b2a6b-#f7b267' \
    \( -size "${w}x654" gradient:'#2c6e8f-#0b2233' \) -append \
    -fill '#ffe08a' -stroke '#ffd04d' -strokewidth 6 -draw "circle 300,860 300,760" \
    -stroke none -fill '#ffd04d80' -draw "rectangle 0,1010 ${w},1030" \
    -fill '#ffe08a60' -draw "rectangle 120,1060 480,1072" -draw "rectangle 200,1110 420,1120" \
    -fill '#2f4f2f' -draw "polygon 560,1000 700,880 860,820 1020,860 1166,800 1166,1200 620,1200" \
    -fill '#3e6b3e' -draw "polygon 640,1200 760,1010 900,960 1166,990 1166,1300 600,1300" \
    -fill '#fffbe6' -draw "polygon 880,960 940,960 955,700 865,700" \
    -fill '#c0392b' -draw "polygon 869,760 951,760 948,800 872,800" \
    -draw "polygon 874,860 946,860 943,900 877,900" \
    -fill '#333333' -draw "rectangle 870,640 950,700" \
    -fill '#ffeb99' -draw "rectangle 884,652 936,694" \
    -fill '#c0392b' -draw "polygon 860,640 960,640 910,580" \
    -fill '#fff5b380' -draw "polygon 936,660 1166,560 1166,780 936,690" \
    -draw "polygon 884,660 380,500 380,760 884,690" \
    -fill '#ffffffcc' -draw "circle 160,180 163,180" -draw "circle 420,120 423,120" \
    -draw "circle 700,210 703,210" -draw "circle 1010,110 1013,110" -draw "circle 560,330 562,330" \
    -fill '#5a3a22' -draw "polygon 260,1330 480,1330 450,1380 290,1380" \
    -fill '#f4f1e8' -draw "polygon 365,1325 365,1190 445,1320" \
    -stroke '#5a3a22' -strokewidth 4 -draw "line 365,1190 365,1330" -stroke none \
    -fill '#f4f1e8' -draw "roundrectangle 60,1420 1106,1610 24,24" \
    -fill '#1b2a6b' -font DejaVu-Serif-Bold -pointsize 44 -gravity north \
    -annotate +0+1440 "Plate I. Harrow Point at dusk" \
    -fill '#444444' -font DejaVu-Serif-Italic -pointsize 30 \
    -annotate +0+1510 "Two long flashes and a short one, every twenty seconds." \
    -fill '#666666' -font DejaVu-Sans -pointsize 22 \
    -annotate +0+1560 "Drawn for the Quarvel samples. Public domain." \
    -depth 8 "$1"
}

makePlate() {
  drawPlate "$work/plate.ppm"
  c44 -dpi 200 -slice 72+11+8+6 "$work/plate.ppm" "$here/Harrow-Point-Plate.djvu"
}

# Letter-size notes page (a different page size from the book) and a colour
# chart whose pure primaries make colour faults easy to see after conversion.
drawNotesPage() { # out.png
  local heading body
  heading=$(head -n 1 "$notes/notes.txt")
  body=$(tail -n +3 "$notes/notes.txt")
  convert -density 300 -units PixelsPerInch -size 2550x3300 xc:white -fill black \
    -font DejaVu-Sans-Bold -pointsize 18 -gravity northwest -annotate +300+300 "$heading" \
    -draw "rectangle 300,440 2250,450" \
    \( -size 1950x -background white -font DejaVu-Sans -pointsize 12 \
    -interline-spacing 14 caption:"$body" \) \
    -gravity northwest -geometry +300+560 -composite \
    -font DejaVu-Sans -pointsize 9 -gravity south -annotate +0+200 "Field notes, page 1" \
    "$1"
}

drawChart() { # out.ppm
  local w=1700 h=2200 names=(Red Green Blue Cyan Magenta Yellow)
  local colours=('#ff0000' '#00ff00' '#0000ff' '#00ffff' '#ff00ff' '#ffff00')
  local args=() i x y
  for i in "${!colours[@]}"; do
    x=$((150 + (i % 3) * 480))
    y=$((420 + (i / 3) * 560))
    args+=(-fill "${colours[$i]}" -draw "rectangle $x,$y $((x + 420)),$((y + 420))")
    args+=(-fill black -annotate "+$((x + 10))+$((y + 440))" "${names[$i]}")
  done
  convert -size "${w}x${h}" xc:white \
    -fill black -font DejaVu-Sans-Bold -pointsize 64 -gravity north -annotate +0+150 "Field notes: colour chart" \
    -gravity northwest -font DejaVu-Sans -pointsize 44 "${args[@]}" \
    \( -size 160x1400 gradient:black-white -rotate -90 \) -geometry +150+1620 -composite \
    \( -size 160x1400 gradient:'#ff0000-#0000ff' -rotate -90 \) -geometry +150+1860 -composite \
    -fill black -annotate +150+1790 "Grey ramp" -annotate +150+2030 "Red to blue" \
    -depth 8 "$1"
}

makeNotes() {
  drawNotesPage "$work/notes.png"
  encodeBitonal "$work/notes.png" "$work/notes-1.djvu"
  drawChart "$work/chart.ppm"
  c44 -dpi 200 -slice 72+11+8+6 "$work/chart.ppm" "$work/notes-2.djvu"
  djvm -c "$here/Field-Notes.djvu" "$work/notes-1.djvu" "$work/notes-2.djvu"
}

makeBook
makePlate
makeNotes
