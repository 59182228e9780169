#!/usr/bin/env bash
# compare-archive-grep.sh [build dir] [bytes]: the search inside compressed files (what Find in
# Files does with a .gz, .zst, .xz or .bz2 file) beside `<tool> -dc file | grep -c`, in one run. A
# log of [bytes] (default 120 MB) is made with make-big-log.sh and compressed with gzip, zstd, xz
# and bzip2 at their default levels; on each, a literal, a case-insensitive phrase and a regular
# expression are searched. Then a big zip (a source archive of thousands of entries, made from
# this source tree) beside `unzip -p file | grep -c`. Ours is bench_archive_search
# (Platform_Archive::Scan; it counts the lines with a match). Every time is the best of 3; the
# ratio is ours over theirs (below 1 is faster). Counts that differ from grep's are printed as
# MISMATCH and make the run fail.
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

# A big zip: a source archive of thousands of entries (the text files of this source tree, eight
# times over under their own folders, about 40 MB), beside `unzip -p | grep -c`.
command -v unzip > /dev/null || { echo "compare-archive-grep: unzip is not installed"; exit 1; }
zipfile="$dir/sources.zip"
python3 - "$(cd "$(dirname "$0")/.." && pwd)" "$zipfile" <<'PY'
import os, sys, zipfile
root, out = sys.argv[1], sys.argv[2]
files = []
for top in ("src", "tests", "bench", "docs", "data", "scripts"):
    for folder, dirs, names in os.walk(os.path.join(root, top)):
        dirs.sort()
        for name in sorted(names):
            path = os.path.join(folder, name)
            data = open(path, "rb").read()
            if b"\0" in data or not data or not data.endswith(b"\n"):
                continue  # text files whole: unzip -p joins them end to end
            files.append((os.path.relpath(path, root), data))
with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
    for copy in range(8):
        for name, data in files:
            z.writestr("copy%d/%s" % (copy, name), data)
print("zip: %d entries, %d bytes" % (8 * len(files), os.path.getsize(out)), file=sys.stderr)
PY
cat "$zipfile" > /dev/null
# theirs_zip <file> <grep options> <pattern>: "best_ms count"
theirs_zip() {
  local best=999999999 t0 t1 k ms n=0
  for k in 1 2 3; do
    t0=$(now_ns)
    # shellcheck disable=SC2086
    n=$(unzip -p "$1" | grep $2 -- "$3" || true)
    t1=$(now_ns)
    ms=$(( (t1 - t0) / 1000000 ))
    (( ms < best )) && best=$ms
  done
  echo "$best $n"
}
while IFS=$'\t' read -r name flags gopts pattern; do
  read -r o_ms o_n < <(ours "$zipfile" "$flags" "$pattern")
  read -r t_ms t_n < <(theirs_zip "$zipfile" "$gopts" "$pattern")
  printf '%-7s %-15s %7sms %9sms %9s %7s\n' zip "$name" "$o_ms" "$t_ms" "$o_n" "$(ratio "$o_ms" "$t_ms")"
  if [ "$o_n" != "$t_n" ]; then
    echo "MISMATCH in zip $name: ours $o_n lines, grep $t_n"
    failed=1
  fi
done < <(printf '%s\t%s\t%s\t%s\n' literal 1 "-c -F" "RegexBudgetScope" ignoring-case 0 "-c -i -F" "worker thread" \
           regex 5 "-c -E" 'TEST(_F)?\([A-Za-z]+, [A-Z]')

echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
exit $failed
