#!/usr/bin/env bash
# compare-line-index.sh <build dir> [bytes]: line-index throughput of the mapped large-file view
# beside `wc -l` and a plain memchr count on the same file in the page cache. Makes a log of
# [bytes] (default 2 GiB) in a temporary folder (removed at the end) with make-big-log.sh, then
# runs the open and scroll benchmark modes on it as well.
set -euo pipefail
build=$1
bytes=${2:-2147483648}
bench="$build/bench/bench_line_index"
[ -x "$bench" ] || { echo "compare-line-index: $bench is not built."; exit 1; }
tmp=$(mktemp -d "${TMPDIR:-/tmp}/quorvex-compare-index-XXXXXX")
trap 'rm -rf "$tmp"' EXIT
log=$(bash "$(dirname "$0")/make-big-log.sh" "$bytes" "$tmp")
"$bench" --file="$log" --benchmark_out="$tmp/ours.json" --benchmark_out_format=json

seconds() {  # seconds <command...>: wall time of one run, its output read through a pipe
  local TIMEFORMAT=%R
  { time "$@" | cat > /dev/null; } 2>&1
}
wc_s=$(seconds wc -l "$log")
python3 - "$tmp/ours.json" "$wc_s" "$bytes" <<'PY'
import json, sys
runs = {b["name"]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
wc = float(sys.argv[2]); size = int(sys.argv[3])
print(f"wc -l (timed once here): {size / wc / 1e9:.2f} GB/s")
for name, b in runs.items():
    secs = b["real_time"] / 1000.0
    print(f"{name}: {b['bytes_per_second'] / 1e9:.2f} GB/s ({wc / secs:.2f} x wc -l)")
PY
if [ -x "$build/bin/quorvex" ]; then
  "$build/bin/quorvex" --bench-open --file "$log" --repeats 3 | grep -E '^(open_p95_ms|status)='
  "$build/bin/quorvex" --bench-scroll --file "$log" | grep -E '^(scanned_lines|freeze_over_16ms|max_step_ms|status)='
fi
