#!/usr/bin/env bash
# compare-open-wc.sh <build dir> [bytes] [file]: the time-sliced open's scan of a log with
# multi-byte text beside `wc -l` on the same file, warm, best of 3 each in the same run, and the
# ratio of their bytes a second; then the first screen, the finish and the cancel. Makes a log of
# [bytes] (default 500 MB) with make-big-log.sh in a temporary folder removed at the end, unless
# [file] names one.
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
