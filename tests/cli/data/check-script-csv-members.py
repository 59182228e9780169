#!/usr/bin/env python3
"""The csv members of a script (getRowCount, getColumnCount, getColumnNames, getCell, setCell) run
as a process (--script, --in, --out) over generated one-line-per-record CSV files: quotes inside
unquoted fields, quoted fields with commas and doubled quotes, empty and blank header names,
short and long rows, LF and CR LF, under a fixed seed. Every answer is compared with what
Python's csv module reads from each line of the same file, and the file the script writes after a
cell edit is read back with it."""
import csv
import io
import json
import os
import random
import subprocess
import sys
import tempfile

PROGRAM = sys.argv[1]
SEED = 20261231
CASES = 40
rng = random.Random(SEED)

READ_ALL = r"""(() => {
  const r = csv.getRowCount(), c = csv.getColumnCount(), cells = [];
  for (let i = 0; i < r; i++) { const row = []; for (let j = 0; j <= c; j++) row.push(csv.getCell(i, j)); cells.push(row); }
  return JSON.stringify({rows: r, columns: c, names: csv.getColumnNames(), cells});
})()"""

EDIT = r"""(() => {
  const c = csv.getColumnCount() - 1;
  csv.setCell(%d, c, %s);
  return String(c);
})()"""


def field(rng):
    kind = rng.random()
    core = "".join(rng.choice(["a", "b", "é", "Ж", "7", " "]) for _ in range(rng.randint(0, 4)))
    if kind < 0.25:  # a quote inside an unquoted field: an ordinary character
        return "x" + core + '"' + core, False
    if kind < 0.45:  # quoted, with a comma and a doubled quote
        return core + ',"' + core, True
    if kind < 0.55:
        return "", False
    return "v" + core, False


def write_field(value, quoted):
    return '"' + value.replace('"', '""') + '"' if quoted else value


def make_file(path, rng):
    width = rng.randint(1, 5)
    end = rng.choice(["\n", "\r\n"])
    lines = []
    for n in range(rng.randint(1, 6)):
        count = width if n == 0 else max(1, width + rng.choice([-1, 0, 0, 1]))
        lines.append([write_field(*field(rng)) for _ in range(count)])
    final = end if rng.random() < 0.6 else ""
    text = end.join(",".join(line) for line in lines) + final
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write(text)
    return text, lines, end, final


def records(text):
    lines = text.replace("\r\n", "\n").split("\n")
    return [next(csv.reader([line])) if line else [""] for line in lines]


def run(script, path, out=None):
    with open(os.path.join(os.path.dirname(path), "s.js"), "w", encoding="utf-8") as f:
        f.write(script)
    args = [PROGRAM, "--script", f.name, "--in", path] + (["--out", out] if out else [])
    done = subprocess.run(args, capture_output=True, timeout=120)
    if done.returncode != 0:
        raise SystemExit(f"{args} exited {done.returncode}: {done.stdout!r} {done.stderr!r}")
    return done.stdout.decode("utf-8").strip()


def main():
    failures = []
    with tempfile.TemporaryDirectory() as work:
        for case in range(CASES):
            path = os.path.join(work, "in.csv")
            text, raw, end, final = make_file(path, rng)
            rows = records(text)
            width = len(rows[0])
            expected = {
                "rows": len(rows),
                "columns": width,
                "names": [name.strip() or f"Col{i}" for i, name in enumerate(rows[0])],
                "cells": [[(row[c] if c < len(row) else "") for c in range(width + 1)] for row in rows],
            }
            got = json.loads(run(READ_ALL, path))
            if got != expected:
                failures.append(f"case {case} {text!r}: read {got} expected {expected}")
                continue
            target = rng.randrange(len(rows))
            if len(rows[target]) < width:
                continue  # the last column is missing on that row: the edit is refused
            value = rng.choice(["new", 'q"x', "a,b", "é"])
            out = os.path.join(work, "out.csv")
            run(EDIT % (target, json.dumps(value)), path, out)
            with open(out, "rb") as f:
                written = f.read()
            after = records(written.decode("utf-8"))
            want = [list(row) for row in rows]
            want[target][width - 1] = value
            # Byte for byte: only the edited field changes, quoted where a csv writer quotes it.
            edited = [list(line) for line in raw] + ([[""]] if final else [])
            quoted = io.StringIO()
            csv.writer(quoted, lineterminator="").writerow([value])
            edited[target][width - 1] = quoted.getvalue()
            want_bytes = (end.join(",".join(line) for line in edited)).encode("utf-8")
            if after != want or written != want_bytes:
                failures.append(f"case {case} {text!r}: setCell({target}, {width - 1}) wrote {written!r} expected {want_bytes!r}")
    for failure in failures:
        print(failure)
    print(f"{CASES} cases, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
