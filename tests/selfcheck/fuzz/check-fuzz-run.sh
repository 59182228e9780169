#!/usr/bin/env bash
# check-fuzz-run.sh [--coverage] <quorvex> <args...>
# Runs a fuzz-parsers mode and passes when it does and no sanitizer wrote a report (UBSan's
# reports do not end the process, so its error output is read). With --coverage (the instrumented
# build) the report must also show coverage (coverage_edges above 0) and a corpus grown past its
# seeds.
set -u
coverage=0
if [ "${1:-}" = "--coverage" ]; then coverage=1; shift; fi
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
out=$("$@" 2>"$errors")
rc=$?
printf '%s\n' "$out"
cat "$errors" >&2
fail() { echo "check-fuzz-run: $1" >&2; exit 1; }
[ $rc -eq 0 ] || fail "the run failed with exit code $rc"
if grep -qE 'runtime error:|ERROR: (Address|Leak|Undefined)Sanitizer' "$errors"; then fail "a sanitizer reported an error"; fi
value() { printf '%s\n' "$out" | sed -n "s/^$1=//p" | tr -d '\r' | head -n 1; }
if [ $coverage -eq 1 ]; then
  edges=$(value coverage_edges); seeds=$(value corpus_seeds); size=$(value corpus_size)
  [ "${edges:-0}" -gt 0 ] || fail "no coverage edges in an instrumented build"
  [ "${size:-0}" -gt "${seeds:-0}" ] || fail "the corpus did not grow past its ${seeds:-0} seeds"
fi
exit 0
