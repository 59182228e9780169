#!/usr/bin/env bash
# compare-open-wc.sh <build dir> [bytes] [file]: the time-sliced open's scan of a log with
# multi-byte text beside `wc -l` on the same file, warm (cached as a file read from disk is), best
# of 3 each in the same run, and the ratio of their bytes a second; then the first screen, the
# finish and the cancel; then the user's road: the program as a process that opens the file
# (mapped, its line index built) and ends (`quorvex --bench-open`), its start included, beside
# `wc -l`, best of 3 each, and the index's line count checked against `wc -l`'s (the run fails
# when it indexed nothing or another count). Makes a log of [bytes] (default 500 MB) with
# make-big-log.sh in a temporary folder removed at the end, unless [file] names one.
set -euo pipefail
. "$(dirname "$0")/tool-timing.sh"
build=$1
bytes=${2:-524288000}
bench="$build/bench/bench_timesliced_open"
[ -x "$bench" ] || { echo "compare-open-wc: $bench is not built."; exit 1; }
tmp=$(mktemp -d "${TMPDIR:-/tmp}/quorvex-compare-open-XXXXXX")
trap 'rm -rf "$tmp"' EXIT
log=${3:-$(bash "$(dirname "$0")/make-big-log.sh" --multibyte "$bytes" "$tmp")}
size=$(stat -c %s "$log")
# The log is measured as a file read from disk is cached: written out, dropped from the page cache
# and read back. Just written, its pages sit in the cache in the small pieces the writes made,
# which costs a mapping about half again as many page faults as a file read from disk.
python3 - "$log" <<'PY'
import os, sys
fd = os.open(sys.argv[1], os.O_RDONLY)
os.fdatasync(fd)
os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
os.close(fd)
PY
cat "$log" > /dev/null

export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
"$bench" --file="$log" --benchmark_repetitions=3 --benchmark_out="$tmp/ours.json" --benchmark_out_format=json \
  > "$tmp/bench.log" 2>&1 || { cat "$tmp/bench.log"; exit 1; }

best_wc=$(best_of_3 wc -l "$log")
python3 - "$tmp/ours.json" "$best_wc" "$size" <<'PY'
import json, sys
runs = [b for b in json.load(open(sys.argv[1]))["benchmarks"] if b.get("run_type") == "iteration"]
wc_s, size = float(sys.argv[2]), int(sys.argv[3])
def best(name, counter):
    values = [b[counter] for b in runs if b["name"].startswith(name) and counter in b]
    return min(values) if values else float("nan")
scan_s = best("BM_OpenScan", "scan_ms") / 1000.0
print(f"file: {size} bytes")
print(f"wc -l (best of 3): {wc_s * 1000:.1f} ms, {size / wc_s / 1e9:.2f} GB/s")
print(f"scan (best of 3): {scan_s * 1000:.1f} ms, {size / scan_s / 1e9:.2f} GB/s, ratio {wc_s / scan_s:.2f} x wc -l")
for name, counter, goal in (("BM_OpenFirstScreen", "first_screen_ms", 20), ("BM_OpenScan", "finish_ms", None),
                            ("BM_OpenScan", "finish_step_ms", 16), ("BM_OpenCancel", "cancel_ms", 16)):
    value = best(name, counter)
    print(f"{counter} (best of 3): {value:.1f} ms" + (f" (goal {goal} ms)" if goal else ""))
PY

# The process road. The index counts one line more than the file has line feeds (the line after
# the last one, empty when the file ends with one).
program="$build/bin/quorvex"
[ -x "$program" ] || { echo "compare-open-wc: $program is not built."; exit 1; }
"$program" --bench-open --file "$log" > "$tmp/open.txt" 2>&1 || { cat "$tmp/open.txt"; echo "compare-open-wc: the open failed."; exit 1; }
best_open=$(best_of_3 "$program" --bench-open --file "$log")
best_wc=$(best_of_3 wc -l "$log")
indexed=$("$program" --bench-scroll --file "$log" --scroll-lines 1000000000000 | tr -d '\r' | sed -n 's/^scanned_lines=//p')
feeds=$(wc -l < "$log")
python3 - "$best_open" "$best_wc" "$size" <<'PY'
import sys
ours, wc, size = float(sys.argv[1]), float(sys.argv[2]), int(sys.argv[3])
print(f"process open and index (quorvex --bench-open, best of 3): {ours * 1000:.1f} ms, {size / ours / 1e9:.2f} GB/s")
print(f"wc -l beside it (best of 3): {wc * 1000:.1f} ms, {size / wc / 1e9:.2f} GB/s")
print(f"process ratio {wc / ours:.2f} x wc -l's speed (goal 1.0 or more)")
PY
echo "indexed lines: ${indexed:-none}, wc -l line feeds: $feeds"
if [ -z "$indexed" ] || [ "$indexed" -lt 1 ] || [ "$indexed" -ne $((feeds + 1)) ]; then
  echo "compare-open-wc: the index holds ${indexed:-no} lines where the file has $((feeds + 1)): it measured nothing."
  exit 1
fi
