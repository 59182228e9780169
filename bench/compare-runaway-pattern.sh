#!/usr/bin/env bash
# compare-runaway-pattern.sh <build dir>: a pattern that backtracks without end, (a+)+$, given to
# the filter and the stream-replace commands over one long run of a's, many short runs on one
# line, many short lines and a long line that matches at its end, beside `grep -E` on the same
# file (whose automaton does not backtrack), best of 3 each in the same run. Every run of ours
# must stop with the match limit's error (exit 1) and within 10 s (a run without a bound takes
# minutes); prints our time, grep's and the ratio.
set -euo pipefail
build=${1:-build}
quorvex="$build/bin/quorvex"
[ -x "$quorvex" ] || { echo "compare-runaway-pattern: build quorvex first"; exit 1; }

dir=$(mktemp -d "${TMPDIR:-/tmp}/quorvex-runaway.XXXXXX")
trap 'rm -rf "$dir"' EXIT
export LC_ALL=C

now_ms() { date +%s%3N; }
ratio() { python3 -c "import sys; a,b=float(sys.argv[1]),float(sys.argv[2]); print('%.2f' % (a/b if b > 0 else float('inf')))" "$1" "$2"; }

python3 - "$dir" <<'PY'
import sys
d, run = sys.argv[1], "a" * 22 + "b"
open(d + "/one-long-run.txt", "w").write("x," + "a" * 40 + "b\n")
open(d + "/short-runs-one-line.txt", "w").write("x," + run * 700 + "\n")
open(d + "/short-lines.txt", "w").write(("x," + run + "\n") * 700)
open(d + "/long-line-matches.txt", "w").write("x," + run * 700 + "aaaa\n")
PY

failed=0
for input in one-long-run short-runs-one-line short-lines long-line-matches; do
  F="$dir/$input.txt"
  for road in filter stream-replace; do
    best=999999999
    for k in 1 2 3; do
      t0=$(now_ms)
      if [ "$road" = filter ]; then
        set +e; "$quorvex" --filter '(a+)+$' --in "$F" --out "$dir/o.txt" > "$dir/msg.txt" 2>&1; code=$?; set -e
      else
        set +e; "$quorvex" --stream-replace --pattern '(a+)+$' --replace-pattern Z --in "$F" --out "$dir/o.txt" > "$dir/msg.txt" 2>&1; code=$?; set -e
      fi
      t1=$(now_ms)
      (( t1 - t0 < best )) && best=$((t1 - t0))
      if [ "$code" != 1 ] || ! grep -q "match limit exceeded" "$dir/msg.txt"; then
        echo "$road over $input: exit $code, $(cat "$dir/msg.txt")"; failed=1
      fi
    done
    theirs=999999999
    for k in 1 2 3; do
      t0=$(now_ms); grep -E '(a+)+$' "$F" | cat > "$dir/g.txt" || true; t1=$(now_ms)
      (( t1 - t0 < theirs )) && theirs=$((t1 - t0))
    done
    (( best > 10000 )) && { echo "$road over $input: ${best} ms, over the 10 s bound"; failed=1; }
    printf '%-15s %-20s quorvex %6s ms (stopped, exit 1), grep -E %4s ms, ratio %s\n' "$road" "$input" "$best" "$theirs" "$(ratio "$best" "$theirs")"
  done
done
exit $failed
