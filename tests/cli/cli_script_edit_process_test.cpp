// The shipped dictionary script run by `quorvex --script ... --in ... --out ...` as a process on
// generated logs (fixed seed) with each kind of line break, non-ASCII lines and thousands of
// lines (the script reads blocks of them and rewrites line after line), its output file and its
// counts beside Python's re.sub over the bytes, which draws word edges as the script's pattern
// does.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/cli/cli_test_support.h"
#include "tests/support/command_output.h"

namespace {

using CliTest::ReadFile;
using CliTest::WriteFile;

// Lines of words, some of them the dictionary's, at the edges of lines and beside punctuation,
// digits, "_" and non-ASCII letters (only the first two sides end a word).
std::string GeneratedLog(uint64_t seed, const std::string& lineBreak, int lines) {
  static const char* const kWords[] = {"WARN",  "ERR_500", "STATUS_FAIL", "WARNING", "_WARN", "WARN_", "ERR_5000",
                                       "info",  "x",       "caf\xc3\xa9", "\xc3\xa9WARN", "WARN\xc3\xa9", "(WARN)",
                                       "a,WARN", "9WARN", "STATUS_FAIL.", "\xe2\x82\xac"};
  std::mt19937_64 rng(seed);
  std::string text;
  for (int i = 0; i < lines; ++i) {
    if (i % 5 == 0) text += "2026-08-15 00:00:00 [INFO] ";
    const int words = int(rng() % 7);
    for (int w = 0; w < words; ++w) {
      if (w) text += rng() % 4 == 0 ? "\t" : " ";
      text += kWords[rng() % (sizeof kWords / sizeof kWords[0])];
    }
    text += lineBreak;
  }
  return text;
}

// The expected output file and "<words> <lines>": the matches, and the lines (as the document
// breaks them: CR LF, LF or a lone CR) that hold one.
constexpr char kOracle[] = R"(import re
data = open("in.log", "rb").read()
word = re.compile(rb"\b(WARN|ERR_500|STATUS_FAIL)\b")
names = {b"WARN": b"WARNING", b"ERR_500": b"HTTP_500_INTERNAL_ERROR", b"STATUS_FAIL": b"STATUS_FAILED"}
open("want.log", "wb").write(word.sub(lambda m: names[m.group(1)], data))
lines = re.split(rb"\r\n|\r|\n", data)
print(sum(len(word.findall(l)) for l in lines), sum(1 for l in lines if word.search(l)))
)";

TEST(ScriptEditProcess, TheDictionaryScriptWritesWhatReSubWritesOverEveryLineBreak) {
  const std::string dir = CliTest::TestFolder();
  // Appended piece by piece: g++ 12 misjudges the bounds of a + chain.
  std::string args = "--script '";
  args.append(QUORVEX_SOURCE_DIR).append("/data/scripts/bundled/dictionary_map_replace.js' --in in.log --out out.log");
  WriteFile(dir + "/oracle.py", kOracle);
  const struct {
    const char* name;
    std::string lineBreak;
  } kBreaks[] = {{"LF", "\n"}, {"CR LF", "\r\n"}, {"lone CR", "\r"}};
  for (const auto& b : kBreaks) {
    for (int lines : {3, 5000}) {
      SCOPED_TRACE(std::string(b.name) + ", " + std::to_string(lines) + " lines");
      WriteFile(dir + "/in.log", GeneratedLog(20261230 + uint64_t(lines), b.lineBreak, lines));
      const std::string counts = QuorvexTest::CommandOutput("cd '" + dir + "' && python3 oracle.py 2>&1");
      const size_t blank = counts.find(' ');
      ASSERT_NE(blank, std::string::npos) << counts;
      const std::string words = counts.substr(0, blank), changed = counts.substr(blank + 1, counts.size() - blank - 2);
      const std::string run = CliTest::RunQuorvex(dir, args);
      EXPECT_NE(run.find("replaced " + words + " words on " + changed + " lines\n"), std::string::npos) << run;
      EXPECT_NE(run.find("exit=0"), std::string::npos) << run;
      EXPECT_EQ(ReadFile(dir + "/out.log"), ReadFile(dir + "/want.log"));
    }
  }
}

// Texts a script hands to an edit reach the file as it wrote them, whatever the engine keeps
// them as (one byte a character up to U+00FF, two above): Python draws each line's new text
// from ASCII, the rest of Latin-1, the other planes' first and pairs of surrogates (fixed seed),
// writes the script that puts them in, one by replaceRange and one by insert, and the file
// that must come out, its line breaks kept.
constexpr char kTextsOracle[] = R"(import json, random, sys
rng = random.Random(20261230)
ranges = [(0x20, 0x7E), (0x80, 0xFF), (0x100, 0x7FF), (0x800, 0xD7FF), (0xE000, 0xFFFD), (0x10000, 0x10FFFF)]
brk = sys.argv[1].encode().decode("unicode_escape")
lines = ["line %d of the input" % i for i in range(400)]
texts = []
for i in range(len(lines)):
    picks = [rng.randrange(len(ranges)) for _ in range(rng.randrange(0, 40))]
    if i % 7 == 0: picks = [1] * rng.randrange(1, 30)  # Latin-1 alone
    texts.append("".join(chr(rng.randint(*ranges[k])) for k in picks))
