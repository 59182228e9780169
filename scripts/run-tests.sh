#!/usr/bin/env bash
# run-tests.sh <build dir> [jobs]: runs every ctest suite headless with the test environment.
# CTEST_ARGS adds ctest arguments, split as the shell splits words, quotes included:
#   CTEST_ARGS="-L '^(core|search)$'" runs the tests labelled core or search.
# A run that selects no test fails (--no-tests=error): a label that matches nothing is an error.
set -euo pipefail
build=$1
jobs=${2:-$(nproc)}
export QT_QPA_PLATFORM=offscreen
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
# Sanitizer builds: third-party caches are not our leaks (see lsan.supp).
# The embedded browser engine frees some objects through a base type of another size.
export ASAN_OPTIONS="new_delete_type_mismatch=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
# Races wholly inside libraries built without the thread sanitizer (see tsan.supp).
export TSAN_OPTIONS="suppressions=$PWD/scripts/tsan.supp:print_suppressions=0${TSAN_OPTIONS:+:$TSAN_OPTIONS}"
# Each test program makes its own private folders; these are the fallback for anything else.
env_root="$build/testenv/ctest"
mkdir -p "$env_root"/{home,config,data,state,cache,runtime,tmp}
chmod 700 "$env_root"/*
export HOME=$PWD/$env_root/home XDG_CONFIG_HOME=$PWD/$env_root/config XDG_DATA_HOME=$PWD/$env_root/data \
       XDG_STATE_HOME=$PWD/$env_root/state XDG_CACHE_HOME=$PWD/$env_root/cache \
       XDG_RUNTIME_DIR=$PWD/$env_root/runtime TMPDIR=$PWD/$env_root/tmp
# xargs splits the words and honours their quotes without running anything in them.
extra=()
if [ -n "${CTEST_ARGS:-}" ]; then mapfile -t extra < <(printf '%s' "$CTEST_ARGS" | xargs printf '%s\n'); fi
exec ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$jobs" "${extra[@]}"
