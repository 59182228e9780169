// `quorvex --script ... --in ...` as a process on big logs read from disk, whose line index is
// built as the script asks for lines: a script that stops at its first match, one that reads
// lines here and there and then asks for the count and the last line, and one that edits lines
// past the part indexed so far, one that sets a selection on its first lines and asks it back
// (which leaves the rest of the file unread); beside them, the shipped script that reads the
// whole log a block of lines at a time (its input indexed whole first, as it asks for the
// count). Each answer is checked against Python over the same bytes
// (lines broken at CR LF, LF and a lone CR, as the document breaks them), under a fixed seed,
// with each kind of line break, non-ASCII lines (a surrogate pair among them), a UTF-8 mark and
// no final break. Last, a script that reads a whole input a block at a time while the file is
// cut under it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tests/cli/cli_test_support.h"
#include "tests/support/command_output.h"

namespace {

using CliTest::ReadFile;
using CliTest::WriteFile;

struct LogShape {
  const char* name;
  std::string lineBreak;
  bool mark;        // begins with a UTF-8 byte-order mark
  bool finalBreak;  // the last line ends with a break
};

const LogShape kShapes[] = {{"LF", "\n", false, true},
                            {"CR LF", "\r\n", false, false},
                            {"lone CR", "\r", true, true},
                            {"mixed", "", false, true}};

// Stamped log lines, one second apart from 2026-08-15 00:00:00 less `early` seconds, levels drawn
// under the seed (ERROR and FATAL left out before `quietUntil`), now and then non-ASCII text, an
// unstamped line or an empty one.
std::string GeneratedLog(uint64_t seed, const LogShape& shape, int lines, int quietUntil, int early = 0) {
  static const char* const kBreaks[] = {"\n", "\r\n", "\r"};
  static const char* const kLevels[] = {"INFO", "DEBUG", "WARN", "INFO", "ERROR", "FATAL"};
  static const char* const kTexts[] = {"service=node7 request=42", "caf\xc3\xa9 cr\xc3\xa8me", "cost \xe2\x82\xac" "5",
                                       "smile \xf0\x9f\x98\x80 ok", "plain text, no fault", "padding"};
  std::mt19937_64 rng(seed);
  std::string text = shape.mark ? "\xEF\xBB\xBF" : "";
  for (int i = 0; i < lines; ++i) {
    const int clock = 5 * 86400 - early + i;
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "2026-08-%02d %02d:%02d:%02d", 10 + clock / 86400, clock / 3600 % 24,
                  clock / 60 % 60, clock % 60);
    const uint64_t r = rng();
    if (r % 97 == 0) {
      text += r % 2 ? "" : "  continued ERROR without a stamp";
    } else {
      const int level = i < quietUntil ? int(r % 4) : int(r % 6);
      text.append(stamp).append(r % 13 == 0 ? "" : " ").append("[").append(kLevels[level]).append("] ");
      text += kTexts[(r >> 8) % 6];
    }
    if (i + 1 < lines || shape.finalBreak) text += shape.lineBreak.empty() ? kBreaks[(r >> 16) % 3] : shape.lineBreak;
  }
  return text;
}

// The document's lines of in.log, as a script reads them.
constexpr char kLines[] = R"PY(import re, sys
data = open("in.log", "rb").read()
if data.startswith(b"\xef\xbb\xbf"):
    data = data[3:]
lines = re.split(r"\r\n|\r|\n", data.decode("utf-8", "replace"))
)PY";

std::string Python(const std::string& dir, const std::string& body) {
  WriteFile(dir + "/oracle.py", std::string(kLines) + body);
  return QuorvexTest::CommandOutput("cd '" + dir + "' && python3 oracle.py 2>&1");
}

// The two ways of asking for the line count (see kReadScript).
const char* const kCountCalls[] = {"document.getLineCount()", "document['getLine' + 'Count']()"};

std::string WithCount(std::string script, const char* call) {
  script.replace(script.find("COUNT"), 5, call);
  return script;
}

std::string ScriptArgs(const std::string& script, const std::string& extra = "") {
  std::string args = "--script '";
  args.append(script).append("' --in in.log").append(extra);
  return args;
}

