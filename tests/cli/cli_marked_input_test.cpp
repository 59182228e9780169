// Files made by other programs, read by every command run as a process: a UTF-8 byte-order mark
// is never data, with or without a quoted first field or a quoted line break, and an output
// carries a mark only where its format asks for one. Each output is read back by Python's csv
// (or json) reading the same input; the log commands are compared with their own run on the
// file without its mark.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/cli/cli_test_support.h"
#include "tests/support/command_output.h"

namespace {

using CliTest::ReadFile;
using CliTest::WriteFile;

constexpr char kMark[] = "\xEF\xBB\xBF";


struct Shape {
  const char* name;
  const char* text;       // the file without its mark
  const char* firstName;  // the first column's name as a CSV reader gives it
  bool quotedBreak = false;
};

const Shape kShapes[] = {
    {"plain", "a,b\n1,2\n3,4\n", "a"},
    {"quoted-first-field", "\"a,\",b\n1,2\n3,4\n", "a,"},
    {"quoted-line-break", "a,b\n\"x\ny\",2\n3,4\n", "a", true},
};

struct Road {
  const char* name;
  const char* args;   // run in the case's folder: f.csv the input, g.csv the same without a mark
  const char* check;  // the checker's name for the output
  // The engine's reader refuses a quoted line break (with an error, not a wrong answer): the
  // roads through it are left out of those shapes.
  bool quotedBreaks = true;
  const char* input = "/dev/null";  // standard input
};

// r.csv is a right side to join on b.
const Road kRoads[] = {
    {"convert jsonl", "--convert --in f.csv --out o.jsonl --format jsonl --json", "jsonl o.jsonl"},
    {"convert csv", "--convert --in f.csv --out o.csv", "csv o.csv ,"},
    {"convert tsv", "--convert --in f.csv --out o.tsv --format tsv", "csv o.tsv tab"},
    {"convert markdown", "--convert --in f.csv --out o.md --format md", "markdown o.md"},
    {"headless export", "--export e.jsonl --file f.csv --export-format jsonl", "jsonl e.jsonl"},
    {"sql", "--sql 'SELECT * FROM current' --in f.csv --out s.csv", "csv s.csv ,", false},
    {"join", "--join --in f.csv --file2 r.csv --on b=b --out j.csv", "join j.csv", false},
    {"diff", "--diff --left f.csv --right g.csv --key b --out d.csv --json > d.json", "diff d.json", false},
    {"filter", "--filter . --in f.csv --out fl.csv", "lines fl.csv"},
    {"filter from standard input", "--filter . --in - --out fs.csv", "lines fs.csv", true, "f.csv"},
    {"convert from standard input", "--convert --in - --out os.csv", "csv os.csv ,", true, "f.csv"},
    {"filter by column name", "--filter . --column \"$(cat name.txt)\" --in f.csv --out fc.csv", "lines fc.csv"},
    {"split", "--split --in f.csv --lines 10 --out-dir parts", "split parts"},
    {"merge", "--merge --in f.csv,g.csv --out m.csv", "merge m.csv"},
    {"stream-replace", "--stream-replace --pattern '^.' --replace-pattern Z --in f.csv --out sr.csv", "replaced sr.csv"},
};

// Python's reading of the input against what the command wrote: prints "ok" or what differs.
constexpr char kChecker[] = R"PY(import csv, glob, io, json, os, sys
kind, out = sys.argv[1], sys.argv[2]
enc = open("enc.txt").read() if os.path.exists("enc.txt") else "utf-8-sig"
src = open("f.csv", encoding=enc, newline="").read()
delim = open("delim.txt").read() if os.path.exists("delim.txt") else ","
rows = list(csv.reader(io.StringIO(src, newline=""), delimiter=delim))
raw = open(out, "rb").read() if kind not in ("split",) else b""
def same(got, want):
    print("ok" if got == want else "got %r want %r" % (got, want))
def nomark(data):
    return not data.startswith(b"\xef\xbb\xbf")
def lines_crlf(table):  # split and merge end every line they write with CR LF, inside quotes too
    return [[c.replace("\r\n", "\n") for c in r] for r in table]
if kind in ("split", "merge"):
    rows = [[c.replace("\r\n", "\n").replace("\r", "\n") for c in r] for r in rows]
if kind == "jsonl":
    got = [list(json.loads(l).items()) for l in raw.decode().splitlines() if l.strip()]
    want = [[(k, v) for k, v in zip(rows[0], r)] for r in rows[1:]]
    got = [[(k, str(v)) for k, v in r] for r in got]
    same(got if nomark(raw) else "mark", want)
elif kind == "csv":
    tsv = sys.argv[3] == "tab"
    got = list(csv.reader(io.StringIO(raw.decode(), newline=""), delimiter="\t" if tsv else ","))
    # TSV has no quoting: a line break in a value is written as a blank.
    want = [[c.replace("\r", " ").replace("\n", " ") for c in r] for r in rows] if tsv else rows
    same(got if nomark(raw) else "mark", want)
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
    got = lines_crlf(csv.reader(io.StringIO(data.decode(), newline="")))
    same((len(parts), got) if nomark(data) else "mark", (1, rows))
elif kind == "merge":
    got = lines_crlf(csv.reader(io.StringIO(raw.decode(), newline="")))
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
        if (shape.quotedBreak && !road.quotedBreaks) continue;
        SCOPED_TRACE(std::string(road.name) + ", " + (marked ? "mark, " : "no mark, ") + shape.name);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        WriteFile(dir + "/f.csv", (marked ? kMark : "") + std::string(shape.text));
        WriteFile(dir + "/g.csv", shape.text);
        WriteFile(dir + "/r.csv", "b,c\n2,x\n4,y\n");
        WriteFile(dir + "/name.txt", shape.firstName);
        WriteFile(dir + "/check.py", kChecker);
        const std::string run = CliTest::RunQuorvex(dir, road.args, "", road.input);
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
    {"lone-cr-quoted", "\"a,\",b\r\"x\ry\",2\r3,4", "a,", true},
    // A line break inside a cell written as LF (or CR LF) by the same program: still a value.
    {"lone-cr-quoted-lf", "a,b\r\"x\ny\",2\r\"p\r\nq\",4\r5,\"\n\"\r", "a", true},
};
const Road kLoneCrRoads[] = {
    {"convert jsonl", "--convert --in f.csv --out o.jsonl --format jsonl --json", "jsonl o.jsonl"},
    {"convert csv", "--convert --in f.csv --out o.csv", "csv o.csv ,"},
    {"headless export", "--export e.jsonl --file f.csv --export-format jsonl", "jsonl e.jsonl"},
    {"sql", "--sql 'SELECT * FROM current' --in f.csv --out s.csv", "csv s.csv ,", false},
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
  // What a run answers, its times aside, and what it wrote.
  const auto answer = [](const std::string& dir, const std::string& args) {
    const std::string out = CliTest::RunQuorvex(dir, args);
    static const std::regex times("\"(elapsed_ms|throughput_mbs)\": [0-9.]+");
    return std::regex_replace(out, times, "T") + ReadFile(dir + "/c.log");
  };
  for (const char* args : {"--log-report --in app.log --json", "--log-report --in app.log",
                           "--correlate-logs --in app.log,db.log --out c.log"}) {
    SCOPED_TRACE(args);
    const std::string plain = answer(root + "/plain", args);
    const std::string marked = answer(root + "/marked", args);
    EXPECT_NE(plain.find("exit=0"), std::string::npos) << plain;
    EXPECT_NE(plain.find(std::string(args).rfind("--log", 0) == 0 ? "ERROR" : "[db] 2025-06-24 14:36:25.500"),
              std::string::npos)
        << plain;
    EXPECT_EQ(marked.find(kMark), std::string::npos) << marked;
    EXPECT_EQ(marked, plain);
  }
}

