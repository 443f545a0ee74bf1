#!/bin/bash
# quarvel-convert --jobs 2 against --jobs 1 on the same mixed library
# (make-documents.sh), side by side in one run: rounds alternate which goes
# first, so a drift in the machine's load favours neither. Reports each
# round with the processor time the conversion used (the program and all its
# tools) and how busy the whole machine was meanwhile, then the medians and
# their ratio, and the median of the rounds' ratios (goal: at most 0.75).
# Usage: run-bench.sh BUILD_DIR [ROUNDS] [LIBRARY_DIR]  (the library is made when not given)
set -euo pipefail
build=$(cd "$1" && pwd)
rounds=${2:-5}
here=$(cd "$(dirname "$0")" && pwd)
program=$build/bin/quarvel-convert

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
library=${3:-$scratch/library}
if [ ! -d "$library" ]; then sh "$here/make-documents.sh" "$library" >/dev/null 2>&1; fi
documents=$(find "$library" -maxdepth 1 -iname '*.djvu' | wc -l)
cores=$(nproc)

# Busy and total clock ticks of all processors so far (/proc/stat).
ticks() { awk '/^cpu / {busy = $2 + $3 + $4 + $7 + $8; print busy, busy + $5 + $6}' /proc/stat; }

# One whole library run; every book must be there afterwards. Appends the
# wall time, the processor time of the program with everything it started,
# and the machine's busy share (all processes, ours included).
timed() { # jobs
    local work=$scratch/work-$1 out=$scratch/out-$1 before after
    rm -rf "$work" "$out"; mkdir -m 700 "$work"; mkdir "$out"
    before=$(ticks)
    TEMP=$work /usr/bin/time -f '%e %U %S' -o "$scratch/time" \
        "$program" --jobs "$1" --out "$out" "$library" >"$scratch/log-$1" 2>&1
    after=$(ticks)
    [ "$(find "$out" -name '*.mobi' | wc -l)" -eq "$documents" ]
    read -r wall user system <"$scratch/time"
    echo "$wall" >>"$scratch/times-$1"
    echo "$before $after" | awk -v w="$wall" -v u="$user" -v s="$system" \
        '{printf "%.1f s (cpu %.1f s, machine %.0f%% busy)", w, u + s, 100 * ($3 - $1) / ($4 - $2)}' >"$scratch/last-$1"
}

median() { sort -g | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }

echo "library: $documents documents, $(du -sh "$library" | cut -f1); $cores processors; load at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
for i in $(seq "$rounds"); do
    if [ $((i % 2)) -eq 1 ]; then timed 1; timed 2; else timed 2; timed 1; fi
    one=$(tail -1 "$scratch/times-1"); two=$(tail -1 "$scratch/times-2")
    echo "$two / $one" | bc -l >>"$scratch/ratios"
    printf 'round %d: --jobs 1 %s, --jobs 2 %s, ratio %.3f\n' "$i" "$(cat "$scratch/last-1")" \
        "$(cat "$scratch/last-2")" "$(tail -1 "$scratch/ratios")"
done
m1=$(median <"$scratch/times-1")
m2=$(median <"$scratch/times-2")
printf 'median --jobs 1 %.1f s, median --jobs 2 %.1f s, ratio of the medians %.3f, median of the round ratios %.3f\n' \
    "$m1" "$m2" "$(echo "$m2 / $m1" | bc -l)" "$(median <"$scratch/ratios")"
printf 'load average at the end: %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)"
