#!/usr/bin/env bash
# make-archive-corpus.sh [dev root]: writes the 100 MiB corpus log and its two compressed forms:
#   <dev root>/bench/corpus/log_100mb.log (read by --test-search-panel), and log_100mb.log.bz2 and
#   log_100mb.log.xz (decompressed by --test-archive-search, its large-corpus memory case)
# each holding exactly 104,857,600 bytes of log lines. The dev root is the argument,
# else $QUORVEX_DEVROOT, else the program's private temp folder. xz uses preset 3 (a 4 MiB
# dictionary), so decoding stays well inside the check's memory bound. Never committed.
set -euo pipefail
root=${1:-${QUORVEX_DEVROOT:-${TMPDIR:-/tmp}/quorvex-$(id -u)}}
out="$root/bench/corpus"
mkdir -p "$out"
raw="$out/log_100mb.log"
python3 - "$raw" <<'PY'
import sys
size = 104857600
levels = ("INFO", "WARN", "ERROR", "DEBUG")
with open(sys.argv[1], "wb") as f:
    written, i, chunk = 0, 0, []
    while written < size:
        i += 1
        line = ("2026-08-15 %02d:%02d:%02d [%s] service=node%d request=%d latency_ms=%d payload=corpus line %d\n"
                % (i // 3600 % 24, i // 60 % 60, i % 60, levels[i % 4], i % 17, i * 7919 % 1000003, i % 997, i)).encode()
        chunk.append(line)
        written += len(line)
        if len(chunk) >= 10000:
            f.write(b"".join(chunk)); chunk = []
    f.write(b"".join(chunk))
    f.truncate(size)
PY
bzip2 -9 -k -f "$raw"
xz -3 -T2 -k -f "$raw"
ls -l "$out"