TEST(ScriptLazyIndexProcess, TheFirstMatchScriptAnswersWhatAForwardScanFinds) {
  const std::string dir = CliTest::TestFolder();
  std::string script = QUORVEX_SOURCE_DIR;  // appended: g++ 12 misjudges the bounds of a + chain
  script.append("/data/scripts/bundled/log_find_first_pattern_after_ts.js");
  // The first line stamped at or after the time (a "T" stands for the blank) that matches.
  const std::string oracle = R"PY(
after = "2026-08-15 01:01:00"
shape = re.compile(r"\d{4}-\d\d-\d\d[ T]\d\d:\d\d:\d\d")
for i, l in enumerate(lines):
    if re.search("ERROR|FATAL", l) and shape.match(l) and l[:10] + " " + l[11:19] >= after:
        print("[Status]: First match after %s: line %d" % (after, i + 1))
        print("line %d: %s" % (i + 1, l))
        break
else:
    print("[Status]: No match after " + after)
    print("no line matching ERROR|FATAL at or after " + after)
)PY";
  for (const LogShape& shape : kShapes) {
    // 400,000 lines (some 14 MB).
    // (quiet until, seconds before the first stamp): the match in the first few hundred KB; the
    // time near the start and the match some 10 MB in; the time itself some 10 MB in; a log that
    // ends before the time.
    const int kCases[][2] = {{0, 0}, {300000, 0}, {0, 300000}, {-1, 0}};
    for (const auto& [quietUntil, early] : kCases) {
      SCOPED_TRACE(std::string(shape.name) + ", quiet until line " + std::to_string(quietUntil) + ", " +
                   std::to_string(early) + " s early");
      const int lines = quietUntil < 0 ? 3000 : 400000;
      WriteFile(dir + "/in.log", GeneratedLog(20261230 + uint64_t(quietUntil + 1), shape, lines, quietUntil, early));
      const std::string want = Python(dir, oracle);
      const std::string run = CliTest::RunQuorvex(dir, ScriptArgs(script));
      EXPECT_EQ(run, want + "exit=0\n");
    }
  }
}

// Lines read in the order given (some past the end, which throws), then the count and the last
// line. COUNT stands for the count's call: a script that names getLineCount has its input
// indexed whole before it starts, one that does not (the name built as it runs) has the whole
// index built when it asks.
constexpr char kReadScript[] = R"PY((() => {
  const out = [];
  const read = (i) => {
    try {
      return document.getLine(i);
    } catch (e) {
      return e instanceof RangeError ? null : 'thrown ' + e;
    }
  };
  for (const i of [0, 1, 2, 4095, 4096, 70000, 69999, 3, 250000, 399999, 400000, 400001, 123456789])
    out.push(i + '=' + read(i));
  const count = COUNT;
  out.push('count=' + count, 'last=' + document.getLine(count - 1), 'past=' + read(count));
  return out.join('|');
})()
)PY";

TEST(ScriptLazyIndexProcess, LinesReadHereAndThereThenTheCountAndTheLastLineAreTheFilesLines) {
  const std::string dir = CliTest::TestFolder();
  const std::string oracle = R"PY(
out = []
for i in [0, 1, 2, 4095, 4096, 70000, 69999, 3, 250000, 399999, 400000, 400001, 123456789]:
    out.append("%d=%s" % (i, lines[i] if i < len(lines) else "null"))
out += ["count=%d" % len(lines), "last=" + lines[-1], "past=null"]
print("|".join(out))
)PY";
  for (const LogShape& shape : kShapes) {
    for (int lines : {400000, 400001, 5}) {
      SCOPED_TRACE(std::string(shape.name) + ", " + std::to_string(lines) + " lines");
      WriteFile(dir + "/in.log", GeneratedLog(7 + uint64_t(lines), shape, lines, 0));
      const std::string want = Python(dir, oracle);
      for (const char* call : kCountCalls) {
        SCOPED_TRACE(call);
        WriteFile(dir + "/read.js", WithCount(kReadScript, call));
        EXPECT_EQ(CliTest::RunQuorvex(dir, ScriptArgs(dir.c_str() + std::string("/read.js"))), want + "exit=0\n");
      }
    }
  }
}

