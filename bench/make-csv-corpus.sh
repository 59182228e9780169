#!/usr/bin/env bash
# make-csv-corpus.sh <big.csv> [<head.csv>] [rows]
# Writes `rows` (default 10,000,000) rows of id,timestamp,customer_id,score,region,status,amount,
# payload (about 1.1 GB at the default) and, when a second path is given, the first 3,500,000
# rows of it (about 380 MB) as a second file.
#
# make-csv-corpus.sh --sql <folder> [rows]
# The SQL benchmarks' corpus, made by the analytical engine (build/bench/duckdb_direct, the
# library at $QUORVEX_DUCKDB_LIB or build/bin/libduckdb.so): <folder>/csv_1gb.csv with `rows`
# (default 25,000,000, about 1 GB) rows of id,customer_id,status,amount,region,score, and
# <folder>/csv_1gb_join.csv with id,status,amount of the same ids in hashed order.
set -eu
if [ "${1:-}" = "--sql" ]; then
  folder=$2
  rows=${3:-25000000}
  here=$(cd "$(dirname "$0")/.." && pwd)
  direct=${QUORVEX_BUILD_DIR:-$here/build}/bench/duckdb_direct
  lib=${QUORVEX_DUCKDB_LIB:-${QUORVEX_BUILD_DIR:-$here/build}/bin/libduckdb.so}
  mkdir -p "$folder"
  sql=$(mktemp)
  trap 'rm -f "$sql"' EXIT
  cat > "$sql" <<SQL
COPY (SELECT i AS id, 100000 + (i * 7919) % 900000 AS customer_id, ['ok','pending','failed','refunded'][1 + (i * 3) % 4] AS status, round((i * 37 % 100000) / 100.0, 2) AS amount, ['us-east-1','us-west-2','eu-west-1','ap-south-1'][1 + i % 4] AS region, (i % 1000) / 10.0 AS score FROM range($rows) t(i)) TO '$folder/csv_1gb.csv' (HEADER, DELIMITER ',');
COPY (SELECT i AS id, ['ok','pending','failed','refunded'][1 + (i * 5) % 4] AS status, round((i * 53 % 100000) / 100.0, 2) AS amount FROM range($rows) t(i) ORDER BY hash(i)) TO '$folder/csv_1gb_join.csv' (HEADER, DELIMITER ',');
SQL
  "$direct" --lib "$lib" --sql "$sql" --runs 1
  exit 0
fi
big=$1
head_file=${2:-}
rows=${3:-10000000}
awk -v rows="$rows" 'BEGIN {
  srand(7);
  split("us-east-1 us-west-2 eu-west-1 ap-south-1", regions, " ");
  split("ok pending failed refunded", states, " ");
  print "id,timestamp,customer_id,score,region,status,amount,payload";
  for (i = 1; i <= rows; i++) {
    # Every third payload holds a comma, so the whole field is quoted.
    q = (i % 3 == 0) ? "\"" : "";
    printf "%d,2026-01-%02dT%02d:%02d:%02dZ,%d,%.2f,%s,%s,%.2f,%spayload-%08x-%08x-%08x-%s%s\n",
      i, 1 + i % 28, i % 24, i % 60, (i * 7) % 60, 100000 + (i * 7919) % 900000, (i % 1000) / 10.0,
      regions[1 + i % 4], states[1 + (i * 3) % 4], (i * 37 % 100000) / 100.0, q, i * 2654435761 % 4294967296, i * 40503 % 4294967296, i * 2246822519 % 4294967296,
      (i % 3 == 0 ? "quoted, with comma" : "plain"), q;
  }
}' > "$big"
if [ -n "$head_file" ]; then head -n 3500001 "$big" > "$head_file"; fi
