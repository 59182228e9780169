# Sourced by the comparison scripts: the timing of the outside tool a user would pick instead.

# best_of_3 <command...>: the best wall time in seconds of three runs, their output read through a pipe
# (never /dev/null: GNU grep stops at its first match when it sees /dev/null).
best_of_3() {
  local TIMEFORMAT=%R t b=
  for _ in 1 2 3; do
    t=$({ time "$@" | cat > /dev/null; } 2>&1)
    if [ -z "$b" ] || awk -v a="$t" -v b="$b" 'BEGIN { exit !(a < b) }'; then b=$t; fi
  done
  echo "$b"
}
