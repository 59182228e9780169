#!/usr/bin/env bash
# compare-csv-sort.sh <build dir> [split bytes] [sort rows]: the tabular core beside GNU sort.
# Makes 1 GB of CSV and three files of 10,000,000 rows (text, decimal and 64-bit integer keys) in
# a temporary folder (removed at the end), runs bench_csv_tabular on them three times, times
# `LC_ALL=C sort -s -t, -k2,2` (and -k2,2n) on the same files three times, and prints the best
# times and their ratios (GNU sort's time over ours: above 1 means we are faster). The rows our
# numeric sorts wrote must be identical, line for line, to GNU sort's -k2,2n output; a difference
# fails the script.
set -euo pipefail
. "$(dirname "$0")/tool-timing.sh"
build=$1
split_bytes=${2:-1073741824}
sort_rows=${3:-10000000}
bench="$build/bench/bench_csv_tabular"
[ -x "$bench" ] || { echo "compare-csv-sort: $bench is not built."; exit 1; }
tmp=$(mktemp -d "${TMPDIR:-/tmp}/quorvex-compare-csv-XXXXXX")
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/sorted"

"$bench" --generate-into="$tmp" --split-bytes="$split_bytes" --sort-rows="$sort_rows"
QUORVEX_BENCH_CSV_DIR="$tmp" QUORVEX_BENCH_SORTED_DIR="$tmp/sorted" "$bench" --benchmark_repetitions=3 \
  --benchmark_out="$tmp/ours.json" --benchmark_out_format=json > /dev/null

gnu_text=$(best_of_3 env LC_ALL=C sort -s -t, -k2,2 "$tmp/text.csv")
gnu_number=$(best_of_3 env LC_ALL=C sort -s -t, -k2,2n "$tmp/number.csv")
gnu_int64=$(best_of_3 env LC_ALL=C sort -s -t, -k2,2n "$tmp/int64.csv")
# For scale: our kernels run on one thread, GNU sort on up to eight.
gnu_text1=$(best_of_3 env LC_ALL=C sort --parallel=1 -s -t, -k2,2 "$tmp/text.csv")
gnu_number1=$(best_of_3 env LC_ALL=C sort --parallel=1 -s -t, -k2,2n "$tmp/number.csv")
gnu_int641=$(best_of_3 env LC_ALL=C sort --parallel=1 -s -t, -k2,2n "$tmp/int64.csv")

same=0
for f in number int64; do
  LC_ALL=C sort -s -t, -k2,2n "$tmp/$f.csv" > "$tmp/sorted/$f.gnu"
  if cmp -s "$tmp/sorted/$f.csv.2" "$tmp/sorted/$f.gnu"; then
    echo "$f.csv: our numeric sort is identical line for line to LC_ALL=C sort -s -t, -k2,2n"
  else
    differ=$(paste -d, <(cut -d, -f1 "$tmp/sorted/$f.csv.2") <(cut -d, -f1 "$tmp/sorted/$f.gnu") |
             awk -F, '$1 != $2' | wc -l)
    echo "$f.csv: our numeric sort DIFFERS from LC_ALL=C sort -s -t, -k2,2n ($differ rows out of place)"
    same=1
  fi
done

python3 - "$tmp/ours.json" "$gnu_text" "$gnu_number" "$gnu_int64" "$gnu_text1" "$gnu_number1" "$gnu_int641" <<'PY'
import json, sys
runs = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("run_type", "iteration") != "iteration":
        continue
    name = b["name"].split("/")[0]
    if name not in runs or b["real_time"] < runs[name]["real_time"]:
        runs[name] = b
gnu_text, gnu_number, gnu_int64, gnu_text1, gnu_number1, gnu_int641 = (float(a) for a in sys.argv[2:8])
def secs(name): return runs[name]["real_time"] / 1000.0
for name in ("BM_ReadAndSplitLines", "BM_LocateFieldsInMappedBytes"):
    print(f"{name}: {runs[name]['bytes_per_second'] / 1e6:.0f} MB/s")
rows = int(runs["BM_SortTextColumnInBuffer"]["rows"])
for name, gnu, gnu1, what in (("BM_SortTextColumnInBuffer", gnu_text, gnu_text1, "-k2,2"),
                              ("BM_SortTextColumnTextKeys", gnu_text, gnu_text1, "-k2,2"),
                              ("BM_SortNumericColumnRadix", gnu_number, gnu_number1, "-k2,2n"),
                              ("BM_SortInt64ColumnRadix", gnu_int64, gnu_int641, "-k2,2n")):
    ours = secs(name)
    print(f"{name}: {ours:.2f} s for {rows} rows (sort {runs[name]['sort_s']:.2f} s); "
          f"LC_ALL=C sort -s -t, {what}: {gnu:.2f} s, ratio {gnu / ours:.2f}; "
          f"with --parallel=1: {gnu1:.2f} s, ratio {gnu1 / ours:.2f}")
PY
exit $same