// A few lines read at the start, then lines far past them replaced and one inserted, the file
// written back, and the count (COUNT as above).
constexpr char kEditScript[] = R"PY((() => {
  const head = document.getLine(1);
  document.replaceRange(300000, 0, 300000, 19, 'EDITED ' + head.length);
  document.insert(350001, 0, 'inserted \u00e9\n');
  document.replaceRange(2, 0, 2, 4, 'two');
  return 'lines=' + COUNT;
})()
)PY";

TEST(ScriptLazyIndexProcess, EditsPastTheIndexedLinesWriteWhatPythonWrites) {
  const std::string dir = CliTest::TestFolder();
  // The file's line breaks and its UTF-8 mark are kept as they are.
  const std::string oracle = R"PY(
raw = open("in.log", "rb").read()
mark = raw.startswith(b"\xef\xbb\xbf")
text = raw[3:].decode("utf-8") if mark else raw.decode("utf-8")
parts = re.split(r"(\r\n|\r|\n)", text)
body, breaks = parts[0::2], parts[1::2]
def length(l):  # UTF-16 units
    return len(l.encode("utf-16-le")) // 2
body[300000] = "EDITED %d" % length(body[1]) + body[300000][19:]
body[2] = "two" + body[2][4:]
body.insert(350001, "inserted \u00e9")
breaks.insert(350001, "\n")  # an edit's break is written as it was given
out = "".join(b + (breaks[i] if i < len(breaks) else "") for i, b in enumerate(body))
open("want.log", "wb").write((b"\xef\xbb\xbf" if mark else b"") + out.encode("utf-8"))
print("lines=%d" % len(body))
)PY";
  for (const LogShape& shape : kShapes) {
    SCOPED_TRACE(shape.name);
    WriteFile(dir + "/in.log", GeneratedLog(99, shape, 400000, 0));
    const std::string want = Python(dir, oracle);
    for (const char* call : kCountCalls) {
      SCOPED_TRACE(call);
      WriteFile(dir + "/edit.js", WithCount(kEditScript, call));
      EXPECT_EQ(CliTest::RunQuorvex(dir, ScriptArgs(dir + "/edit.js", " --out out.log")), want + "exit=0\n");
      EXPECT_TRUE(ReadFile(dir + "/out.log") == ReadFile(dir + "/want.log"));
    }
  }
}

// The file's pages written out and dropped from the page cache, so that what a run reads of it
// comes back into the cache and nothing else does.
bool DropFromPageCache(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool dropped = ::fsync(fd) == 0 && ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
  ::close(fd);
  return dropped;
}

// The share of the file's pages in the page cache, in per cent (-1 when it cannot be told).
int CachedPercent(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  int percent = -1;
  if (::fstat(fd, &st) == 0 && st.st_size > 0) {
    void* view = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_SHARED, fd, 0);
    if (view != MAP_FAILED) {
      const long page = ::sysconf(_SC_PAGESIZE);
      std::vector<unsigned char> cached(size_t((st.st_size + page - 1) / page));
      if (::mincore(view, size_t(st.st_size), cached.data()) == 0) {
        size_t in = 0;
        for (unsigned char c : cached) in += c & 1;
        percent = int(in * 100 / cached.size());
      }
      ::munmap(view, size_t(st.st_size));
    }
  }
  ::close(fd);
  return percent;
}

// A selection set on lines read near the start, asked back (anchor first, columns past a line's
// end at its end), then COUNT as above or nothing.
constexpr char kSelectionScript[] = R"PY((() => {
  const out = [];
  for (let i = 0; i < 4; ++i) document.getLine(i);
  for (const [a, ac, b, bc] of [[0, 0, 0, 0], [1, 2, 3, 1], [3, 999, 1, 0], [2, 1, 2, 1000], [200, 3, 5, -4],
                                [7, 5, 7, 5]]) {
    selection.setRange(a, ac, b, bc);
    const r = selection.getRange();
    out.push([r.startLine, r.startCol, r.endLine, r.endCol, r.isRect].join(','));
  }
  COUNT;
  return out.join('|');
})()
)PY";

