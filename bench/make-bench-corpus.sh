#!/usr/bin/env bash
# make-bench-corpus.sh [--full] [dev root]: writes the benchmark suite's corpus (seeded, never
# committed) into <dev root>/bench/corpus/ (the argument, else $QUORVEX_DEVROOT, else the current
# folder):
#   csv_100mb.csv       id,timestamp,customer_id,score,region,status,amount,payload; ids 1..N
#                       unique, score 0-100, six regions, four statuses, amounts with two decimals
#   csv_100mb_join.csv  id,status,amount,details,category for every other id of the first
#   log_100mb.log       the log of make-archive-corpus.sh
# --full adds csv_1gb.csv, csv_1gb_join.csv and log_2gb.log after checking the free space.
set -euo pipefail
full=0
if [ "${1:-}" = "--full" ]; then full=1; shift; fi
root=${1:-${QUORVEX_DEVROOT:-.}}
out="$root/bench/corpus"
mkdir -p "$out"

# csv_pair <main> <join> <bytes of the main file>
csv_pair() {
  awk -v target="$3" -v main="$1" -v join="$2" 'BEGIN {
    srand(20261227);
    split("us-east-1 us-west-2 eu-west-1 eu-central-1 ap-south-1 sa-east-1", regions, " ");
    split("COMPLETED PENDING FAILED REFUNDED", states, " ");
    h = "id,timestamp,customer_id,score,region,status,amount,payload";
    print h > main; written = length(h) + 1;
    print "id,status,amount,details,category" > join;
    for (i = 1; written < target; i++) {
      line = sprintf("%d,2026-08-%02dT%02d:%02d:%02d.000Z,CUST-%04d,%.1f,%s,%s,%.2f,payload_%08x",
                     i, 1 + i % 28, i % 24, i % 60, (i * 7) % 60, int(rand() * 10000), int(rand() * 1001) / 10,
                     regions[1 + int(rand() * 6)], states[1 + int(rand() * 4)], int(rand() * 10000000) / 100,
                     int(rand() * 4294967295));
      print line > main; written += length(line) + 1;
      if (i % 2 == 1)
        printf "%d,%s,%.2f,details_%d,cat_%c\n", i, states[1 + int(rand() * 4)], int(rand() * 100000) / 100, i,
               97 + int(rand() * 5) > join;
    }
  }'
}

need() {  # need <bytes>: refuses when the corpus folder's volume has less free space
  local free
  free=$(df -P -B1 "$out" | awk 'NR == 2 { print $4 }')
  [ "$free" -gt "$1" ] || { echo "make-bench-corpus: $1 bytes are needed in $out, $free are free."; exit 1; }
}

need $((200 * 1048576))
csv_pair "$out/csv_100mb.csv" "$out/csv_100mb_join.csv" 104857600
bash "$(dirname "$0")/make-archive-corpus.sh" "$root" > /dev/null
rm -f "$out/log_100mb.log.bz2" "$out/log_100mb.log.xz"
if [ $full = 1 ]; then
  need $((3700 * 1048576))
  csv_pair "$out/csv_1gb.csv" "$out/csv_1gb_join.csv" 1073741824
  for _ in $(seq 20); do cat "$out/log_100mb.log"; done | head -c 2147483648 > "$out/log_2gb.log"
fi
ls -l "$out"