// Files in the other encodings the editor opens, as spreadsheet programs save them (UTF-16 with
// its mark, TAB-separated "Unicode text" among them, and the 8-bit Windows-1252): every road
// that converts a file reads the text they hold, not their bytes as UTF-8.
TEST(MarkedInputs, EveryEncodingTheEditorOpensIsConvertedAsItsText) {
  const std::string root = CliTest::TestFolder();
  const struct {
    const char* encoding;  // Python's name for it
    const char* text;      // UTF-8
    bool tabs;
  } inputs[] = {
      {"utf-16", "id,name\n1,\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD\n2,\"a,b\"\n3,\"x\ny\"\n", false},
      {"utf-16-be", "id,name\r\n1,Stra\xC3\x9F" "e\r\n2,\"say \"\"hi\"\"\"\r\n", false},
      {"utf-16", "id\tname\n1\t\xE2\x82\xAC 5\n2\t\"a\tb\"\n", true},
      {"cp1252", "id;name\n1;caf\xC3\xA9\n2;\"\xE2\x82\xAC;\xC3\x9F\"\n", false},
  };
  const struct {
    const char* name;
    const char* args;  // the input is f.csv, its delimiter in delim.txt (which the checker reads too)
    const char* check;
  } roads[] = {
      {"convert jsonl", "--convert --in f.csv --out o.jsonl --delimiter \"$(cat delim.txt)\"", "jsonl o.jsonl"},
      {"headless export", "--export e.jsonl --file f.csv --export-delimiter \"$(cat delim.txt)\"", "jsonl e.jsonl"},
      {"convert csv", "--convert --in f.csv --out o.csv --delimiter , --format csv", "csv o.csv ,"},
      {"headless export csv", "--export e.csv --file f.csv --export-format csv", "csv e.csv ,"},
  };
  int n = 0;
  for (const auto& input : inputs) {
    const std::string text = input.text;
    const char delimiter = input.tabs ? '\t' : text.find(';') < text.find('\n') ? ';' : ',';
    for (const auto& road : roads) {
      // The CSV roads copy the file's fields as they are: only the comma tables fit their reader.
      if (std::string(road.check).rfind("csv", 0) == 0 && delimiter != ',') continue;
      SCOPED_TRACE(std::string(road.name) + ", " + input.encoding + ", input " + std::to_string(n));
      const std::string dir = root + "/" + std::to_string(n++);
      std::filesystem::create_directories(dir);
      WriteFile(dir + "/check.py", kChecker);
      WriteFile(dir + "/enc.txt", input.encoding);
      WriteFile(dir + "/delim.txt", std::string(1, delimiter));
      WriteFile(dir + "/u.txt", text);
      QuorvexTest::CommandOutput("cd '" + dir + "' && python3 -c \"open('f.csv','wb').write(open('u.txt',"
                                 "encoding='utf-8',newline='').read().encode('" + input.encoding + "'))\"");
      const std::string run = CliTest::RunQuorvex(dir, road.args);
      EXPECT_NE(run.find("exit=0"), std::string::npos) << run;
      EXPECT_EQ(QuorvexTest::CommandOutput("cd '" + dir + "' && python3 check.py " + road.check + " 2>&1"), "ok\n")
          << run;
    }
  }
}