// On a file of some 60 MB (over the size the window maps): the answers are Python's, and a run
// that asks nothing of the rest of the file leaves nearly all of it unread, which the page cache
// tells: a run that asks for the count, beside it, brings the whole file in.
TEST(ScriptLazyIndexProcess, TheSelectionsRangeOnTheFirstLinesLeavesTheRestOfTheFileUnread) {
  const std::string dir = CliTest::TestFolder();
  const std::string oracle = R"PY(
def units(l):
    return len(l.encode("utf-16-le")) // 2
def column(line, c):
    return 0 if c < 1 else min(c, units(lines[line]))
out = []
for a, ac, b, bc in [(0, 0, 0, 0), (1, 2, 3, 1), (3, 999, 1, 0), (2, 1, 2, 1000), (200, 3, 5, -4), (7, 5, 7, 5)]:
    out.append("%d,%d,%d,%d,false" % (a, column(a, ac), b, column(b, bc)))
print("|".join(out))
)PY";
  for (const LogShape& shape : kShapes) {
    SCOPED_TRACE(shape.name);
    WriteFile(dir + "/in.log", GeneratedLog(31 + uint64_t(shape.mark), shape, 1400000, 0));
    ASSERT_GT(std::filesystem::file_size(dir + "/in.log"), uint64_t(48) << 20);
    const std::string want = Python(dir, oracle) + "exit=0\n";
    for (const char* count : {"0", "document['getLine' + 'Count']()"}) {
      SCOPED_TRACE(count);
      const bool whole = count[0] != '0';
      std::string script = kSelectionScript;
      script.replace(script.find("COUNT"), 5, count);
      WriteFile(dir + "/range.js", script);
      ASSERT_TRUE(DropFromPageCache(dir + "/in.log"));
      ASSERT_LE(CachedPercent(dir + "/in.log"), 5) << "the page cache keeps the file";
      EXPECT_EQ(CliTest::RunQuorvex(dir, ScriptArgs(dir + "/range.js")), want);
      const int cached = CachedPercent(dir + "/in.log");
      if (whole) EXPECT_GE(cached, 90);
      else EXPECT_LE(cached, 50);  // the kernel reads ahead of the first lines some MB
    }
  }
}

// Lines whose "ERROR" moves: stamped lines of a few minutes (a "T" or a blank after the date)
// with the level at columns drawn under the seed, kept for a few lines and then moved, "ERROR"
// twice on a line or inside a word, a stamp cut short, after the level or after other text (the
// level as far from it as in the lines around), lines with no stamp or no text, and, for
// `latin1`, bytes of Latin-1 text (ill-formed as UTF-8).
std::string LevelColumnsLog(uint64_t seed, const LogShape& shape, int lines, bool latin1) {
  static const char* const kBreaks[] = {"\n", "\r\n", "\r"};
  std::mt19937_64 rng(seed);
  std::string text = shape.mark ? "\xEF\xBB\xBF" : "";
  int minute = 0, column = 0;
  for (int i = 0; i < lines; ++i) {
    const uint64_t r = rng();
    if (r % 5 == 0) minute += int((r >> 8) % 3);
    if (r % 7 == 0) column = int((r >> 12) % 40);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "2026-08-15%c%02d:%02d:%02d", r % 11 == 0 ? 'T' : ' ', minute / 60 % 24,
                  minute % 60, i % 60);
    std::string line;
    switch ((r >> 20) % 16) {
      case 0: line = "no stamp ERROR"; break;
      case 1: line = std::string(stamp, 16) + "ERROR"; break;  // the level right after the minute
      case 2: line = std::string(stamp, size_t((r >> 32) % 16)) + " ERROR"; break;  // a stamp cut short
      case 3: line = "ERROR " + std::string(stamp); break;
      case 4: line = ""; break;
      case 5: line = std::string(stamp) + " [ERROR] ERROR twice"; break;
      case 6: line = std::string(stamp) + " TERRORS inside a word"; break;
      case 7: line = std::string(stamp) + " [INFO] no level"; break;
      case 8: line = "> " + std::string(stamp) + std::string(size_t(column), ' ') + " [ERROR] a stamp after text"; break;
      default: line = std::string(stamp) + std::string(size_t(column), ' ') + " [ERROR] at a column"; break;
    }
    if (latin1 && r % 3 == 0) line += " caf\xe9 \xff\x85";
    text += line;
    if (i + 1 < lines || shape.finalBreak) text += shape.lineBreak.empty() ? kBreaks[(r >> 40) % 3] : shape.lineBreak;
  }
  return text;
}

