#!/usr/bin/env bash
# check-bench-open-memory-suite.sh <quorvex> <open-time|memory|suite>: one of the three modes as a
# user runs it, on files made here (TMPDIR is the test's private folder).
#   open-time  a ten-line file and its .gz: both open, the backing file of the .gz is gone after
#   memory     a generated 64 MiB log passes, its anonymous growth reported; a missing file's log
#              ends without a line break
#   suite      no corpus: the generated stand-ins are used, reported and measured, every figure;
#              the search finds what the log holds, timed in microseconds beside grep; a search
#              that finds nothing fails the run
set -u
exe=$1
mode=$2
fail() { echo "$*"; exit 1; }
case $mode in
  open-time)
    seq 1 10 | sed 's/^/line /' > "$TMPDIR/ten.log"
    gzip -k "$TMPDIR/ten.log"
    for f in "$TMPDIR/ten.log" "$TMPDIR/ten.log.gz"; do
      out=$("$exe" --bench-open-time --file "$f") || fail "$out"
      echo "$out"
      echo "$out" | grep -q '^open_time_ms=[0-9]*\.[0-9][0-9]' || fail "no open time for $f"
    done
    echo "$out" | grep -qx "decompressed_size_bytes=$(stat -c %s "$TMPDIR/ten.log")" || fail "the .gz was not decompressed"
    ! ls "$TMPDIR"/quorvex-*/qv_archive_decomp_* > /dev/null 2>&1 || fail "a backing file was left"
    ;;
  memory)
    python3 - "$TMPDIR/memory.log" <<'PY'
import sys
with open(sys.argv[1], "wb") as f:
    written, n = 0, 0
    while written < 64 * 1048576:
        n += 1
        line = ("2026-01-01T00:00:00Z %s id=%08d payload=alpha beta gamma delta\r\n"
                % ("ERROR token=NEEDLE" if n % 40 == 0 else "INFO token=none", n)).encode()
        f.write(line)
        written += len(line)
PY
    # A missing file: exit 1 and the log holds the three lines, the last without a line break.
    "$exe" --bench-memory --file "$TMPDIR/absent.log" --cli-log "$TMPDIR/missing.log" > /dev/null && fail "a missing file passed"
    printf 'mode=bench-memory\r\nstatus=FAIL\r\nerror=file_missing_or_invalid' | cmp - "$TMPDIR/missing.log" ||
      fail "the missing-file log is not the three lines without a final break"
    out=$("$exe" --bench-memory --file "$TMPDIR/memory.log") || fail "$out"
    echo "$out"
    echo "$out" | grep -q '^rss_anon_after_open_bytes=[0-9]' || fail "no anonymous reading"
    # Both growths, the resident one (the mapped file's pages count) and the judged anonymous one.
    echo "$out" | grep -q '^rss_delta_bytes=[0-9]' || fail "no resident growth"
    anon_open=$(echo "$out" | sed -n 's/^rss_anon_after_open_bytes=//p')
    anon_before=$(echo "$out" | sed -n 's/^rss_anon_before_bytes=//p')
    expected=$((anon_open - anon_before)); [ $expected -lt 0 ] && expected=0
    echo "$out" | grep -qx "rss_anon_delta_bytes=$expected" || fail "the judged growth is not the anonymous one"
    # Closed, the file leaves nothing behind: the line index, the scan helpers' buffers and the
    # allocator's caches are given back (at most 4 MiB more than before the open).
    before=$(echo "$out" | sed -n 's/^rss_anon_before_bytes=//p')
    after=$(echo "$out" | sed -n 's/^rss_anon_after_free_bytes=//p')
    [ $((after - before)) -le 4194304 ] || fail "after the free $((after - before)) bytes more are held than before"
    rm -f "$TMPDIR/memory.log"
    ;;
  suite)
    cd "$TMPDIR" && unset QUORVEX_DEVROOT
    # As a user runs it, without a pattern: the stand-in log is the log benchmarks' dataset and
    # the search looks for the NEEDLE on its every 40th line, beside grep for the same.
    out=$("$exe" --bench-suite --bench-out "$TMPDIR/suite.json")
    rc=$?
    echo "$out"
    echo "$out" | grep -qx 'regex_filter_pattern=NEEDLE' || fail "the search did not look for NEEDLE"
    echo "$out" | grep -qx 'regex_filter_matches=2586' || fail "the search did not find the log's 2,586 NEEDLE lines"
    echo "$out" | grep -q '^regex_filter_ms=[0-9]*\.[0-9][0-9]$' || fail "no search time"
    echo "$out" | grep -q '^regex_filter_vs_grep=[0-9]*\.[0-9][0-9]$' || fail "no ratio to grep"
    echo "$out" | grep -q '^fallback=1' || fail "no fallback reported"
    echo "$out" | grep -q '^file=.*/qv_bench_temp\.csv' || fail "the stand-in CSV is not named"
    python3 -c 'import json,sys; json.load(open(sys.argv[1]))' "$TMPDIR/suite.json" || fail "the JSON file does not read"
    ! echo "$out" | grep -q '_error=' || fail "a figure was not measured"
    [ $rc -eq 0 ] || fail "the run failed"
    # A pattern the log does not hold: the search did no work, and the run fails.
    out=$("$exe" --bench-suite --pattern NOT_IN_THE_LOG --bench-out "$TMPDIR/suite.json") && fail "a search that found nothing passed"
    echo "$out" | grep -qx 'regex_filter_error=no_matches' || fail "no reason for the failure: $out"
    ;;
  *) fail "unknown mode $mode" ;;
esac
