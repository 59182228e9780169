#!/usr/bin/env bash
# compare-wrap-fold.sh <build dir>: the editor's display-row count under word wrap (120 columns)
# of a 30 MB text beside `fold -s -w 120 F | wc -l` in the same run, best of 3 each, and the step
# of one edit (insert, row counts, the caret's row). The text is made in a temporary folder that
# is removed at the end.
set -euo pipefail
. "$(dirname "$0")/tool-timing.sh"
build=$1
bench="$build/bench/bench_view_rows"
[ -x "$bench" ] || { echo "compare-wrap-fold: $bench is not built."; exit 1; }
tmp=$(mktemp -d "${TMPDIR:-/tmp}/quorvex-compare-wrap-XXXXXX")
trap 'rm -rf "$tmp"' EXIT
text="$tmp/prose.txt"
python3 - "$text" <<'PY'
import random, sys
rnd = random.Random(20261226)
words = "the editor wraps long lines at word boundaries while short-lived rows/columns stay whole and every letter shows".split()
with open(sys.argv[1], "w") as f:
    written = 0
    while written < 30_000_000:
        line = " ".join(rnd.choice(words) for _ in range(rnd.randint(1, 40))) + "\n"
        f.write(line)
        written += len(line)
PY
cat "$text" > /dev/null
"$bench" --file="$text" --benchmark_repetitions=3 --benchmark_out="$tmp/ours.json" \
  --benchmark_out_format=json > "$tmp/bench.log" 2>&1

best=$(best_of_3 sh -c 'fold -s -w 120 "$1" | wc -l' fold "$text")
rows=$(fold -s -w 120 "$text" | wc -l)
python3 - "$tmp/ours.json" "$best" "$rows" <<'PY'
import json, sys
runs = [b for b in json.load(open(sys.argv[1]))["benchmarks"] if b.get("run_type") == "iteration"]
fold_s, fold_rows = float(sys.argv[2]), int(sys.argv[3])
def best(name):
    return min(b["real_time"] for b in runs if b["name"].startswith(name))
count_ms = best("BM_WrapRowCount")
rows = [b["rows"] for b in runs if b["name"].startswith("BM_WrapRowCount")][0]
edit_us = best("BM_WrapEditRowCount")
print(f"fold -s -w 120 | wc -l: {fold_s * 1000:.1f} ms, {fold_rows} rows (best of 3)")
print(f"row count at 120 columns: {count_ms:.1f} ms, {int(rows)} rows = {count_ms / (fold_s * 1000):.2f} x fold (goal 1.0, limit 2.0)")
print(f"edit step: {edit_us / 1000:.3f} ms (goal 1 ms)")
PY
