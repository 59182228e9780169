// Files made by other programs, read by every command run as a process: a UTF-8 byte-order mark
// is never data, with or without a quoted first field or a quoted line break, and an output
// carries a mark only where its format asks for one. Each output is read back by Python's csv
// (or json) reading the same input; the log commands are compared with their own run on the
// file without its mark.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/cli_test_support.h"
#include "tests/support/command_output.h"

namespace {

using CliTest::ReadFile;
using CliTest::WriteFile;

constexpr char kMark[] = "\xEF\xBB\xBF";

// The program's standard output and error, then "exit=<code>", run in the folder.
std::string RunProgram(const std::string& dir, const std::string& args) {
  return QuorvexTest::CommandOutput("cd '" + dir + "' && '" + std::string(QUORVEX_BIN_DIR) + "/quorvex' " + args +
                                    " 2>&1 < /dev/null; echo \"exit=$?\"");
}

struct Shape {
  const char* name;
  const char* text;       // the file without its mark
  const char* firstName;  // the first column's name as a CSV reader gives it
};

const Shape kShapes[] = {
    {"plain", "a,b\n1,2\n3,4\n", "a"},
    {"quoted-first-field", "\"a,\",b\n1,2\n3,4\n", "a,"},
    {"quoted-line-break", "a,b\n\"x\ny\",2\n3,4\n", "a"},
};

struct Road {
  const char* name;
  const char* args;   // run in the case's folder: f.csv the input, g.csv the same without a mark
  const char* check;  // the checker's name for the output
};

// r.csv is a right side to join on b.
const Road kRoads[] = {
    {"convert jsonl", "--convert --in f.csv --out o.jsonl --format jsonl --json", "jsonl o.jsonl"},
    {"convert csv", "--convert --in f.csv --out o.csv", "csv o.csv ,"},
    {"convert tsv", "--convert --in f.csv --out o.tsv --format tsv", "csv o.tsv tab"},
    {"convert markdown", "--convert --in f.csv --out o.md --format md", "markdown o.md"},
    {"headless export", "--export e.jsonl --file f.csv --export-format jsonl", "jsonl e.jsonl"},
    {"sql", "--sql 'SELECT * FROM current' --in f.csv --out s.csv", "csv s.csv ,"},
    {"join", "--join --in f.csv --file2 r.csv --on b=b --out j.csv", "join j.csv"},
    {"diff", "--diff --left f.csv --right g.csv --key b --out d.csv --json > d.json", "diff d.json"},
    {"filter", "--filter . --in f.csv --out fl.csv", "lines fl.csv"},
    {"filter by column name", "--filter . --column \"$(cat name.txt)\" --in f.csv --out fc.csv", "lines fc.csv"},
    {"split", "--split --in f.csv --lines 10 --out-dir parts", "split parts"},
    {"merge", "--merge --in f.csv,g.csv --out m.csv", "merge m.csv"},
    {"stream-replace", "--stream-replace --pattern '^.' --replace-pattern Z --in f.csv --out sr.csv", "replaced sr.csv"},
};

// Python's reading of the input against what the command wrote: prints "ok" or what differs.
constexpr char kChecker[] = R"PY(import csv, glob, io, json, sys
kind, out = sys.argv[1], sys.argv[2]
src = open("f.csv", encoding="utf-8-sig", newline="").read()
rows = list(csv.reader(io.StringIO(src)))
raw = open(out, "rb").read() if kind not in ("split",) else b""
def same(got, want):
    print("ok" if got == want else "got %r want %r" % (got, want))
def nomark(data):
    return not data.startswith(b"\xef\xbb\xbf")
if kind == "jsonl":
    got = [list(json.loads(l).items()) for l in raw.decode().splitlines() if l.strip()]
    want = [[(k, v) for k, v in zip(rows[0], r)] for r in rows[1:]]
    got = [[(k, str(v)) for k, v in r] for r in got]
    same(got if nomark(raw) else "mark", want)
elif kind == "csv":
    delim = "\t" if sys.argv[3] == "tab" else ","
    got = list(csv.reader(io.StringIO(raw.decode(), newline=""), delimiter=delim))
    same(got if nomark(raw) else "mark", rows)
elif kind == "markdown":
    lines = [l for l in raw.decode().splitlines() if l.startswith("|")]
    cells = [[c.strip() for c in l.strip().strip("|").split("|")] for l in lines]
    cells = [c for c in cells if not all(set(x) <= set("-: ") for x in c)]
    want = [[c.replace("\r", " ").replace("\n", " ").strip() for c in r] for r in rows]
    same(cells if nomark(raw) else "mark", want)
elif kind == "join":
    got = list(csv.reader(io.StringIO(raw.decode(), newline="")))
    right = {"2": "x", "4": "y"}
    want = sorted(r + [right[r[1]]] for r in rows[1:])
    same((got[0][0], sorted([g[0], g[1], g[-1]] for g in got[1:])), (rows[0][0], want))
elif kind == "diff":
    data = json.loads(raw.decode())["data"]
    same((data["unchanged"], data["changed"], data["added"], data["removed"], data["schema_diff"]),
         (len(rows) - 1, 0, 0, 0, {"left_only": [], "right_only": []}))
elif kind == "lines":
    want = [l.rstrip("\r") for l in src.split("\n") if l != ""]
    same(raw.decode().split("\r\n")[:-1] if nomark(raw) else "mark", want)
elif kind == "split":
    parts = sorted(glob.glob(out + "/*"))
    data = b"".join(open(p, "rb").read() for p in parts)
    got = list(csv.reader(io.StringIO(data.decode(), newline="")))
    same((len(parts), got) if nomark(data) else "mark", (1, rows))
elif kind == "merge":
    got = list(csv.reader(io.StringIO(raw.decode(), newline="")))
    same(got if b"\xef\xbb\xbf" not in raw else "mark", rows + rows[1:])
elif kind == "replaced":
    mark = open("f.csv", "rb").read().startswith(b"\xef\xbb\xbf")
    want = ("\ufeff" if mark else "") + "".join("Z" + l[1:] if l else l for l in src.splitlines(True))
    same(raw.decode("utf-8"), want)
)PY";

