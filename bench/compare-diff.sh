#!/usr/bin/env bash
# compare-diff.sh [work folder] [rows]: the diff command beside the engine running the same two
# statements (the diff COPY and the status count) and beside `diff A B`, best of 3 each, the
# runs of all three in turn.
# A is made by the engine; B has 1% of the rows changed, 0.5% removed and 0.5% added.
# Default 10,000,000 rows; the files are deleted afterwards. Fails (exit 1) when the inputs
# cannot be made or a run does no work (a command fails, or its result holds no rows).
set -u -o pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${QUORVEX_BUILD_DIR:-$here/build}
work=${1:-/tmp/qv_compare_diff}
rows=${2:-10000000}
lib=$build/bin/libduckdb.so
direct=$build/bench/duckdb_direct
mkdir -p "$work"
A=$work/a.csv B=$work/b.csv O=$work/o.csv S=$work/stdout  # what the commands print goes to S, never /dev/null
export QUORVEX_DUCKDB_LIB=$lib
cat > "$work/make.sql" <<SQL
COPY (SELECT i AS id, 'name_' || (i % 1000) AS name, i * 3 % 100000 AS score, 'city_' || (i % 97) AS city FROM range($rows) t(i)) TO '$A' (HEADER, DELIMITER ',');
COPY (SELECT id, CASE WHEN id::BIGINT % 100 = 7 THEN name || '_x' ELSE name END AS name, score, city FROM read_csv('$A', all_varchar=true) WHERE id::BIGINT % 200 <> 3 UNION ALL SELECT ($rows + i)::VARCHAR, 'new', '0', 'c' FROM range($((rows / 200))) t(i)) TO '$B' (HEADER, DELIMITER ',');
SQL
fail() { echo "compare-diff: $*" >&2; rm -rf "$work"; exit 1; }
"$direct" --lib "$lib" --sql "$work/make.sql" --runs 1 | cat > "$S" || fail "the inputs could not be made ($(cat "$S"))"
for f in "$A" "$B"; do
  [ "$(head -n 2 "$f" 2>/dev/null | wc -l)" -eq 2 ] || fail "the input $f holds no rows"
done
rows_in() {  # fails unless the CSV file $1 holds a header and at least one row
  [ "$(head -n 2 "$1" 2>/dev/null | wc -l)" -eq 2 ] || fail "$2 wrote no rows to $1"
}
once() {  # wall milliseconds of one run of "$@" after a sync (not timed: no run pays for writing out
  # what the run before left in the page cache); fails when it fails
  local s e
  sync
  s=$(date +%s%N); "$@" 2>&1 | cat > "$S" || fail "$1 failed: $(head -c 500 "$S")"; e=$(date +%s%N)
  echo $(( (e - s) / 1000000 ))
}
# The same two statements on the engine alone (the program's query, through the program's builder).
sel="SELECT CASE WHEN a.__qv_l IS NULL THEN 'ADDED' WHEN b.__qv_r IS NULL THEN 'REMOVED' WHEN (a.\"name\" IS DISTINCT FROM b.\"name\") OR (a.\"score\" IS DISTINCT FROM b.\"score\") OR (a.\"city\" IS DISTINCT FROM b.\"city\") THEN 'CHANGED' ELSE 'UNCHANGED' END AS _diff_status, COALESCE(a.\"id\", b.\"id\") AS \"id\", a.\"name\" AS \"orig_name\", b.\"name\" AS \"new_name\", a.\"score\" AS \"orig_score\", b.\"score\" AS \"new_score\", a.\"city\" AS \"orig_city\", b.\"city\" AS \"new_city\" FROM (SELECT *, true AS __qv_l FROM read_csv('$A', auto_detect=true, null_padding=true, buffer_size=4194304, header=1, all_varchar=true)) a FULL OUTER JOIN (SELECT *, true AS __qv_r FROM read_csv('$B', auto_detect=true, null_padding=true, buffer_size=4194304, header=1, all_varchar=true)) b ON a.\"id\" IS NOT DISTINCT FROM b.\"id\""
printf "SET max_memory='1024MB'; COPY (%s) TO '%s' (HEADER, DELIMITER ',');\n" "$sel" "$work/d.csv" > "$work/diff.sql"
printf "SELECT _diff_status, count(*) AS cnt FROM read_csv('%s', auto_detect=true, header=true, all_varchar=true) GROUP BY _diff_status;\n" "$work/d.csv" > "$work/count.sql"
uptime
# Three rounds of the command, the engine's two statements and diff(1), in turn, so that a change
# of load falls on every side; the best of each (the engine's two statements each on its own).
q=999999999 d1=999999999 d2=999999999 u=999999999
for _ in 1 2 3; do
  ms=$(once "$build/bin/quorvex" --diff --left "$A" --right "$B" --key id --out "$O" --json) || exit 1
  (( ms < q )) && q=$ms
  rows_in "$O" "quorvex --diff"
  ms=$(once "$direct" --lib "$lib" --sql "$work/diff.sql" --runs 1) || exit 1
  (( ms < d1 )) && d1=$ms
  rows_in "$work/d.csv" "the engine's diff"
  ms=$(once "$direct" --lib "$lib" --sql "$work/count.sql" --runs 1) || exit 1
  (( ms < d2 )) && d2=$ms
  ms=$(once sh -c 'diff "$1" "$2"; [ $? -le 1 ]' diff "$A" "$B") || exit 1  # diff exits 1 when the files differ
  (( ms < u )) && u=$ms
done
d=$((d1 + d2))
"$build/bin/quorvex" --diff --left "$A" --right "$B" --key id --out "$O" --json | grep '"data"' || fail "quorvex --diff gave no data"
/usr/bin/time -f "quorvex --diff peak RSS %M KB" "$build/bin/quorvex" --diff --left "$A" --right "$B" --key id --out "$O" | cat > "$S" ||
  fail "quorvex --diff failed"
echo "quorvex --diff: $q ms; duckdb_direct (COPY + count): $d ms; ratio $(awk "BEGIN{printf \"%.3f\", $q/$d}")"
echo "diff A B: $u ms; ratio $(awk "BEGIN{printf \"%.3f\", $q/$u}")"
"$direct" --lib "$lib" --sql "$work/count.sql" --runs 1 | cat > "$S"
uptime
rm -rf "$work"
exit 0