// The shipped script that counts ERROR lines per minute reads the whole log a block of lines at a
// time, through the selection, and puts its lines' breaks back as LF (a lone CR among them where
// the document breaks there); it looks for a line's start where the last line had its level
// first. Its answer is Python's over the same lines, on logs of each break (big ones of many
// blocks, a block of its own), on logs whose level moves, UTF-8 or Latin-1, and on an empty file.
TEST(ScriptLazyIndexProcess, TheErrorFrequencyScriptCountsWhatPythonCountsOverEveryLineBreak) {
  const std::string dir = CliTest::TestFolder();
  std::string script = QUORVEX_SOURCE_DIR;
  script.append("/data/scripts/bundled/log_error_frequency.js");
  // A line counts once however many "ERROR" it holds, under the minute it begins with
  // ("YYYY-MM-DD HH:MM", or with "T" between), or "(no time)"; the first 500 minutes are listed
  // in the order first seen.
  const std::string oracle = R"PY(
minute = re.compile(r"[0-9]{4}-[0-9]{2}-[0-9]{2}[ T][0-9]{2}:[0-9]{2}")
errors, order, counts = 0, [], {}
for l in lines:
    if "ERROR" not in l:
        continue
    errors += 1
    k = l[:16] if minute.match(l) else "(no time)"
    if k not in counts:
        counts[k] = 0
        order.append(k)
    counts[k] += 1
print("[Status]: ERROR lines: %d" % errors)
print("%d ERROR lines in %d minutes" % (errors, len(order)))
for k in order[:500]:
    print("%s  %d" % (k, counts[k]))
if len(order) > 500:
    print("...")
)PY";
  struct Input {
    std::string name, text;
  };
  std::vector<Input> inputs = {{"empty", ""}};
  for (const LogShape& shape : kShapes) {
    const std::string name = shape.name;
    // Some 10 MB, many blocks; a block of its own.
    for (int lines : {300000, 7})
      inputs.push_back({name + ", " + std::to_string(lines) + " lines", GeneratedLog(4242 + uint64_t(lines), shape, lines, 0)});
    for (const bool latin1 : {false, true})
      inputs.push_back({name + (latin1 ? ", Latin-1 levels" : ", moving levels"),
                        LevelColumnsLog(77 + uint64_t(latin1), shape, 60000, latin1)});
  }
  for (const Input& input : inputs) {
    SCOPED_TRACE(input.name);
    WriteFile(dir + "/in.log", input.text);
    EXPECT_EQ(CliTest::RunQuorvex(dir, ScriptArgs(script)), Python(dir, oracle) + "exit=0\n");
  }
}

}  // namespace

// A script that reads its whole input a block of lines at a time, with the file cut to 1 MB under
// it between the line count (the whole index) and its reads: the run ends without a crash, and
// what it reads is the file's text where the file still holds it and U+FFFD where it no longer
// does. The script gives its reads as the runs of U+FFFD and a positional sum of the other
// characters; Python makes the sum of the same places of the file, as it was or (when the cut
// came before the open, on a slow machine) as it is. Its result is printed, and the run fails
// saying the file was cut short, unless the cut came before the open (then it read the file that
// is left, whole). The same for a script that reads line after line, never asking for the count
// (its lines indexed as it reads them): it reads no further than the file's new end.
TEST(ScriptLazyIndexProcess, AScriptReadingAFileCutUnderItPrintsWhatItReadAndFailsSayingSo) {
  const std::string dir = CliTest::TestFolder();
  WriteFile(dir + "/read.js", R"JS((() => {
  const count = document.getLineCount();
  const t0 = Date.now();
  while (Date.now() - t0 < 800) {}  // the file is cut meanwhile
  let pos = 0, sum = 0;
  const gone = [];
  for (let first = 0; first < count; first += 4096) {
    const last = Math.min(count, first + 4096);
    if (last < count) selection.setRange(first, 0, last, 0);
    else selection.setRange(first, 0, count - 1, Number.MAX_SAFE_INTEGER);
    const text = selection.getSelectedText();
    for (let i = 0; i < text.length; i++, pos++) {
      const c = text.charCodeAt(i);
      if (c !== 0xFFFD) sum = (sum + c * (pos % 1000 + 1)) % 2147483647;
      else if (gone.length && gone[gone.length - 1][1] === pos) gone[gone.length - 1][1]++;
      else gone.push([pos, pos + 1]);
    }
  }
  return JSON.stringify({ count, units: pos, gone, sum });
})()
)JS");
  WriteFile(dir + "/lines.js", R"JS((() => {
  document.getLine(0);
  const t0 = Date.now();
  while (Date.now() - t0 < 800) {}  // the file is cut meanwhile
  let lines = 0;
  for (;; lines++) {
    try {
      document.getLine(lines);
    } catch (e) {
      if (e instanceof RangeError) return lines;
      throw e;
    }
  }
})()
)JS");
  // The selected text of the blocks is the file's text as it lies (a CR LF is kept), without its
  // UTF-8 mark, in UTF-16 units.
  const std::string oracle = R"PY(import json, re
