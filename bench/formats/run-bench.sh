#!/bin/bash
# The whole run (quarvel-convert) on the 50-page benchmark book into each
# book format, side by side: the formats take turns within every round, in
# a rotating order. Reports each format's median wall time and its ratio to
# MOBI's.
# Usage: run-bench.sh BUILD_DIR [ROUNDS] [BOOK.djvu]   (the book is made when not given)
set -euo pipefail
build=$(cd "$1" && pwd)
rounds=${2:-5}
here=$(cd "$(dirname "$0")" && pwd)
program=$build/bin/quarvel-convert

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
book=${3:-$scratch/book.djvu}
[ -s "$book" ] || sh "$here/../toolchain/make-book.sh" "$book" >/dev/null
export TEMP=$scratch/work
mkdir -m 700 "$TEMP"

formats=(mobi azw3 epub)
declare -A times
for ((round = 0; round < rounds; round++)); do
    for ((i = 0; i < ${#formats[@]}; i++)); do
        format=${formats[(i + round) % ${#formats[@]}]}
        out=$scratch/out-$format
        rm -rf "$out"; mkdir "$out"
        start=$(date +%s.%N)
        "$program" --format "$format" --out "$out" "$book" >/dev/null 2>&1
        end=$(date +%s.%N)
        test -s "$out/book.$format"
        times[$format]+="$(echo "$end - $start" | bc) "
    done
done

median() { tr ' ' '\n' | grep . | sort -g | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }
mobi=$(echo "${times[mobi]}" | median)
printf '%-6s %10s %8s\n' format "median s" "to mobi"
for format in "${formats[@]}"; do
    m=$(echo "${times[$format]}" | median)
    printf '%-6s %10.2f %8.3f\n' "$format" "$m" "$(echo "$m / $mobi" | bc -l)"
done
