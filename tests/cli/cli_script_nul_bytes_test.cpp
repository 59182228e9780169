// `quorvex --script` as a process over logs that hold NUL bytes (a log written over a stretch of
// zeros, a binary field in a line): a NUL is a character of the text, so every read a script
// makes (a line, the whole text, a selection of many lines) holds all of it, NULs included, and
// a shipped script counts what Python counts. Small and big files (a big range is answered by
// another road), all-ASCII and with accented lines, as opened and after an edit.
#include <gtest/gtest.h>

#include <string>

#include "tests/cli/cli_test_support.h"
#include "tests/support/command_output.h"

namespace {

using CliTest::WriteFile;

// Writes in.log: `lines` stamped lines under a fixed seed, a NUL or a run of them inside most,
// an accented word on every seventh when `accented`.
constexpr char kMaker[] = R"PY(import random, sys
lines, accented = int(sys.argv[2]), sys.argv[3] == "1"
random.seed(11)
out = []
for i in range(lines):
    level = random.choice([b"ERROR", b"INFO", b"WARN"])
    nuls = b"\0" * random.choice([0, 1, 1, 3, 40])
    word = "caf\u00e9".encode() if accented and i % 7 == 0 else b"cafe"
    out.append(b"2026-08-15 %02d:%02d:%02d [%s] %s%s tail %d\n" % (i // 3600 % 24, i // 60 % 60, i % 60, level, word, nuls, i))
open(sys.argv[1] + "/in.log", "wb").write(b"".join(out))
)PY";

constexpr char kReads[] = R"JS((() => {
  if (EDIT) document.insert(0, 0, 'X');
  const n = document.getLineCount();
  const nuls = (t) => t.split('\0').length - 1;
  let lineUnits = 0, lineNuls = 0;
  for (let i = 0; i < n; i++) {
    const t = document.getLine(i);
    lineUnits += t.length;
    lineNuls += nuls(t);
  }
  const all = document.getText();
  selection.setRange(0, 0, n - 1, Number.MAX_SAFE_INTEGER);
  const sel = selection.getSelectedText();
  return JSON.stringify({ n, lineUnits, lineNuls, all: all.length, allNuls: nuls(all), sel: sel.length, same: sel === all });
})()
)JS";

// What the reads must answer, from the file's bytes (lines broken at LF; lengths in UTF-16 units).
constexpr char kOracle[] = R"PY(import json, sys
text = open(sys.argv[1] + "/in.log", "rb").read().decode("utf-8")
if sys.argv[2] == "1":
    text = "X" + text
units = lambda s: len(s.encode("utf-16-le")) // 2
lines = text.split("\n")
print(json.dumps({"n": len(lines), "lineUnits": sum(map(units, lines)), "lineNuls": text.count("\0"),
                  "all": units(text), "allNuls": text.count("\0"), "sel": units(text), "same": True},
                 separators=(",", ":")))
print(sum(1 for line in lines if "ERROR" in line), "ERROR lines")
)PY";

TEST(ScriptNulBytes, EveryReadHoldsTheNulBytesOfTheTextAndTheShippedCountIsPythons) {
  const std::string dir = CliTest::TestFolder();
  WriteFile(dir + "/make.py", kMaker);
  WriteFile(dir + "/oracle.py", kOracle);
  const struct {
    const char* name;
    int lines;
    bool accented;
    bool edit;
  } kCases[] = {
      {"small, ASCII", 120, false, false},
      {"big, ASCII", 30000, false, false},
      {"big, accented lines", 30000, true, false},
      {"big, edited", 30000, false, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    QuorvexTest::CommandOutput("python3 '" + dir + "/make.py' '" + dir + "' " + std::to_string(c.lines) + " " +
                               (c.accented ? "1" : "0"));
    std::string reads = kReads;
    reads.replace(reads.find("EDIT"), 4, c.edit ? "true" : "false");
    WriteFile(dir + "/reads.js", reads);
    const std::string oracle =
        QuorvexTest::CommandOutput("python3 '" + dir + "/oracle.py' '" + dir + "' " + (c.edit ? "1" : "0"));
    const std::string wanted = oracle.substr(0, oracle.find('\n') + 1);
    EXPECT_EQ(CliTest::RunQuorvex(dir, "--script reads.js --in in.log"), wanted + "exit=0\n");
    if (c.edit) continue;
    const std::string counted =
        CliTest::RunQuorvex(dir, "--script '" + std::string(QUORVEX_SOURCE_DIR) +
                                     "/data/scripts/bundled/log_error_frequency.js' --in in.log");
    const std::string errors = oracle.substr(oracle.find('\n') + 1);
    EXPECT_NE(counted.find("\n" + errors.substr(0, errors.find(' ')) + " ERROR lines in "), std::string::npos)
        << counted.substr(0, 400) << " want " << errors;
  }
}

}  // namespace