open("in.log", "wb").write(brk.join(lines).encode() + brk.encode())
script = "const texts = " + json.dumps(texts) + ";\n" + """
for (let i = 0; i < texts.length; i++) {
  if (i % 2) document.replaceRange(i, 0, i, document.getLine(i).length, texts[i]);
  else document.insert(i, document.getLine(i).length, texts[i]);
}
"""
open("put.js", "w").write(script)
out = [t if i % 2 else lines[i] + t for i, t in enumerate(texts)]
open("want.log", "wb").write(brk.join(out).encode() + brk.encode())
)";

TEST(ScriptEditProcess, TextsOfEveryPlaneReachTheFileAsTheScriptWroteThem) {
  const std::string dir = CliTest::TestFolder();
  WriteFile(dir + "/oracle.py", kTextsOracle);
  for (const char* lineBreak : {"\\n", "\\r\\n"}) {
    SCOPED_TRACE(lineBreak);
    const std::string made =
        QuorvexTest::CommandOutput("cd '" + dir + "' && python3 oracle.py '" + lineBreak + "' 2>&1");
    ASSERT_EQ(made, "");
    const std::string run = CliTest::RunQuorvex(dir, "--script put.js --in in.log --out out.log");
    EXPECT_NE(run.find("exit=0"), std::string::npos) << run;
    EXPECT_EQ(ReadFile(dir + "/out.log"), ReadFile(dir + "/want.log"));
  }
}

// Edits of every length, in a line and over several, most of them changing a part of the text
// they replace (a word, a letter of a pair of surrogates, nothing at all), as a script makes
// them through replaceRange: Python draws the file and the edits (fixed seed), applies them to
// the text's UTF-16 units by the document's line and column rules, and writes what must come out.
constexpr char kEditsOracle[] = R"(import json, random, sys
rng = random.Random(int(sys.argv[2]))
brk = sys.argv[1].encode().decode("unicode_escape")
pool = "abcdefgh WARN_ 0123,;\u00e9\u00ff\u0416\u4e2d\ue000\U0001F600\U00010348"
lines = ["".join(rng.choice(pool) for _ in range(rng.randrange(0, 30))) for _ in range(300)]
data = brk.join(lines) + brk
open("in.log", "wb").write(data.encode())
def units(s): return list(memoryview(s.encode("utf-16-le")).cast("H"))
def text(u): return b"".join(x.to_bytes(2, "little") for x in u).decode("utf-16-le")
def starts(d): return [0] + [i + 1 for i, c in enumerate(d) if c == 10]
def line_len(d, st, i):
    end = st[i + 1] if i + 1 < len(st) else len(d)
    n = end - st[i]
    if n and d[end - 1] == 10:
        n -= 1
        if n and d[end - 2] == 13: n -= 1
    return n
def cut(d, at): return at - 1 if 0 < at < len(d) and 0xDC00 <= d[at] <= 0xDFFF else at  # never inside a pair
doc, edits = units(data), []
for _ in range(400):
    st = starts(doc)
    count = len(st) - (1 if st[-1] == len(doc) else 0)
    a = rng.randrange(count)
    b = min(count - 1, a + (rng.randrange(3) if rng.random() < 0.2 else 0))
    p = cut(doc, st[a] + rng.randrange(line_len(doc, st, a) + 1))
    q = cut(doc, st[b] + rng.randrange(line_len(doc, st, b) + 1))
    if q < p: p, q = q, p
    if p == q: continue  # an empty range is left alone (insert puts text in)
    a, b = max(i for i in range(count) if st[i] <= p), max(i for i in range(count) if st[i] <= q)
    new = list(doc[p:q])
    if rng.randrange(4) < 3:
        i = cut(new, rng.randrange(len(new) + 1))
        j = cut(new, rng.randrange(i, len(new) + 1))
        new[i:j] = units("".join(rng.choice(pool) for _ in range(rng.randrange(0, 6))))
    else:
        new = units("".join(rng.choice(pool) for _ in range(rng.randrange(0, 12))))
    edits.append([a, p - st[a], b, q - st[b], text(new)])
    doc[p:q] = new
open("edit.js", "w").write("const edits = " + json.dumps(edits) + ";\n"
                           "for (const [a, ca, b, cb, t] of edits) document.replaceRange(a, ca, b, cb, t);\n")
open("want.log", "wb").write(text(doc).encode())
)";

TEST(ScriptEditProcess, EditsThatChangeAPartOfTheirRangeWriteWhatPythonWrites) {
  const std::string dir = CliTest::TestFolder();
  WriteFile(dir + "/oracle.py", kEditsOracle);
  for (const char* lineBreak : {"\\n", "\\r\\n"}) {
    for (int seed = 1; seed <= 4; ++seed) {
      SCOPED_TRACE(std::string(lineBreak) + ", seed " + std::to_string(seed));
      const std::string made = QuorvexTest::CommandOutput("cd '" + dir + "' && python3 oracle.py '" + lineBreak + "' " +
                                                          std::to_string(seed) + " 2>&1");
      ASSERT_EQ(made, "");
      const std::string run = CliTest::RunQuorvex(dir, "--script edit.js --in in.log --out out.log");
      EXPECT_NE(run.find("exit=0"), std::string::npos) << run;
      EXPECT_EQ(ReadFile(dir + "/out.log"), ReadFile(dir + "/want.log"));
    }
  }
}

}  // namespace
