#!/usr/bin/env bash
# check-bench-find.sh <quorvex>: --bench-find on a generated 32 MiB log counts every NEEDLE line
# and reports the outside tools beside it.
set -u
exe=$1
log=$TMPDIR/find_32mb.log
expected=$(python3 - "$log" <<'PY'
import sys
target, written, n, hits = 32 * 1048576, 0, 0, 0
with open(sys.argv[1], "wb") as f:
    while written < target:
        n += 1
        error = n % 40 == 0
        hits += error
        line = ("2026-01-01T00:00:00Z %s id=%08d payload=alpha beta gamma delta\r\n"
                % ("ERROR token=NEEDLE" if error else "INFO token=none", n)).encode()
        f.write(line)
        written += len(line)
print(hits)
PY
)
report=$("$exe" --bench-find --bench-file "$log") || { echo "$report"; exit 1; }
echo "$report"
echo "$report" | grep -qx "matches=$expected" || { echo "expected matches=$expected"; exit 1; }
echo "$report" | grep -q "^ref_search_grep_ms=[0-9]" || { echo "no grep time beside ours"; exit 1; }
rm -f "$log"
