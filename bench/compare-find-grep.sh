#!/usr/bin/env bash
# compare-find-grep.sh <build dir>: literal and regular-expression search over a 200 MB log held
# in memory and over a 1 GiB log that is mapped, beside `grep -c` (and `rg -c` when installed) on
# the same files in the same run. Prints each time (best of 3, the file in the page cache) and our
# time over theirs. The files are generated in the temp folder and removed afterwards.
set -euo pipefail
build=${1:-build}
bench="$build/bench/bench_find_file"
[ -x "$bench" ] || { echo "compare-find-grep: $bench is not built"; exit 1; }

dir=$(mktemp -d "${TMPDIR:-/tmp}/quorvex-find-grep.XXXXXX")
trap 'rm -rf "$dir"' EXIT

literal='code=31337'
pattern='ERROR code=\d+ after \d+ms'
grep_pattern='ERROR code=[0-9]+ after [0-9]+ms'

# An 8 MiB block of log lines, one ERROR line in every 1000, then copies of it.
python3 - "$dir/block.log" <<'EOF'
import sys
lines = []
size = 0
i = 0
while size < 8 << 20:
    if i % 1000 == 999:
        line = "2026-08-21 10:00:02,000 ERROR code=31337 after %dms [ABCDEF_target_XYZ]\n" % (i % 5000)
    else:
        line = ("2026-08-21 10:00:01,%03d INFO [worker-%d] request id=%d took %dms status=200\n"
                % (i % 1000, i % 16, 4000 + i, i % 700))
    lines.append(line)
    size += len(line)
    i += 1
open(sys.argv[1], "w").write("".join(lines))
EOF
make_file() {  # make_file <path> <copies>
  local i
  : > "$1"
  for ((i = 0; i < $2; i++)); do cat "$dir/block.log" >> "$1"; done
}
make_file "$dir/doc200.log" 25    # 200 MiB
make_file "$dir/big1g.log" 128    # 1 GiB

now_ms() { date +%s%3N; }
best_of_3() {  # prints the best wall time in ms of the command
  local best=999999999 t0 t1 k
  for k in 1 2 3; do
    # Not to /dev/null: grep then stops at the first match.
    t0=$(now_ms); "$@" > "$dir/out.txt"; t1=$(now_ms)
    (( t1 - t0 < best )) && best=$((t1 - t0))
  done
  echo "$best"
}

ratio() { python3 -c "import sys; a,b=float(sys.argv[1]),float(sys.argv[2]); print('%.2f' % (a/b if b > 0 else float('inf')))" "$1" "$2"; }

run_ours() {  # run_ours <file> <mapped> -> "literal_ms literal_matches regex_ms regex_matches"
  QUORVEX_BENCH_FILE="$1" QUORVEX_BENCH_MAPPED="$2" QUORVEX_BENCH_LITERAL="$literal" QUORVEX_BENCH_PATTERN="$pattern" \
    "$bench" --benchmark_format=csv 2>/dev/null | python3 -c '
import csv, sys
rows = [r for r in csv.reader(sys.stdin) if r and r[0].startswith("BM_")]
out = {}
for r in rows:
    out[r[0].split("/")[0]] = r
lit, rex = out["BM_FileLiteral"], out["BM_FileRegex"]
# name,iterations,real_time,cpu_time,time_unit,bytes_per_second,items_per_second,label,error_occurred,error_message,matches
print(lit[2], lit[-1], rex[2], rex[-1])'
}

report() {  # report <label> <file> <mapped>
  local label=$1 file=$2 mapped=$3
  read -r lit_ms lit_n rex_ms rex_n < <(run_ours "$file" "$mapped")
  local g_lit g_rex g_lit_n g_rex_n
  cat "$file" > /dev/null  # into the page cache for grep as well
  g_lit=$(best_of_3 grep -c -F "$literal" "$file")
  g_rex=$(best_of_3 grep -c -E "$grep_pattern" "$file")
  g_lit_n=$(grep -c -F "$literal" "$file")
  g_rex_n=$(grep -c -E "$grep_pattern" "$file")
  echo "$label ($(du -h "$file" | cut -f1)):"
  printf '  literal: quorvex %s ms (%s matches), grep -c %s ms (%s lines), ratio %s\n' \
    "$lit_ms" "$lit_n" "$g_lit" "$g_lit_n" "$(ratio "$lit_ms" "$g_lit")"
  printf '  regex:   quorvex %s ms (%s matches), grep -c %s ms (%s lines), ratio %s\n' \
    "$rex_ms" "$rex_n" "$g_rex" "$g_rex_n" "$(ratio "$rex_ms" "$g_rex")"
  if command -v rg >/dev/null; then
    local r_lit r_rex
    r_lit=$(best_of_3 rg -c -F "$literal" "$file")
    r_rex=$(best_of_3 rg -c "$pattern" "$file")
    printf '  rg -c:   literal %s ms (ratio %s), regex %s ms (ratio %s)\n' \
      "$r_lit" "$(ratio "$lit_ms" "$r_lit")" "$r_rex" "$(ratio "$rex_ms" "$r_rex")"
  else
    echo "  rg is not installed"
  fi
}

report "200 MB document in memory" "$dir/doc200.log" 0
report "1 GiB mapped file" "$dir/big1g.log" 1
