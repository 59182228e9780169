#!/usr/bin/env bash
# compare-open-memory.sh <build dir> [bytes]: peak memory of opening a whole log into a tab, as a
# multiple of the file's size, beside vim opening the same file (vim -es reads it whole, as an
# editor must). Best of 3 runs each, every run a fresh process. Makes a log of [bytes] (default
# 160 MiB) with make-big-log.sh in a temporary folder, removed at the end.
set -euo pipefail
build=$1
bytes=${2:-167772160}
bench="$build/bench/bench_document_open"
[ -x "$bench" ] || { echo "compare-open-memory: $bench is not built."; exit 1; }
tmp=$(mktemp -d "${TMPDIR:-/tmp}/quorvex-compare-open-XXXXXX")
trap 'rm -rf "$tmp"' EXIT
log=$(bash "$(dirname "$0")/make-big-log.sh" "$bytes" "$tmp")
size=$(stat -c %s "$log")

best_ours=""
for run in 1 2 3; do
  ratio=$("$bench" --file="$log" --benchmark_filter=BM_OpenWholeFilePeak --benchmark_format=json 2>/dev/null |
          python3 -c 'import json,sys; print(json.load(sys.stdin)["benchmarks"][0]["peak_rss_over_file_size"])')
  best_ours=$(python3 -c "import sys; a=sys.argv[1]; b=float(sys.argv[2]); print(b if a=='' else min(float(a), b))" "$best_ours" "$ratio")
done
echo "quorvex whole-file open: peak RSS / file size = $(printf %.2f "$best_ours") (best of 3, $((size / 1048576)) MiB)"

if command -v vim > /dev/null && [ -x /usr/bin/time ]; then
  best_vim=""
  for run in 1 2 3; do
    kb=$(/usr/bin/time -f %M vim -es -n -u NONE -i NONE -c 'q!' "$log" 2>&1 > /dev/null | tail -1)
    ratio=$(python3 -c "print($kb * 1024 / $size)")
    best_vim=$(python3 -c "import sys; a=sys.argv[1]; b=float(sys.argv[2]); print(b if a=='' else min(float(a), b))" "$best_vim" "$ratio")
  done
  echo "vim -es: peak RSS / file size = $(printf %.2f "$best_vim") (best of 3)"
  python3 -c "import sys; print(f'ratio quorvex / vim: {float(sys.argv[1]) / float(sys.argv[2]):.2f}')" "$best_ours" "$best_vim"
fi
