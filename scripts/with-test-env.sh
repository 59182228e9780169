#!/usr/bin/env bash
# with-test-env.sh <root> <command> [args...]
# Runs a command with private user folders (HOME, XDG_*, TMPDIR) under <root>, made fresh for
# this run and removed afterwards, so checks never touch the user's own files.
set -u
root=$1; shift
mkdir -p "$root"
run=$(mktemp -d "$root/run.XXXXXX") || exit 3
for d in home config data state cache runtime tmp; do mkdir -p "$run/$d"; chmod 700 "$run/$d"; done
export HOME=$run/home XDG_CONFIG_HOME=$run/config XDG_DATA_HOME=$run/data XDG_STATE_HOME=$run/state \
       XDG_CACHE_HOME=$run/cache XDG_RUNTIME_DIR=$run/runtime TMPDIR=$run/tmp
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
[ "$(id -u)" -eq 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
"$@"
rc=$?
[ -n "${QUORVEX_KEEP_TEST_DIRS:-}" ] || rm -rf "$run"
exit $rc
