#!/usr/bin/env bash
# compare-highlight-wc.sh <build dir>: the highlighter's background pass over a 100 MB
# Python-like file beside `wc -l` on the same file (best of 3 each, in the same run), and the
# first screen of style runs of a 1 GiB log beside a 10 MB one. The files are made in a
# temporary folder that is removed at the end.
set -euo pipefail
. "$(dirname "$0")/tool-timing.sh"
build=$1
bench="$build/bench/bench_highlight"
[ -x "$bench" ] || { echo "compare-highlight-wc: $bench is not built."; exit 1; }
tmp=$(mktemp -d "${TMPDIR:-/tmp}/quorvex-compare-highlight-XXXXXX")
trap 'rm -rf "$tmp"' EXIT
py="$tmp/big.py"
python3 - "$py" <<'PY'
import sys
block = ("class Worker{n}(Base):\n"
         "    \"\"\"Handles the queue of jobs for shard {n}.\"\"\"\n"
         "    def run(self, jobs, limit={n}):\n"
         "        # take at most limit jobs, skip the ones already done\n"
         "        for i, job in enumerate(jobs[:limit]):\n"
         "            if job.state == 'done' or job.id in self.seen:\n"
         "                continue\n"
         "            self.total += job.cost * 1.5e3 + 0x{n:x}\n"
         "            print(f\"job {{job.id}}: {{job.state}}\", i)\n"
         "        return self.total\n"
         "\n")
with open(sys.argv[1], "w") as f:
    written, n = 0, 0
    while written < 100_000_000:
        text = block.format(n=n)
        f.write(text)
        written += len(text)
        n += 1
PY
log=$(bash "$(dirname "$0")/make-big-log.sh" 1073741824 "$tmp")
cat "$py" > /dev/null
"$bench" --file="$py" --big="$log" --benchmark_filter='BM_HighlightPass|BM_FirstScreenRuns' \
  --benchmark_repetitions=3 --benchmark_out="$tmp/ours.json" --benchmark_out_format=json > "$tmp/bench.log" 2>&1

best_wc=$(best_of_3 wc -l "$py")
python3 - "$tmp/ours.json" "$best_wc" "$(stat -c %s "$py")" <<'PY'
import json, sys
runs = [b for b in json.load(open(sys.argv[1]))["benchmarks"] if b.get("run_type") == "iteration"]
wc_s, size = float(sys.argv[2]), int(sys.argv[3])
def best(name, key, pick):
    values = [b[key] for b in runs if b["name"].startswith(name) and key in b]
    return pick(values) if values else float("nan")
rate = best("BM_HighlightPass", "pass_mb_per_s", max)
wc_rate = size / wc_s / 1e6
print(f"wc -l: {wc_rate:.0f} MB/s (best of 3)")
print(f"highlight pass: {rate:.0f} MB/s in slices = {rate / wc_rate:.3f} x wc -l (best of 3)")
print(f"max_slice_ms: {best('BM_HighlightPass', 'max_slice_ms', min):.2f} (goal 5, limit 8)")
print(f"mean_slice_ms: {best('BM_HighlightPass', 'mean_slice_ms', min):.2f}")
big = best("BM_FirstScreenRuns", "first_screen_ms", min)
small = best("BM_FirstScreenRuns", "small_first_screen_ms", min)
calls = best("BM_FirstScreenRuns", "provider_calls", max)
print(f"first_screen_ms: {big:.2f} on 1 GiB, {small:.2f} on 10 MB (limit 10 and 2 x small + 1 = {2 * small + 1:.2f})")
print(f"provider calls per row: {calls / 60:.2f} (limit 2)")
PY
