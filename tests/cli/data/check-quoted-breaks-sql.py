#!/usr/bin/env python3
"""The SQL commands (--sql, --join, --diff), the Parquet conversion and the profile run as processes over CSV files with line breaks
inside quoted fields (LF and CR LF), quotes and commas inside fields and short rows, under a
fixed seed. Every answer is read back with Python's csv module and compared with the cells
Python's csv module reads from the input files (short rows padded with empty cells)."""
import csv
import io
import json
import os
import random
import subprocess
import sys
import tempfile

PROGRAM = sys.argv[1]
SEED = 20261230
CASES = 24
rng = random.Random(SEED)


PIECES = ["q", "r", "s", "7", ",", '"', '""', " ", ";", "|", "\t", "é", "ß"]
BREAKS = ["\n", "\r\n", "\n\n"]


def cell(rng, breaks):
    # Starts with a letter so that the engine's type detection keeps every column text.
    parts = [rng.choice("abcxyz")]
    for _ in range(rng.randint(0, 8)):
        parts.append(rng.choice(PIECES + BREAKS if breaks else PIECES))
    return "".join(parts)


def write_csv(path, header, rows, row_end):
    out = io.StringIO(newline="")
    writer = csv.writer(out, quoting=csv.QUOTE_MINIMAL, lineterminator=row_end)
    writer.writerow(header)
    for row in rows:
        writer.writerow(row)
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write(out.getvalue())


def read_csv(path, width):
    with open(path, encoding="utf-8", newline="") as f:
        rows = list(csv.reader(f))
    return rows[0], [row + [""] * (width - len(row)) for row in rows[1:]]


def table(rng, keys, width, quoted_break_row):
    """Rows of random cells; with quoted_break_row -1 no cell holds a line break."""
    rows = []
    for n, key in enumerate(keys):
        row = [str(key)] + [cell(rng, quoted_break_row >= 0) for _ in range(width - 1)]
        if n == quoted_break_row:
            row[1] = "a\nb" if rng.random() < 0.5 else "a\r\nb"  # at least one quoted break
        if n > 0 and rng.random() < 0.2:
            row = row[: rng.randint(2, width - 1)]  # a short row
        rows.append(row)
    return rows


def run_text(args):
    done = subprocess.run([PROGRAM] + args, capture_output=True, timeout=120)
    if done.returncode != 0:
        raise AssertionError("%s failed (%d): %s" % (args, done.returncode, done.stderr.decode("utf-8", "replace")[:400]))
    return done.stdout.decode("utf-8")


def run(args):
    return list(csv.reader(io.StringIO(run_text(args), newline="")))


def main():
    failures = []
    checked = 0
    with tempfile.TemporaryDirectory(prefix="quoted-breaks-") as folder:
        for case in range(CASES):
            width = rng.randint(3, 6)
            count = rng.randint(3, 40)
            keys = rng.sample(range(1, 1000), count)
            header = ["id"] + ["c%d" % i for i in range(1, width)]
            row_end = rng.choice(["\n", "\r\n"])
            left_path = os.path.join(folder, "left%d.csv" % case)
            # Every fourth left file has no quoted break: the plain road stays as it was.
            write_csv(left_path, header, table(rng, keys, width, rng.randrange(count) if case % 4 else -1), row_end)
            _, left = read_csv(left_path, width)

            # The right side: some rows kept, some changed, some new.
            right_keys = [k for k in keys if rng.random() < 0.7] + rng.sample(range(1000, 2000), rng.randint(1, 5))
            right_rows = table(rng, right_keys, width, rng.randrange(len(right_keys)))
            by_key = {row[0]: row for row in left}
            for row in right_rows:
                if row[0] in by_key and rng.random() < 0.5:
                    row[:] = by_key[row[0]]  # unchanged
            right_path = os.path.join(folder, "right%d.csv" % case)
            write_csv(right_path, header, right_rows, rng.choice(["\n", "\r\n"]))
            _, right = read_csv(right_path, width)
            try:
                got = run(["--sql", "SELECT * FROM current", "--in", left_path])
                if got != [header] + left:
                    failures.append("--sql case %d: %r != %r" % (case, got[:3], ([header] + left)[:3]))

                # A text of the query that looks like a read option stays the user's text.
                got = run(["--sql", "SELECT id, 'null_padding=true' AS t FROM current", "--in", left_path])
                if got != [["id", "t"]] + [[row[0], "null_padding=true"] for row in left]:
                    failures.append("--sql literal case %d: %r" % (case, got[:3]))

                got = run(["--join", "--in", left_path, "--file2", right_path, "--on", "id=id"])
                right_by_key = {row[0]: row for row in right}
                expected = sorted(row + right_by_key[row[0]] for row in left if row[0] in right_by_key)
                if sorted(got[1:]) != expected:
                    failures.append("--join case %d: %r != %r" % (case, sorted(got[1:])[:2], expected[:2]))

                got = run(["--diff", "--left", left_path, "--right", right_path, "--key", "id"])
                expected = []
                for key in set(by_key) | set(right_by_key):
                    a, b = by_key.get(key), right_by_key.get(key)
                    status = "ADDED" if a is None else "REMOVED" if b is None else "UNCHANGED" if a == b else "CHANGED"
                    pairs = []
                    for i in range(1, width):
                        pairs += [a[i] if a else "", b[i] if b else ""]
                    expected.append([status, key] + pairs)
                if sorted(got[1:]) != sorted(expected):
                    failures.append("--diff case %d: %r != %r" % (case, sorted(got[1:])[:2], sorted(expected)[:2]))

                # The Parquet file is read back by the engine's own Parquet reader.
                parquet_path = os.path.join(folder, "left%d.parquet" % case)
                run(["--convert", "--in", left_path, "--format", "parquet", "--out", parquet_path])
                got = run(["--sql", "SELECT * FROM current", "--in", parquet_path])
                if got != [header] + left:
                    failures.append("parquet case %d: %r != %r" % (case, got[:3], ([header] + left)[:3]))

                # The profile, through a script: the rows, the missing cells and the ends of each text column.
                script = os.path.join(folder, "profile%d.js" % case)
                with open(script, "w", encoding="utf-8") as f:
                    f.write("JSON.stringify(csv.profile({filePath: %s}))" % json.dumps(left_path))
                profile = json.loads(run_text(["--script", script]))
                columns = profile.get("columns", [])
                summary = [(c.get("name"), c.get("totalRows"), c.get("nullCount")) for c in columns]
                expected = [(name, len(left), sum(1 for row in left if row[i] == "")) for i, name in enumerate(header)]
                if summary != expected:
                    failures.append("profile case %d: %r != %r (%s)" % (case, summary, expected, profile.get("errorMessage", "")[:200]))
                for i, column in enumerate(columns[1:], start=1):
                    texts = sorted((row[i] for row in left if row[i] != ""), key=lambda t: t.encode("utf-8"))
                    if (column.get("min"), column.get("max")) != (texts[0], texts[-1]):
                        failures.append("profile case %d column %d: %r != %r" % (case, i, (column.get("min"), column.get("max")), (texts[0], texts[-1])))
            except AssertionError as error:
                failures.append("case %d: %s" % (case, error))
            checked += 1
    for failure in failures:
        print(failure)
    print("%d cases (seed %d), %d failed" % (checked, SEED, len(failures)))
    return 1 if failures or checked == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
