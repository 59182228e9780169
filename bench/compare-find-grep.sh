#!/usr/bin/env bash
# compare-find-grep.sh [build dir] [sizes...]: the search of a big mapped log beside the tools a
# user would run instead, in one run: grep -c / -ci / -cE and ripgrep's rg -c / -ci. For each log
# size (default 1 GiB and 256 MiB) it generates, with make-big-log.sh, an ASCII log, the same log
# with one non-ASCII byte at its end, a log of mixed scripts, and (for the smallest size) a log
# with CR LF breaks; on each it runs the searches below. Ours is bench_find_file: Find All (every
# match with its UTF-16 position) and the count of matching lines (Find All, then the lines),
# after the file is mapped as the editor maps it. Every time is the best of 3 with the file in the
# page cache; the ratio is ours over theirs (below 1 is faster). The counts of matching lines
# must equal grep's and rg's: a difference is printed as MISMATCH and makes the run fail.
#
# ripgrep comes from Debian (apt-get install ripgrep); without it its columns are skipped. grep
# runs in the C.UTF-8 locale, as a user's UTF-8 session has it. The files are removed afterwards.
set -euo pipefail
build=${1:-build}
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1073741824 268435456)
bench="$build/bench/bench_find_file"
[ -x "$bench" ] || { echo "compare-find-grep: $bench is not built"; exit 1; }
here=$(dirname "$0")
have_rg=1
if ! command -v rg > /dev/null; then
  have_rg=0
  echo "ripgrep (rg, Debian package ripgrep) is not installed: its columns are skipped"
else
  echo "ripgrep: $(rg --version | head -1)"
fi
echo "grep: $(grep --version | head -1); cores: $(nproc); load average: $(cut -d' ' -f1-3 /proc/loadavg)"
export LC_ALL=C.UTF-8

dir=$(mktemp -d "${TMPDIR:-/tmp}/quorvex-find-grep.XXXXXX")
trap 'rm -rf "$dir"' EXIT
failed=0

now_ns() { date +%s%N; }
best_of_3() {  # the best wall time in ms of the command; its output goes to $dir/out.txt
  local best=999999999 t0 t1 k ms
  for k in 1 2 3; do
    # Not to /dev/null: grep then stops at the first match.
    t0=$(now_ns); "$@" > "$dir/out.txt" || true; t1=$(now_ns)
    ms=$(( (t1 - t0) / 1000000 ))
    (( ms < best )) && best=$ms
  done
  echo "$best"
}
ratio() { python3 -c "import sys; a,b=float(sys.argv[1]),float(sys.argv[2]); print('%.2f' % (a/b if b > 0 else float('inf')))" "$1" "$2"; }

# ours <file> <cases file>: "name find_ms count_ms matches lines" per case, best of 3 each.
ours() {
  QUORVEX_BENCH_FILE="$1" QUORVEX_BENCH_CASES="$2" "$bench" --benchmark_format=csv 2> /dev/null | python3 -c '
import csv, sys
best = {}
for r in csv.reader(sys.stdin):
    if not r or not r[0].startswith("BM_") or r[0].endswith(("_mean", "_median", "_stddev", "_cv")):
        continue
    kind, name = r[0].split("/")[0], r[0].split("/")[1]
    # name,iterations,real_time,cpu_time,time_unit,bytes_per_second,items_per_second,label,...
    t = float(r[2])
    counts = dict(kv.split("=") for kv in r[7].split())
    key = (name, kind)
    if key not in best or t < best[key][0]:
        best[key] = (t, counts["matches"], counts["lines"])
names = []
for name, kind in best:
    if name not in names:
        names.append(name)
for n in names:
    f, c = best[(n, "BM_FindAll")], best[(n, "BM_CountLines")]
    print(n, "%.0f" % f[0], "%.0f" % c[0], f[1], c[2])'
}

