#!/usr/bin/env bash
# compare-cold-start.sh <build dir> [runs]: how long the editor takes from its start to its real
# window shown (`quorvex --test-startup-visibility`) beside a bare runtime window
# (`quorvex_runtime_demo --quit-after-ms=0`), wall clock, the two alternating, [runs] (default
# 20) each. Offscreen always, and under xvfb-run when it is installed. Prints p50, p95 and their
# ratio per platform. Goal: the editor's p95 at most 150 ms.
set -euo pipefail
inside_x=0
if [ "${1:-}" = "--inside-x" ]; then inside_x=1; shift; fi
build=$1
runs=${2:-20}
editor="$build/bin/quorvex"
demo="$build/bin/quorvex_runtime_demo"
[ -x "$editor" ] && [ -x "$demo" ] || { echo "compare-cold-start: build quorvex and quorvex_runtime_demo first."; exit 1; }
tmp=$(mktemp -d "${TMPDIR:-/tmp}/quorvex-compare-cold-XXXXXX")
trap 'rm -rf "$tmp"' EXIT
# Private folders, so that no settings or recovery files of the user are read or written.
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/data" XDG_STATE_HOME="$tmp/state"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_STATE_HOME"

ms() {  # ms <command...>: wall milliseconds of one run, output discarded
  local start end
  start=$(date +%s%N)
  "$@" > /dev/null 2>&1 || true
  end=$(date +%s%N)
  echo $(( (end - start) / 1000000 ))
}

measure() {  # measure <label> <prefix...>: the alternating runs under one platform
  local label=$1; shift
  : > "$tmp/editor.txt"; : > "$tmp/demo.txt"
  for _ in $(seq "$runs"); do
    ms "$@" "$editor" --test-startup-visibility --cli-log="$tmp/v.log" >> "$tmp/editor.txt"
    ms "$@" "$demo" --quit-after-ms=0 >> "$tmp/demo.txt"
  done
  python3 - "$label" "$tmp/editor.txt" "$tmp/demo.txt" <<'PY'
import sys
def pct(values, p):
    values = sorted(values)
    return values[min(len(values) - 1, int(round(p / 100.0 * (len(values) - 1))))]
label, editor, demo = sys.argv[1], [int(x) for x in open(sys.argv[2])], [int(x) for x in open(sys.argv[3])]
e50, e95, d50, d95 = pct(editor, 50), pct(editor, 95), pct(demo, 50), pct(demo, 95)
print(f"{label}: quorvex p50 {e50} ms, p95 {e95} ms; bare window p50 {d50} ms, p95 {d95} ms; "
      f"ratio p50 {e50 / max(d50, 1):.2f}, p95 {e95 / max(d95, 1):.2f}; goal p95 <= 150 ms: "
      f"{'met' if e95 <= 150 else 'missed'}")
PY
  grep -q "status=PASS" "$tmp/v.log" || echo "$label: the visibility report did not pass: $(tr -d '\r' < "$tmp/v.log" | tr '\n' ' ')"
}

if [ "$inside_x" = 1 ]; then
  measure xvfb env   # one X server for every run, so its start is not counted
  exit 0
fi
QT_QPA_PLATFORM=offscreen measure offscreen env
if command -v xvfb-run > /dev/null; then
  xvfb-run -a env -u QT_QPA_PLATFORM bash "$0" --inside-x "$build" "$runs"
fi