def units(name):
    data = open(name, "rb").read()
    if data.startswith(b"\xef\xbb\xbf"):
        data = data[3:]
    u = data.decode("utf-8", "replace").encode("utf-16-le")
    return [u[i] | u[i + 1] << 8 for i in range(0, len(u), 2)]
got = json.loads(open("out.txt").read().splitlines()[0])
ok = []
for name in ("whole.log", "in.log"):
    text = units(name)
    lines = len(re.split(r"\r\n|\r|\n", "".join(map(chr, text))))
    gone = set(p for a, z in got["gone"] for p in range(a, z))
    s = 0
    for p, c in enumerate(text):
        if p not in gone:
            s = (s + c * (p % 1000 + 1)) % 2147483647
    if got["units"] == len(text) and got["sum"] == s and got["count"] == lines:
        ok.append(name)
print("read as " + (ok[0] if ok else "neither: " + json.dumps(got)))
)PY";
  struct Case {
    const char* name;
    LogShape shape;
  };
  const Case cases[] = {{"LF", {"LF", "\n", false, true}},
                        {"CR LF", {"CR LF", "\r\n", false, true}},
                        {"lone CR, UTF-8 mark, no final break", {"lone CR", "\r", true, false}},
                        {"mixed breaks", {"mixed", "", false, true}}};
  const std::string cutShort =
      "Error: The input file in.log was cut short while the script read it: the text the script read, and its "
      "result, are incomplete.\n";
  // What the run printed after its result: "exit=0" when it read the file that was left, the
  // error and "exit=1" when it read the file as it was.
  const auto ended = [&](const std::string& script) {
    return QuorvexTest::CommandOutput(
        "cd '" + dir + "' && (env -u DISPLAY -u WAYLAND_DISPLAY timeout 120 '" + std::string(QUORVEX_BIN_DIR) +
        "/quorvex' --script " + script + " --in in.log > out.txt 2>&1; echo \"exit=$?\" >> out.txt) & sleep 0.4; "
        "truncate -s 1000000 '" + dir + "/in.log'; wait; tail -n +2 '" + dir + "/out.txt'");
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string log = GeneratedLog(77, c.shape, 90000, 0);  // some 3 MB
    WriteFile(dir + "/in.log", log);
    WriteFile(dir + "/whole.log", log);
    const std::string run = ended("read.js");
    WriteFile(dir + "/oracle.py", oracle);
    const std::string read = QuorvexTest::CommandOutput("cd '" + dir + "' && python3 oracle.py 2>&1");
    EXPECT_TRUE((read == "read as whole.log\n" && run == cutShort + "exit=1\n") ||
                (read == "read as in.log\n" && run == "exit=0\n"))
        << read << run << ReadFile(dir + "/out.txt").substr(0, 300);

    WriteFile(dir + "/in.log", log);
    const std::string lazy = ended("lines.js");
    const std::string counted = QuorvexTest::CommandOutput(
        "cd '" + dir + "' && python3 -c 'import re; print(len(re.split(rb\"\\r\\n|\\r|\\n\", "
        "open(\"in.log\", \"rb\").read())))'");
    const std::string printed = ReadFile(dir + "/out.txt");
    const int64_t lines = std::atoll(printed.c_str()), left = std::atoll(counted.c_str());
    EXPECT_TRUE((lazy == cutShort + "exit=1\n" && lines > 0 && lines <= left) || (lazy == "exit=0\n" && lines == left))
        << lazy << printed.substr(0, 300) << " lines left: " << left;
  }
}
