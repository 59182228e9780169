#!/usr/bin/env bash
# compare-filter-correlate.sh <build dir>: the filter command on a 256 MiB log beside
# `grep ERROR F > O` (a literal and a regular expression), and correlate-logs on two 32 MiB logs
# beside `sort -m -s -k1,2`, best of 3 each in the same run, the files in the page cache. Checks
# that the outputs agree (grep's lines with CR LF; the merge's lines without their tags) and
# prints our time over theirs. The files are generated in the temp folder in turn (at most about
# 300 MB at a time) and removed afterwards.
set -euo pipefail
build=${1:-build}
quorvex="$build/bin/quorvex"
gen="$build/bench/bench_log_report"
[ -x "$quorvex" ] && [ -x "$gen" ] || { echo "compare-filter-correlate: build quorvex and bench_log_report first"; exit 1; }

dir=$(mktemp -d "${TMPDIR:-/tmp}/quorvex-filter.XXXXXX")
trap 'rm -rf "$dir"' EXIT
export LC_ALL=C

now_ms() { date +%s%3N; }
best_of_3() {  # best wall time in ms of the command, its output to the file $out
  local best=999999999 t0 t1 k
  for k in 1 2 3; do
    t0=$(now_ms); "$@"; t1=$(now_ms)
    (( t1 - t0 < best )) && best=$((t1 - t0))
  done
  echo "$best"
}
ratio() { python3 -c "import sys; a,b=float(sys.argv[1]),float(sys.argv[2]); print('%.2f' % (a/b if b > 0 else float('inf')))" "$1" "$2"; }

# 3.75 M lines of the log benchmark's mix: about 256 MiB.
# Only the generator runs: the benchmarks are listed, not run.
"$gen" --file="$dir/f256.log" --lines=3750000 --benchmark_list_tests=true > /dev/null 2>&1
# Cut in place (a copy would hold the log twice).
(( $(stat -c %s "$dir/f256.log") > 268435456 )) && truncate -s 268435456 "$dir/f256.log"
cat "$dir/f256.log" > /dev/null
# The generated input is written to disk before the timing: our outputs are flushed, and a flush
# that queues behind the writeback of the benchmark's own input measures the generator.
sync
F="$dir/f256.log"
ours=$(best_of_3 "$quorvex" --filter ERROR --in "$F" --out "$dir/o1.txt")
theirs=$(best_of_3 sh -c "grep ERROR '$F' > '$dir/o2.txt'")
sed 's/$/\r/' "$dir/o2.txt" | cmp -s - "$dir/o1.txt" && same=yes || same=NO
rows=$("$quorvex" --filter ERROR --in "$F" --out "$dir/o1.txt" --json | sed -n 's/.*"rows_out": \([0-9]*\).*/\1/p')
count=$(grep -c ERROR "$F")
echo "filter literal:  quorvex ${ours} ms, grep ${theirs} ms, ratio $(ratio "$ours" "$theirs"); output equal: $same; rows_out $rows, grep -c $count"
rm -f "$dir/o1.txt" "$dir/o2.txt"

ours=$(best_of_3 "$quorvex" --filter 'ERR(OR)? ' --in "$F" --out "$dir/o3.txt")
theirs=$(best_of_3 sh -c "grep -E 'ERR(OR)? ' '$F' > '$dir/o4.txt'")
sed 's/$/\r/' "$dir/o4.txt" | cmp -s - "$dir/o3.txt" && same=yes || same=NO
echo "filter regex:    quorvex ${ours} ms, grep -E ${theirs} ms, ratio $(ratio "$ours" "$theirs"); output equal: $same"
rm -f "$F" "$dir/o3.txt" "$dir/o4.txt"

# Two logs of 32 MiB, generated after the big one is gone (at most about 300 MB on disk at a time).
python3 - "$dir/a.log" "$dir/b.log" <<'PY'
import random, sys
for path, seed in ((sys.argv[1], 1), (sys.argv[2], 2)):
    rnd, ms, size, out = random.Random(seed), 0, 0, []
    while size < 32 << 20:
        ms += rnd.randrange(0, 40)
        s = ms // 1000
        line = "2026-08-21 %02d:%02d:%02d.%03d [w%d] INFO request %d took %dms\n" % (
            s // 3600 % 24, s // 60 % 60, s % 60, ms % 1000, rnd.randrange(16), rnd.randrange(10**6), rnd.randrange(900))
        out.append(line)
        size += len(line)
    open(path, "w").write("".join(out))
PY
cat "$dir/a.log" "$dir/b.log" > /dev/null
sync


ours=$(best_of_3 "$quorvex" --correlate-logs --in "$dir/a.log,$dir/b.log" --out "$dir/m.log" --quiet)
theirs=$(best_of_3 sh -c "sort -m -s -k1,2 '$dir/a.log' '$dir/b.log' > '$dir/s.txt'")
sed 's/^\[[ab]\] //; s/\r$//' "$dir/m.log" | cmp -s - "$dir/s.txt" && same=yes || same=NO
echo "correlate-logs:  quorvex ${ours} ms, sort -m ${theirs} ms, ratio $(ratio "$ours" "$theirs"); lines equal: $same"
# Our output is flushed to disk before it replaces the old one; sort's is not. The same promise:
durable=$(best_of_3 sh -c "sort -m -s -k1,2 '$dir/a.log' '$dir/b.log' > '$dir/s.txt' && sync '$dir/s.txt'")
echo "correlate-logs:  quorvex ${ours} ms, sort -m then sync of its output ${durable} ms, ratio $(ratio "$ours" "$durable")"
