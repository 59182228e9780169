#!/usr/bin/env bash
# make-big-log.sh [--multibyte] [--crlf] <bytes> [folder]: writes a log of at least <bytes> bytes
# (application-log lines of 40 to 200 bytes, timestamps, levels and ids varying) into [folder]
# (default: a new folder under $TMPDIR, else /tmp) and prints its path. --multibyte mixes words of
# other scripts (Cyrillic, CJK, accented Latin, Greek) into the messages, about a third of the
# bytes; --crlf ends lines with CR LF. Nothing big is ever committed; callers delete the folder.
set -euo pipefail
multibyte=0
crlf=0
while [ $# -gt 0 ]; do
  case $1 in
    --multibyte) multibyte=1; shift ;;
    --crlf) crlf=1; shift ;;
    *) break ;;
  esac
done
bytes=$1
dir=${2:-$(mktemp -d "${TMPDIR:-/tmp}/quorvex-biglog-XXXXXX")}
suffix=""
[ "$multibyte" = 1 ] && suffix="$suffix-multibyte"
[ "$crlf" = 1 ] && suffix="$suffix-crlf"
out="$dir/big-$bytes$suffix.log"
python3 - "$bytes" "$out" "$multibyte" "$crlf" <<'PY'
import random, sys
total, path, multibyte, crlf = int(sys.argv[1]), sys.argv[2], sys.argv[3] == "1", sys.argv[4] == "1"
rnd = random.Random(20261221)
levels = ["INFO", "INFO", "INFO", "DEBUG", "WARN", "ERROR"]
words = "request served user cache miss hit retry timeout connection pool worker job queued done failed".split()
if multibyte:
    words += ("запрос выполнен ошибка соединение пользователь кэш 请求 完成 失败 日志 连接 "
              "café naïve Größe żółw Ärger αίτημα σφάλμα").split() * 2
end = "\r\n" if crlf else "\n"
# One 8 MiB block of distinct lines, written again with a new day in front until the size is reached.
lines = []
size = 0
i = 0
while size < 8 << 20:
    msg = " ".join(rnd.choice(words) for _ in range(rnd.randint(3, 28)))
    line = f"{i % 86400 // 3600:02d}:{i % 3600 // 60:02d}:{i % 60:02d}.{i % 1000:03d} {rnd.choice(levels):5} [w{rnd.randint(1, 64)}] id={rnd.randint(0, 10**9)} {msg}{end}"
    lines.append(line)
    size += len(line.encode())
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
