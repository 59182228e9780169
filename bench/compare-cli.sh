#!/usr/bin/env bash
# compare-cli.sh <folder> [rows]
# The sql, join and convert commands beside the tools a user would pick instead, on the SQL
# corpus of make-csv-corpus.sh --sql (default 10,000,000 rows): best of 3 wall-clock runs each,
# the load printed first. Each run of a command is followed by one duckdb_direct process running
# the statement the program sends (printed; bench_cli_statement asks the program's own code for
# it, written to the output in place where the program writes a temp beside it and renames it),
# or for convert the engine's own COPY to the format; the ratios are against the statement's own
# time and against the whole duckdb_direct process (start, library load and the database's close,
# as the program's wall time has them). join also beside sort + join(1). Generated files are
# removed. Fails (exit 1) when a run fails or its output holds no rows.
set -eu -o pipefail
folder=$1
rows=${2:-10000000}
here=$(cd "$(dirname "$0")/.." && pwd)
build=${QUORVEX_BUILD_DIR:-$here/build}
export QUORVEX_DUCKDB_LIB=${QUORVEX_DUCKDB_LIB:-$build/bin/libduckdb.so}
q=$build/bin/quorvex
direct=$build/bench/duckdb_direct
statement=$build/bench/bench_cli_statement
F=$folder/csv_1gb.csv
G=$folder/csv_1gb_join.csv
[ -f "$F" ] || bash "$here/bench/make-csv-corpus.sh" --sql "$folder" "$rows"
out=$folder/out
sink=$folder/stdout  # what the commands print goes to a file, never /dev/null
sqlfile=$(mktemp)
trap 'rm -f "$sqlfile" "$out" "$out.tsv" "$out.jsonl" "$sink" "$folder"/s1 "$folder"/s2' EXIT
uptime

fail() { echo "compare-cli: $*" >&2; exit 1; }
rows_in() {  # fails unless the file $1 holds at least $2 lines (a header and a row, or one JSON line)
  [ "$(head -n "$2" "$1" 2>/dev/null | wc -l)" -eq "$2" ] || fail "$3 wrote no rows to $1"
}
# Before a run its output is dated back (contents and cached pages left as they are, so a run
# replaces a file as a user's second run does); after it, the file must be newer and hold rows.
date_back() { [ ! -e "$1" ] || touch -d '2000-01-01' "$1"; }
written() {
  [ -e "$1" ] && [ "$(stat -c %Y "$1")" -gt 946771200 ] || fail "$3 did not write $1"
  rows_in "$@"
}
best() {  # best of 3 of the command, in ms
  local b=999999999 s e ms
  for _ in 1 2 3; do
    s=$(date +%s%N); "$@" | cat > "$sink" || fail "$* failed: $(head -c 500 "$sink")"; e=$(date +%s%N)
    ms=$(( (e - s) / 1000000 )); [ "$ms" -lt "$b" ] && b=$ms
  done
  echo "$b"
}
engine() {  # best of 3 of one statement in one duckdb_direct process, in ms
  printf '%s\n' "$1" > "$sqlfile"
  "$direct" --lib "$QUORVEX_DUCKDB_LIB" --sql "$sqlfile" --runs 3 | awk '/best [0-9.]+ ms/ && !n { sub(/.*best /, ""); sub(/ ms.*/, ""); print; n = 1 }'
}
ratio() { awk -v a="$2" -v b="$3" -v n="$1" 'BEGIN { printf "%-31s %8.0f ms  %8.0f ms  ratio %.3f\n", n, a, b, a / b }'; }
# beside <name> <statement> <command...>, with $out_of the file both sides write and $rows_of the
# lines it must hold at least: three rounds of one run of the command and one
# duckdb_direct process on the statement, in turn, so that both sides see the same load; before
# each run the disk is synced (not timed), so that no run pays for writing out the output the
# run before left in the page cache (the engine's process leaves its output there). Prints
# the command's best against the best of the statement's own times, then against the best of the
# processes' wall times; sets $a to the command's best.
beside() {
  local name=$1 s e ms st w=999999999 x=999999999 y=999999999
  printf '%s\n' "$2" > "$sqlfile"
  shift 2
  for _ in 1 2 3; do
    date_back "$out_of"
    sync
    s=$(date +%s%N); "$@" | cat > "$sink" || fail "$name failed: $(head -c 500 "$sink")"; e=$(date +%s%N)
    ms=$(( (e - s) / 1000000 )); [ "$ms" -lt "$w" ] && w=$ms
    written "$out_of" "$rows_of" "$name"
    date_back "$out_of"
    sync
    s=$(date +%s%N)
    st=$("$direct" --lib "$QUORVEX_DUCKDB_LIB" --sql "$sqlfile" --runs 1 | awk '/best [0-9]+/ && !n { sub(/.*best /, ""); sub(/[^0-9].*/, ""); print; n = 1 }')
    e=$(date +%s%N)
    [ -n "$st" ] || fail "the engine failed on the $name statement"
    written "$out_of" "$rows_of" "the engine on the $name statement"
    ms=$(( (e - s) / 1000000 )); [ "$ms" -lt "$y" ] && y=$ms
    [ "$st" -lt "$x" ] && x=$st
  done
  ratio "$name vs engine" "$w" "$x"
  ratio "$name vs engine process" "$w" "$y"
  a=$w
}

src="read_csv('$F', auto_detect=true, null_padding=true, header=1)"
Q="SELECT region, count(*) AS n, sum(amount) AS total FROM current GROUP BY region ORDER BY region"
sent=$("$statement" --sql "$Q" --in "$F" --out "$out")
printf 'sql sends: %s\n' "$sent"
out_of=$out rows_of=2
beside sql "$sent" "$q" --sql "$Q" --in "$F" --out "$out"

sent=$("$statement" --join --in "$F" --file2 "$G" --on id=id --out "$out")
printf 'join sends: %s\n' "$sent"
beside join "$sent" "$q" --join --in "$F" --file2 "$G" --on id=id --out "$out"
date_back "$out"
b=$(engine "COPY (SELECT * FROM $src AS t1 INNER JOIN read_csv('$G', auto_detect=true, null_padding=true, header=1) AS t2 ON t1.\"id\" = t2.\"id\") TO '$out' (HEADER, DELIMITER ',');")
[ -n "$b" ] || fail "the engine failed on the join with int keys"
written "$out" 2 "the engine's join with int keys"
ratio "join vs engine, int keys" "$a" "$b"
date_back "$out"
c=$(best bash -c "tail -n +2 '$F' | LC_ALL=C sort -t, -k1,1 > '$folder/s1'; tail -n +2 '$G' | LC_ALL=C sort -t, -k1,1 > '$folder/s2'; LC_ALL=C join -t, '$folder/s1' '$folder/s2' > '$out'")
written "$out" 1 "sort + join"
ratio "join vs sort + join" "$a" "$c"

out_of=$out.tsv rows_of=2
beside "convert tsv" "COPY (SELECT * FROM $src) TO '$out.tsv' (HEADER, DELIMITER '\t');" "$q" --convert --in "$F" --out "$out.tsv"
out_of=$out.jsonl rows_of=1
beside "convert jsonl" "COPY (SELECT * FROM $src) TO '$out.jsonl' (FORMAT JSON);" "$q" --convert --in "$F" --out "$out.jsonl"
