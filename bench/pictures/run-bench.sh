#!/bin/bash
# DjVuConvert into a TIFF: a reference build against this one, this one also
# with the picture folder (PNG, then GIF), all four taking turns in every
# round. Prints each one's median wall and processor time (user + system)
# and their ratios to the reference, then the median size of a grey page's
# PNG and GIF.
# Usage: run-bench.sh REFERENCE.exe BUILD.exe BOOK.djvu [ROUNDS] [/fit=WxH]
set -eu
reference=$1
build=$2
book=$3
rounds=${4:-3}
fit=${5:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

for round in $(seq "$rounds"); do
    for kind in reference tiff png gif; do
        rm -rf "$work/out.tif" "$work/pictures"
        case $kind in
        reference) command=("$reference" "$book" /silent "/convert=$work/out.tif") ;;
        tiff) command=("$build" "$book" /silent "/convert=$work/out.tif") ;;
        png) command=("$build" "$book" /silent "/convert=$work/out.tif" "/pictures=$work/pictures") ;;
        gif) command=("$build" "$book" /silent "/convert=$work/out.tif" "/pictures=$work/pictures" /gif) ;;
        esac
        [ -n "$fit" ] && command+=("$fit")
        /usr/bin/time -f "$kind %e %U %S" -a -o "$work/times" "${command[@]}" > /dev/null
        if [ "$kind" != reference ] && [ "$kind" != tiff ] && [ "$round" = 1 ]; then
            stat -c %s "$work"/pictures/*."$kind" | median > "$work/size-$kind"
        fi
    done
done

wall() { awk -v k="$1" '$1 == k { print $2 }' "$work/times" | median; }
cpu() { awk -v k="$1" '$1 == k { print $3 + $4 }' "$work/times" | median; }
echo "kind wall_s cpu_s wall_ratio cpu_ratio"
for kind in reference tiff png gif; do
    awk -v k="$kind" -v w="$(wall $kind)" -v c="$(cpu $kind)" -v rw="$(wall reference)" -v rc="$(cpu reference)" \
        'BEGIN { printf "%s %.2f %.2f %.3f %.3f\n", k, w, c, w / rw, c / rc }'
done
echo "median grey page: PNG $(cat "$work/size-png") bytes, GIF $(cat "$work/size-gif") bytes"