// Runs every road over every shape, with and without a mark, each in a folder of its own.
template <size_t Shapes, size_t Roads>
void RunTable(const Shape (&shapes)[Shapes], const Road (&roads)[Roads]) {
  const std::string root = CliTest::TestFolder();
  for (const bool marked : {false, true}) {
    for (const Shape& shape : shapes) {
      const std::string dir = root + "/" + (marked ? "mark-" : "nomark-") + shape.name;
      for (const Road& road : roads) {
        SCOPED_TRACE(std::string(road.name) + ", " + (marked ? "mark, " : "no mark, ") + shape.name);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        WriteFile(dir + "/f.csv", (marked ? kMark : "") + std::string(shape.text));
        WriteFile(dir + "/g.csv", shape.text);
        WriteFile(dir + "/r.csv", "b,c\n2,x\n4,y\n");
        WriteFile(dir + "/name.txt", shape.firstName);
        WriteFile(dir + "/check.py", kChecker);
        const std::string run = RunProgram(dir, road.args);
        EXPECT_NE(run.find("exit=0"), std::string::npos) << run;
        const std::string verdict =
            QuorvexTest::CommandOutput("cd '" + dir + "' && python3 check.py " + road.check + " 2>&1");
        EXPECT_EQ(verdict, "ok\n") << run;
      }
    }
  }
}

TEST(MarkedInputs, EveryCommandReadsTheTextAfterAByteOrderMark) { RunTable(kShapes, kRoads); }

// Lines that end in a lone CR, as old spreadsheet programs write them: the tabular commands read
// them as the editor's grid does, a header and its rows.
const Shape kLoneCrShapes[] = {
    {"lone-cr", "a,b\r1,2\r3,4\r", "a"},
    {"lone-cr-quoted", "\"a,\",b\r\"x\ry\",2\r3,4", "a,"},
};
const Road kLoneCrRoads[] = {
    {"convert jsonl", "--convert --in f.csv --out o.jsonl --format jsonl --json", "jsonl o.jsonl"},
    {"convert csv", "--convert --in f.csv --out o.csv", "csv o.csv ,"},
    {"headless export", "--export e.jsonl --file f.csv --export-format jsonl", "jsonl e.jsonl"},
    {"sql", "--sql 'SELECT * FROM current' --in f.csv --out s.csv", "csv s.csv ,"},
    {"split", "--split --in f.csv --lines 10 --out-dir parts", "split parts"},
};

TEST(MarkedInputs, LinesEndingInALoneCrAreRowsAsInTheGrid) { RunTable(kLoneCrShapes, kLoneCrRoads); }

// The log commands: a marked log gives what the same log without its mark gives.
TEST(MarkedInputs, TheLogCommandsReadAMarkedLogAsTheSameLogWithout) {
  const std::string root = CliTest::TestFolder();
  const std::string log = "2025-06-24 14:36:25.000 [main] INFO start\n"
                          "2025-06-24 14:36:26.000 [main] ERROR failed\n"
                          "2025-06-24 14:36:40.000 [main] INFO done\n";
  const std::string other = "2025-06-24 14:36:25.500 [db] WARN slow\n";
  for (const char* side : {"plain", "marked"}) {
    const std::string dir = root + "/" + side;
    std::filesystem::create_directories(dir);
    const std::string mark = std::string(side) == "marked" ? kMark : "";
    WriteFile(dir + "/app.log", mark + log);
    WriteFile(dir + "/db.log", mark + other);
  }
  // The elapsed time and the throughput aside, the answers are the same.
  const std::string normalise = " | sed -e 's/\"elapsed_ms\": [0-9]*/T/' -e 's/\"throughput_mbs\": [0-9.]*/T/'";
  for (const char* args : {"--log-report --in app.log --json", "--log-report --in app.log",
                           "--correlate-logs --in app.log,db.log --out c.log && cat c.log"}) {
    SCOPED_TRACE(args);
    const std::string plain = RunProgram(root + "/plain", args + normalise);
    const std::string marked = RunProgram(root + "/marked", args + normalise);
    EXPECT_NE(plain.find("exit=0"), std::string::npos) << plain;
    EXPECT_NE(plain.find("start"), std::string::npos) << plain;
    EXPECT_EQ(marked.find(kMark), std::string::npos) << marked;
    EXPECT_EQ(marked, plain);
  }
}

}  // namespace
