#!/usr/bin/env bash
# check-editor-run.sh <quorvex>: the editor's whole run as a user starts and ends it, in private
# folders (run it under with-test-env.sh). `quorvex notes.txt` opens its window, enters the loop
# with the title "Quorvex - notes.txt  [1/1]"; SIGTERM then ends it with exit code 0 through the
# shutdown, which writes the missing settings.json (ConfigVersion 9, notes.txt in recent_files)
# and leaves the recovery folder empty. Also the read-only and visibility reports and the menu
# command dump. Prints "N passed, N failed".
set -u
quorvex=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/editor-run-XXXXXX")
state=${XDG_STATE_HOME:-$HOME/.local/state}/quorvex
config=${XDG_CONFIG_HOME:-$HOME/.config}/quorvex
printf 'first line\nsecond line\n' > "$work/notes.txt"
passed=0 failed=0
check() {  # check <what> <condition...>
  local what=$1; shift
  if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: $what"; fi
}

# The Tab trace (asked for with QUORVEX_TAB_DEBUG) is how this check sees the loop running.
(cd "$work" && QUORVEX_TAB_DEBUG=1 exec "$quorvex" notes.txt) > "$work/out.txt" 2>&1 &
pid=$!
running=0
for _ in $(seq 200); do   # at most 20 s for the window and the loop
  if grep -q "Main loop running" "$state/tab_debug.log" 2>/dev/null; then running=1; break; fi
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
check "the loop runs" test "$running" = 1
check "the title names the file and its tab" grep -q "Main loop running | Quorvex - notes.txt  \[1/1\]" "$state/tab_debug.log"
kill -TERM "$pid" 2>/dev/null
rc=124
for _ in $(seq 200); do
  if ! kill -0 "$pid" 2>/dev/null; then wait "$pid"; rc=$?; break; fi
  sleep 0.1
done
[ "$rc" = 124 ] && kill -KILL "$pid" 2>/dev/null
check "SIGTERM ends the run with exit code 0 (got $rc)" test "$rc" = 0
check "the missing settings file was written" test -f "$config/settings.json"
check "the settings hold version 9 and the file in recent_files" python3 - "$config/settings.json" "$work/notes.txt" <<'PY'
import json, os, sys
s = json.load(open(sys.argv[1], encoding="utf-8-sig"))
recent = s.get("recent_files", [])
if isinstance(recent, str):
    recent = recent.split("\n")
sys.exit(0 if s.get("ConfigVersion") == 9 and os.path.realpath(sys.argv[2]) in [os.path.realpath(p) for p in recent if p] else 1)
PY
check "the recovery folder is empty" test -z "$(ls -A "$state/QuorvexEditorRecovery" 2>/dev/null)"
# The read-only report: exactly one CR LF line, and no report writes the settings file.
rm -f "$config/settings.json"
(cd "$work" && "$quorvex" --test-report-readonly --cli-log="$work/ro.log" > /dev/null 2>&1)
check "the report of a writable document" cmp -s "$work/ro.log" <(printf 'readonly=0 reason=\r\n')
(cd "$work" && "$quorvex" --test-report-readonly --cli-log="$work/ro2.log" --view notes.txt > /dev/null 2>&1)
check "the report of --view" cmp -s "$work/ro2.log" <(printf 'readonly=1 reason=Opened read-only (--view)\r\n')
check "no report writes settings.json" test ! -e "$config/settings.json"
(cd "$work" && "$quorvex" --test-startup-visibility --cli-log="$work/vis.log" > /dev/null 2>&1)
check "the window opens hidden and is shown" grep -q "status=PASS" "$work/vis.log"
# A platform nobody can see: no display and no QT_QPA_PLATFORM, or a display that cannot be reached.
out=$(cd "$work" && env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY "$quorvex" 2>&1); rc=$?
check "no display: the FATAL line and exit code 1" test "$rc" = 1 -a -n "$(echo "$out" | grep -F 'FATAL: OpenWindow() failed. Check OS windowing resources and window flags.')"
out=$(cd "$work" && env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY DISPLAY=:987 "$quorvex" 2>&1); rc=$?
check "an unreachable display: the FATAL line and exit code 1" test "$rc" = 1 -a -n "$(echo "$out" | grep -F 'FATAL: OpenWindow() failed.')"

# The menu command dump: every menu item in menu order, then every registered command.
(cd "$work" && "$quorvex" --dump-menu-commands --cli-log="$work/dump.log" > /dev/null 2>&1)
check "136 menu items in the dump" test "$(grep -c '^menu_item ' "$work/dump.log")" = 136
check "164 palette commands in the dump" test "$(grep -c '^palette_command ' "$work/dump.log")" = 164
check "the dump ends with status=PASS" test "$(tail -n 1 "$work/dump.log" | tr -d '\r')" = "status=PASS"

[ "$failed" = 0 ] || { echo "--- output"; cat "$work/out.txt"; echo "--- trace"; cat "$state/tab_debug.log" 2>/dev/null; }
rm -rf "$work"
echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
