#!/usr/bin/env bash
# compare-csv-sort.sh <build dir> [split bytes] [sort rows]: the tabular core beside GNU sort.
# Makes 1 GB of CSV and two files of 10,000,000 rows in a temporary folder (removed at the end),
# runs bench_csv_tabular on them, times `LC_ALL=C sort -s -t, -k2,2` (and -k2,2n) on the same
# files, and prints the ratios (GNU sort's time over ours: above 1 means we are faster).
set -euo pipefail
build=$1
split_bytes=${2:-1073741824}
sort_rows=${3:-10000000}
bench="$build/bench/bench_csv_tabular"
[ -x "$bench" ] || { echo "compare-csv-sort: $bench is not built."; exit 1; }
tmp=$(mktemp -d "${TMPDIR:-/tmp}/quorvex-compare-csv-XXXXXX")
trap 'rm -rf "$tmp"' EXIT

"$bench" --generate-into="$tmp" --split-bytes="$split_bytes" --sort-rows="$sort_rows"
QUORVEX_BENCH_CSV_DIR="$tmp" "$bench" --benchmark_out="$tmp/ours.json" --benchmark_out_format=json

seconds() {  # seconds <command...>: wall time of one run, output discarded
  local TIMEFORMAT=%R
  { time "$@" > /dev/null; } 2>&1
}
gnu_text=$(seconds env LC_ALL=C sort -s -t, -k2,2 "$tmp/text.csv")
gnu_number=$(seconds env LC_ALL=C sort -s -t, -k2,2n "$tmp/number.csv")
# For scale: our kernels run on one thread, GNU sort on up to eight.
gnu_text1=$(seconds env LC_ALL=C sort --parallel=1 -s -t, -k2,2 "$tmp/text.csv")
gnu_number1=$(seconds env LC_ALL=C sort --parallel=1 -s -t, -k2,2n "$tmp/number.csv")

python3 - "$tmp/ours.json" "$gnu_text" "$gnu_number" "$gnu_text1" "$gnu_number1" <<'PY'
import json, sys
runs = {b["name"].split("/")[0]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
gnu_text, gnu_number, gnu_text1, gnu_number1 = (float(a) for a in sys.argv[2:6])
def secs(name): return runs[name]["real_time"] / 1000.0
for name in ("BM_ReadAndSplitLines", "BM_LocateFieldsInMappedBytes"):
    print(f"{name}: {runs[name]['bytes_per_second'] / 1e6:.0f} MB/s")
rows = int(runs["BM_SortTextColumnInBuffer"]["rows"])
for name, gnu, gnu1, what in (("BM_SortTextColumnInBuffer", gnu_text, gnu_text1, "-k2,2"),
                              ("BM_SortTextColumnTextKeys", gnu_text, gnu_text1, "-k2,2"),
                              ("BM_SortNumericColumnRadix", gnu_number, gnu_number1, "-k2,2n")):
    ours = secs(name)
    print(f"{name}: {ours:.2f} s for {rows} rows (sort {runs[name]['sort_s']:.2f} s); "
          f"LC_ALL=C sort -s -t, {what}: {gnu:.2f} s, ratio {gnu / ours:.2f}; "
          f"with --parallel=1: {gnu1:.2f} s, ratio {gnu1 / ours:.2f}")
PY
