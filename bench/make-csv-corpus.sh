#!/usr/bin/env bash
# make-csv-corpus.sh <big.csv> [<head.csv>] [rows]
# Writes `rows` (default 10,000,000) rows of id,timestamp,customer_id,score,region,status,amount,
# payload (about 1.1 GB at the default) and, when a second path is given, the first 3,500,000
# rows of it (about 380 MB) as a second file.
set -eu
big=$1
head_file=${2:-}
rows=${3:-10000000}
awk -v rows="$rows" 'BEGIN {
  srand(7);
  split("us-east-1 us-west-2 eu-west-1 ap-south-1", regions, " ");
  split("ok pending failed refunded", states, " ");
  print "id,timestamp,customer_id,score,region,status,amount,payload";
  for (i = 1; i <= rows; i++) {
    printf "%d,2026-01-%02dT%02d:%02d:%02dZ,%d,%.2f,%s,%s,%.2f,payload-%08x-%08x-%08x-%s\n",
      i, 1 + i % 28, i % 24, i % 60, (i * 7) % 60, 100000 + (i * 7919) % 900000, (i % 1000) / 10.0,
      regions[1 + i % 4], states[1 + (i * 3) % 4], (i * 37 % 100000) / 100.0, i * 2654435761 % 4294967296, i * 40503 % 4294967296, i * 2246822519 % 4294967296,
      (i % 3 == 0 ? "\"quoted, with comma\"" : "plain");
  }
}' > "$big"
if [ -n "$head_file" ]; then head -n 3500001 "$big" > "$head_file"; fi
