#!/usr/bin/env bash
# compare-replace-all-sed.sh <build dir> [bytes]: Replace All of "pending" by "waiting" over a
# mapped CSV of [bytes] (default 200 MiB, about 750,000 matches per 200 MiB) and its Undo, beside
# sed making the same replacement into a pipe: time and peak resident set, each as its best of 3
# fresh processes, and the peak as a multiple of the file's size. Exits 1 when ours does no work
# or its peak is above 3 x the file.
set -euo pipefail
build=$1
bytes=${2:-209715200}
bench="$build/bench/bench_replace_all"
[ -x "$bench" ] || { echo "compare-replace-all-sed: $bench is not built."; exit 1; }
tmp=$(mktemp -d "${TMPDIR:-/tmp}/quorvex-compare-replace-XXXXXX")
trap 'rm -rf "$tmp"' EXIT
csv="$tmp/orders.csv"
python3 - "$csv" "$bytes" <<'PY'
import sys
path, size = sys.argv[1], int(sys.argv[2])
states = ["ok", "pending", "failed", "refunded"]
with open(path, "w", newline="") as out:
    out.write("id,customer,status,amount,region\n")
    written, n, chunk = 0, 0, []
    while written < size:
        line = f"{n},{100000 + n * 7919 % 900000},{states[n % 4]},{n * 37 % 10000}.{n % 100:02d},eu-west-{n % 3}\n"
        chunk.append(line)
        written += len(line)
        n += 1
        if len(chunk) == 100000:
            out.write("".join(chunk))
            chunk = []
    out.write("".join(chunk))
PY
size=$(stat -c %s "$csv")
matches=$(grep -o pending "$csv" | wc -l)

best() { python3 -c "import sys; a=sys.argv[1]; b=float(sys.argv[2]); print(b if a=='' else min(float(a), b))" "$@"; }
ours_s="" ours_peak="" replaced=0
for run in 1 2 3; do
  json=$("$bench" --file="$csv" --benchmark_format=json 2>/dev/null)
  read -r s peak replaced < <(python3 -c 'import json,sys; b=json.load(sys.stdin)["benchmarks"][0]; print(b.get("replace_s", 0) + b.get("undo_s", 0), b.get("peak_rss_mb", 0), int(b.get("replaced", 0)))' <<< "$json")
  ours_s=$(best "$ours_s" "$s")
  ours_peak=$(best "$ours_peak" "$peak")
done
sed_s="" sed_peak=""
for run in 1 2 3; do
  start=$(date +%s.%N)
  kb=$( { /usr/bin/time -f %M sed 's/pending/waiting/g' "$csv" | wc -c > "$tmp/sed.count"; } 2>&1 | tail -1)
  end=$(date +%s.%N)
  sed_s=$(best "$sed_s" "$(python3 -c "print($end - $start)")")
  sed_peak=$(best "$sed_peak" "$(python3 -c "print($kb / 1024)")")
done
mb=$((size / 1048576))
printf 'file: %s MiB, %s matches (grep -o | wc -l)\n' "$mb" "$matches"
printf 'quorvex Replace All + Undo: %.2f s, peak RSS %.0f MiB = %.2f x the file (best of 3, %s replaced)\n' \
  "$ours_s" "$ours_peak" "$(python3 -c "print($ours_peak * 1048576 / $size)")" "$replaced"
printf 'sed s/pending/waiting/g into a pipe: %.2f s, peak RSS %.1f MiB (best of 3)\n' "$sed_s" "$sed_peak"
printf 'ratio quorvex / sed: time %.2f, peak RSS %.1f\n' "$(python3 -c "print($ours_s / max($sed_s, 1e-9))")" \
  "$(python3 -c "print($ours_peak / max($sed_peak, 1e-9))")"
[ "$replaced" -gt 0 ] || { echo "compare-replace-all-sed: nothing was replaced"; exit 1; }
python3 -c "import sys; sys.exit(0 if $ours_peak * 1048576 <= 3 * $size else 1)" ||
  { echo "compare-replace-all-sed: the peak is above 3 x the file"; exit 1; }
