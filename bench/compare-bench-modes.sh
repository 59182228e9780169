#!/usr/bin/env bash
# compare-bench-modes.sh <build dir>: the program's core, find and P1 benchmark modes at their full
# sizes (core 256 MiB and 1 GiB, find on the 256 MiB log, P1 256 MiB); each report carries the
# outside tools' best of 3 (wc -l, grep, rg, diff, cat) beside our times. The datasets go to a
# temporary folder removed at the end.
set -euo pipefail
build=$1
exe="$build/bin/quorvex"
[ -x "$exe" ] || { echo "compare-bench-modes: $exe is not built."; exit 1; }
tmp=$(mktemp -d "${TMPDIR:-/tmp}/quorvex-bench-modes-XXXXXX")
trap 'rm -rf "$tmp"' EXIT
export TMPDIR=$tmp QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
"$exe" --bench-core --bench-keep-data  # the find mode below reads its 256 MiB log
"$exe" --bench-find --bench-file "$tmp/quorvex-$(id -u)/QuorvexBench/dataset_256mb.log"
rm -f "$tmp/quorvex-$(id -u)/QuorvexBench/"dataset_*.log
"$exe" --bench-p1