# A case is "name S flags S pattern S grep options S rg options", S the unit separator (patterns
# may hold anything printable).
S=$'\x1f'
case_of() { local IFS=$S; echo "$*"; }
run_file() {  # run_file <label> <file> <cases...>
  local label=$1 file=$2
  shift 2
  local cases="$dir/cases.tsv" c
  : > "$cases"
  for c in "$@"; do
    IFS=$S read -r name flags pattern gopts ropts <<< "$c"
    printf '%s\t%s\t%s\n' "$name" "$flags" "$pattern" >> "$cases"
  done
  cat "$file" > /dev/null  # into the page cache
  echo
  echo "$label ($(du -h "$file" | cut -f1), $(wc -l < "$file") lines):"
  printf '  %-22s %9s %9s %9s %9s %9s %7s %7s %7s %7s\n' search find-all count grep-c rg-c lines "÷grep" "÷rg" "all÷rg" "matches"
  while read -r name find_ms count_ms matches lines; do
    local line pattern gopts ropts g_ms g_n r_ms=- r_n=- rr=- ar=-
    line=$(printf '%s\n' "$@" | grep -F -m1 "$name$S")
    IFS=$S read -r _ _ pattern gopts ropts <<< "$line"
    # shellcheck disable=SC2086
    g_ms=$(best_of_3 grep $gopts -- "$pattern" "$file")
    g_n=$(cat "$dir/out.txt")
    if [ "$have_rg" = 1 ]; then
      # shellcheck disable=SC2086
      r_ms=$(best_of_3 rg $ropts -- "$pattern" "$file")
      r_n=$(cat "$dir/out.txt")
      [ -n "$r_n" ] || r_n=0
      rr=$(ratio "$count_ms" "$r_ms")
      ar=$(ratio "$find_ms" "$r_ms")
    fi
    printf '  %-22s %7sms %7sms %7sms %7sms %9s %7s %7s %7s %7s\n' "$name" "$find_ms" "$count_ms" "$g_ms" "$r_ms" "$lines" \
      "$(ratio "$count_ms" "$g_ms")" "$rr" "$ar" "$matches"
    if [ "$lines" != "$g_n" ] || { [ "$have_rg" = 1 ] && [ "$lines" != "$r_n" ]; }; then
      echo "  MISMATCH in $name: ours $lines lines, grep $g_n, rg $r_n"
      failed=1
    fi
  done < <(ours "$file" "$cases")
}

for size in "${sizes[@]}"; do
  ascii=$(bash "$here/make-big-log.sh" "$size" "$dir")
  high="$dir/high-$size.log"
  cp "$ascii" "$high"
  printf 'one last line with caf\xc3\xa9\n' >> "$high"
  multi=$(bash "$here/make-big-log.sh" --multibyte "$size" "$dir")
  literal=$(sed -n 5000p "$ascii" | grep -o 'id=[0-9]*')
  mliteral=$(sed -n 5000p "$multi" | grep -o 'id=[0-9]*')
  ignoring=$(case_of ignoring-case 0 "REQUEST FAILED" "-c -i -F" "-c -i -F")
  common=(
    "$(case_of literal 1 "$literal" "-c -F" "-c -F")"
    "$ignoring"
    "$(case_of regex 5 'id=123[0-9]{2}7' "-c -E" "-c")"
    "$(case_of regex-no-literal 5 '(timeout|failed) (pool|done)' "-c -E" "-c")"
  )
  run_file "ASCII log" "$ascii" "${common[@]}"
  run_file "The same log with one non-ASCII byte" "$high" "$ignoring"
  run_file "Mixed-script log" "$multi" \
    "$(case_of literal 1 "$mliteral" "-c -F" "-c -F")" \
    "$ignoring" \
    "$(case_of cyrillic 1 "ошибка соединение" "-c -F" "-c -F")" \
    "$(case_of cyrillic-ignoring-case 0 "ЗАПРОС ВЫПОЛНЕН" "-c -i -F" "-c -i -F")" \
    "$(case_of regex 5 'id=123[0-9]{2}7' "-c -E" "-c")" \
    "$(case_of regex-no-literal 5 '(ошибка|失败) (кэш|日志)' "-c -E" "-c")"
  if [ "$size" = "${sizes[-1]}" ]; then
    crlf=$(bash "$here/make-big-log.sh" --crlf "$size" "$dir")
    run_file "CR LF log" "$crlf" "${common[@]}"
    rm -f "$crlf"
  fi
  rm -f "$ascii" "$high" "$multi"
done
echo
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
exit $failed