// UTF-16 without a byte-order mark, as some programs write it, is read where the NUL bytes say
// plainly which half of each code unit is high; bytes that do not say so are still refused.
TEST(MarkedInputs, Utf16WithoutAMarkIsReadWhereItsNulBytesSaySo) {
  const std::string dir = CliTest::TestFolder();
  WriteFile(dir + "/check.py", kChecker);
  const std::string text = "id,name\n1,\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD\n2,\"a,b\"\n";  // "Иван"
  for (const char* encoding : {"utf-16-le", "utf-16-be"}) {
    SCOPED_TRACE(encoding);
    WriteFile(dir + "/enc.txt", encoding);
    WriteFile(dir + "/u.txt", text);
    QuorvexTest::CommandOutput("cd '" + dir + "' && python3 -c \"open('f.csv','wb').write(open('u.txt',"
                               "encoding='utf-8').read().encode('" + encoding + "'))\"");
    const std::string run = CliTest::RunQuorvex(dir, "--convert --in f.csv --out o.jsonl");
    EXPECT_NE(run.find("exit=0"), std::string::npos) << run;
    EXPECT_EQ(QuorvexTest::CommandOutput("cd '" + dir + "' && python3 check.py jsonl o.jsonl 2>&1"), "ok\n") << run;
  }
  WriteFile(dir + "/f.csv", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
  const std::string refused = CliTest::RunQuorvex(dir, "--convert --in f.csv --out o.jsonl");
  EXPECT_NE(refused.find("holds binary data"), std::string::npos) << refused;
  EXPECT_NE(refused.find("exit=1"), std::string::npos) << refused;
}

}  // namespace
