#!/usr/bin/env bash
# compare-archive-grep.sh [build dir] [bytes]: the search inside compressed files (what Find in
# Files does with a .gz, .zst, .xz or .bz2 file) beside `<tool> -dc file | grep -c`, in one run. A
# log of [bytes] (default 120 MB) is made with make-big-log.sh and compressed with gzip, zstd, xz
# and bzip2 at their default levels; on each, a literal, a case-insensitive phrase and a regular
# expression are searched. Ours is bench_archive_search (Platform_Archive::Scan; it counts the
# lines with a match). Every time is the best of 3; the ratio is ours over theirs (below 1 is
# faster). Counts that differ from grep's are printed as MISMATCH and make the run fail.
set -euo pipefail
build=${1:-build}
bytes=${2:-125829120}
bench="$build/bench/bench_archive_search"
[ -x "$bench" ] || { echo "compare-archive-grep: $bench is not built"; exit 1; }
for tool in gzip zstd xz bzip2; do
  command -v $tool > /dev/null || { echo "compare-archive-grep: $tool is not installed"; exit 1; }
done
export LC_ALL=C.UTF-8
echo "cores: $(nproc); load average: $(cut -d' ' -f1-3 /proc/loadavg)"
dir=$(mktemp -d "${TMPDIR:-/tmp}/quorvex-archive-grep.XXXXXX")
trap 'rm -rf "$dir"' EXIT
log=$(bash "$(dirname "$0")/make-big-log.sh" "$bytes" "$dir")
gzip -k "$log"
zstd -q -k "$log"
xz -k -T1 "$log"
bzip2 -k "$log"
literal=$(sed -n 5000p "$log" | grep -o 'id=[0-9]*')
rm -f "$log"

now_ns() { date +%s%N; }
ratio() { python3 -c "import sys; a,b=float(sys.argv[1]),float(sys.argv[2]); print('%.2f' % (a/b if b > 0 else float('inf')))" "$1" "$2"; }
# theirs <tool> <file> <grep options> <pattern>: "best_ms count"
theirs() {
  local best=999999999 t0 t1 k ms n=0
  for k in 1 2 3; do
    t0=$(now_ns)
    # shellcheck disable=SC2086
    n=$("$1" -dc "$2" | grep $3 -- "$4" || true)
    t1=$(now_ns)
    ms=$(( (t1 - t0) / 1000000 ))
    (( ms < best )) && best=$ms
  done
  echo "$best $n"
}
# ours <file> <flags> <pattern>: "best_ms lines"
ours() {
  QUORVEX_BENCH_FILE="$1" QUORVEX_BENCH_FLAGS="$2" QUORVEX_BENCH_PATTERN="$3" "$bench" --benchmark_format=csv \
    2> /dev/null | python3 -c '
import csv, sys
rows = [r for r in csv.reader(sys.stdin) if r and r[0].startswith("BM_") and not r[0].endswith(("_mean", "_median", "_stddev", "_cv"))]
best = min(rows, key=lambda r: float(r[2]))
print("%.0f" % float(best[2]), best[7].split("=")[1])'
}

failed=0
printf '%-7s %-15s %9s %11s %9s %7s\n' kind search ours "tool|grep" lines ratio
for ext in gz zst xz bz2; do
  case $ext in gz) tool=gzip ;; zst) tool=zstd ;; xz) tool=xz ;; bz2) tool=bzip2 ;; esac
  file="$log.$ext"
  cat "$file" > /dev/null
  while IFS=$'\t' read -r name flags gopts pattern; do
    read -r o_ms o_n < <(ours "$file" "$flags" "$pattern")
    read -r t_ms t_n < <(theirs "$tool" "$file" "$gopts" "$pattern")
    printf '%-7s %-15s %7sms %9sms %9s %7s\n' "$ext" "$name" "$o_ms" "$t_ms" "$o_n" "$(ratio "$o_ms" "$t_ms")"
    if [ "$o_n" != "$t_n" ]; then
      echo "MISMATCH in $ext $name: ours $o_n lines, grep $t_n"
      failed=1
    fi
  done < <(printf '%s\t%s\t%s\t%s\n' literal 1 "-c -F" "$literal" ignoring-case 0 "-c -i -F" "REQUEST FAILED" \
             regex 5 "-c -E" 'id=123[0-9]{2}7')
done
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
exit $failed
