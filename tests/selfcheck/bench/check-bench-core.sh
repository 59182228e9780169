#!/usr/bin/env bash
# check-bench-core.sh <quorvex>: the core benchmark's smoke run on its generated logs passes, counts
# what the logs hold and leaves no dataset behind; with --bench-keep-data they stay, and a later
# run reuses both logs instead of writing them again.
set -u
exe=$1
out=$TMPDIR/core.csv
"$exe" --bench-core-smoke --bench-out "$out" || { echo "first run failed"; exit 1; }
left=$(ls "$TMPDIR"/quorvex-*/QuorvexBench/dataset_*mb.log 2> /dev/null)
[ -z "$left" ] || { echo "the run left its datasets: $left"; exit 1; }
# scenario,size_mb,file_mb,open x3,search x3,search_matches,filter x3,filter_matches,line_count
awk -F, -v RS='\r\n' 'NR == 2 && !($2 == 32 && $10 == 10346 && $14 == 10346 && $15 == 413870) { bad = 1 }
         NR == 3 && !($2 == 128 && $10 == 41386 && $14 == 41386 && $15 == 1655477) { bad = 1 }
         END { exit bad || NR != 3 }' "$out" || { echo "unexpected counts:"; cat "$out"; exit 1; }
"$exe" --bench-core-smoke --bench-keep-data --bench-out "$out" > /dev/null || { echo "kept run failed"; exit 1; }
folder=$(dirname "$(ls "$TMPDIR"/quorvex-*/QuorvexBench/dataset_32mb.log)")
before=$(stat -c %Y "$folder/dataset_32mb.log" "$folder/dataset_128mb.log")
sleep 1
"$exe" --bench-core-smoke --bench-out "$out" > /dev/null || { echo "second run failed"; exit 1; }
after=$(stat -c %Y "$folder/dataset_32mb.log" "$folder/dataset_128mb.log")
rm -f "$folder/dataset_32mb.log" "$folder/dataset_128mb.log"
[ "$before" = "$after" ] || { echo "the datasets were written again"; exit 1; }
python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); assert len(d["samples"]) == 4 and d["smoke_gate_passed"] == 1' \
  "${out%.csv}.json" || { echo "the JSON report does not read back"; exit 1; }
echo "bench-core-smoke: counts, clean-up, reuse and JSON as expected"
