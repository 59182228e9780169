#!/usr/bin/env bash
# make-big-log.sh <bytes> [folder]: writes a log of at least <bytes> bytes (application-log lines
# of 40 to 200 bytes, timestamps, levels and ids varying) into [folder] (default: a new folder
# under $TMPDIR, else /tmp) and prints its path. Nothing big is ever committed; callers delete
# the folder when done.
set -euo pipefail
bytes=$1
dir=${2:-$(mktemp -d "${TMPDIR:-/tmp}/quorvex-biglog-XXXXXX")}
out="$dir/big-$bytes.log"
python3 - "$bytes" "$out" <<'PY'
import random, sys
total, path = int(sys.argv[1]), sys.argv[2]
rnd = random.Random(20261221)
levels = ["INFO", "INFO", "INFO", "DEBUG", "WARN", "ERROR"]
words = "request served user cache miss hit retry timeout connection pool worker job queued done failed".split()
# One 8 MiB block of distinct lines, written again with a new day in front until the size is reached.
lines = []
size = 0
i = 0
while size < 8 << 20:
    msg = " ".join(rnd.choice(words) for _ in range(rnd.randint(3, 28)))
    line = f"{i % 86400 // 3600:02d}:{i % 3600 // 60:02d}:{i % 60:02d}.{i % 1000:03d} {rnd.choice(levels):5} [w{rnd.randint(1, 64)}] id={rnd.randint(0, 10**9)} {msg}\n"
    lines.append(line)
    size += len(line)
    i += 1
block = "".join(lines).encode()
with open(path, "wb") as f:
    written, day = 0, 1
    while written < total:
        head = f"2026-01-{day % 28 + 1:02d} ".encode()
        f.write(head)
        f.write(block)
        written += len(head) + len(block)
        day += 1
print(path)
PY
