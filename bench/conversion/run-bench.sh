#!/bin/bash
# The whole conversion run (quarvel-convert: deployment, the three tools,
# clean-up) against the same three tools started one after another from a
# shell script, on the 50-page benchmark book, side by side, runs interleaved.
# Reports the median wall times, their ratio, and the program's own peak
# memory (VmHWM of quarvel-convert itself; the tools are separate processes).
# Usage: run-bench.sh BUILD_DIR [RUNS] [BOOK.djvu]   (the book is made when not given)
set -euo pipefail
build=$(cd "$1" && pwd)
runs=${2:-5}
here=$(cd "$(dirname "$0")" && pwd)
tools=$build/toolset
program=$build/bin/quarvel-convert

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
book=${3:-$scratch/book.djvu}
[ -s "$book" ] || sh "$here/../toolchain/make-book.sh" "$book" >/dev/null

now() { date +%s.%N; }

# The three tools exactly as the run starts them, in a private work folder.
direct_run() {
    local work=$scratch/direct-work out=$scratch/direct-out
    rm -rf "$work" "$out"; mkdir -m 700 "$work"; mkdir "$out"
    "$tools/DjVuConvert.exe" "$book" /silent "/convert=$work/book.tif"
    "$tools/tiff2pdf.exe" "$work/book.tif" -o "$work/book.pdf"
    "$tools/calibre/ebook-convert.exe" "$work/book.pdf" "$out/book.mobi" >/dev/null 2>&1
    rm -f "$work/book.tif" "$work/book.pdf"
    test -s "$out/book.mobi"
}

# The whole run as a user starts it; timed like the direct run, with nothing
# else running beside it.
program_run() {
    local work=$scratch/program-work out=$scratch/program-out
    rm -rf "$work" "$out"; mkdir -m 700 "$work"; mkdir "$out"
    TEMP=$work "$program" --out "$out" "$book" >/dev/null 2>&1
    test -s "$out/book.mobi"
}

# One more run, not timed, watched every 20 ms: the program's own peak memory
# (VmHWM only grows, so its last reading is the peak, give or take the last
# 20 ms), its own processor time, and whether some other DjVuConvert.exe ran
# meanwhile (the run waits for every process of that name). The watching
# starts processes of its own, so it stays out of the timed runs.
program_probe() {
    local work=$scratch/program-work out=$scratch/program-out
    rm -rf "$work" "$out"; mkdir -m 700 "$work"; mkdir "$out"
    TEMP=$work "$program" --out "$out" "$book" >/dev/null 2>&1 &
    local pid=$! hwm t n=0
    peak=0 ticks=0 foreign=no
    while kill -0 "$pid" 2>/dev/null; do
        if [ $((n++ % 5)) -eq 0 ] && pgrep -x DjVuConvert.exe | grep -qvx "$(pgrep -x -P "$pid" DjVuConvert.exe || echo none)"; then
            foreign=yes
        fi
        hwm=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)
        [ -n "$hwm" ] && peak=$hwm
        # utime + stime of the program alone (fields 14 and 15), in clock ticks.
        t=$(awk '{print $14 + $15}' "/proc/$pid/stat" 2>/dev/null || true)
        [ -n "$t" ] && ticks=$t
        sleep 0.02
    done
    wait "$pid"
    test -s "$out/book.mobi"
}

median() { sort -g | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }

timed() { local t0 t1; t0=$(now); "$1"; t1=$(now); echo "$t1 - $t0" | bc -l >>"$scratch/$2"; }

# The order alternates so that a drift in the machine's load favours neither.
for i in $(seq "$runs"); do
    if [ $((i % 2)) -eq 1 ]; then
        timed direct_run direct; timed program_run program
    else
        timed program_run program; timed direct_run direct
    fi
    printf 'run %d: direct %.2f s, program %.2f s\n' "$i" "$(tail -1 "$scratch/direct")" "$(tail -1 "$scratch/program")"
done

direct_median=$(median <"$scratch/direct")
program_median=$(median <"$scratch/program")
program_probe
printf 'median direct %.2f s, median program %.2f s, ratio %.3f\n' "$direct_median" "$program_median" \
    "$(echo "$program_median / $direct_median" | bc -l)"
printf 'program own CPU time: %.2f s\n' "$(echo "$ticks / $(getconf CLK_TCK)" | bc -l)"
printf 'load average at the end: %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)"
printf 'program peak memory (VmHWM): %d KiB\n' "$peak"
printf 'another DjVuConvert.exe seen during the watched run: %s\n' "$foreign"
