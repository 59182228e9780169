// The line streamer: a piece of whole lines at a time, whatever the window cuts. Every case is
// streamed with windows of every small size (a CR, a CR LF, a multi-byte character and a match
// across the window's edge) and through both roads of a plain text (the bytes, the expression),
// and must come out as its expected bytes and counts each time.
#include "core/files/stream/line_replace_stream.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include "core/text/regex/regex.h"
#include "core/text/regex/regex_literal.h"
#include "core/text/text_utf.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_env.h"

namespace {

using QuorvexTest::ReadBytes;
using QuorvexTest::WriteBytes;

struct Outcome {
  std::string bytes;
  LineReplaceStats stats;
};

// Streams `in` through the pattern into a new file; `plain` takes the byte road when it can.
Outcome Stream(const std::string& in, const std::string& pattern, const std::string& with, bool plain,
               int64_t window, int64_t maxLine = int64_t(256) << 20) {
  const std::string out = in + ".out";
  Platform_Files::PendingReplacement pending;
  EXPECT_TRUE(Platform_Files::BeginReplacement(out, pending).ok);
  const std::u16string with16 = Utf8ToUtf16(with);
  LineReplaceRun run;
  run.regexHandle = RegexCompile(Utf8ToUtf16(pattern), 0, 1);
  run.replacement = with16;
  run.out = &pending;
  run.windowBytes = window;
  run.maxLineBytes = maxLine;
  run.requiredLiteral = RegexRequiredLiteral(Utf8ToUtf16(pattern), false);
  if (plain) run.plainFrom = pattern, run.plainTo = with;
  Outcome o;
  EXPECT_TRUE(StreamReplaceLines(in, run, o.stats));
  RegexFree(run.regexHandle);
  if (o.stats.error == LineReplaceError::None && Platform_Files::CommitReplacement(pending).ok)
    o.bytes = ReadBytes(out);
  else
    Platform_Files::AbortReplacement(pending);
  return o;
}

struct Case {
  const char* name;
  std::string input, pattern, with, expected;
  int64_t lines, changed;
};

TEST(LineReplaceStream, EveryWindowGivesTheSameBytesAndCounts) {
  const std::string longLine = std::string(37, 'a') + "ERROR" + std::string(23, 'b') + "ERROR" + "c";
  const std::string longOut = std::string(37, 'a') + "X" + std::string(23, 'b') + "X" + "c";
  std::string many, manyOut;
  for (int i = 0; i < 40; ++i) {
    const char* end = i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\r" : "\n";
    many += (i % 4 ? "info " : "ERROR ") + std::to_string(i) + end;
    manyOut += (i % 4 ? "info " : "X ") + std::to_string(i) + end;
  }
  const std::string le = "\xFF\xFE";
  const Case cases[] = {
      {"lone CRs", "ERROR a\rb ERROR\rERROR\r", "ERROR", "X", "X a\rb X\rX\r", 3, 3},
      {"CR LF, no final break", "x ERROR\r\ny\r\n\r\nERROR z", "ERROR", "FAILURE", "x FAILURE\r\ny\r\n\r\nFAILURE z", 4, 2},
      {"lone CR before CR LF", "ERROR\r\r\nERROR\r\rERROR", "ERROR", "E", "E\r\r\nE\r\rE", 5, 3},
      {"hits far apart on a long line", longLine + "\n" + longLine, "ERROR", "X", longOut + "\n" + longOut, 2, 2},
      {"adjacent and overlapping hits", "ERRORERROR\naaa\n", "ERROR", "E", "EE\naaa\n", 2, 1},
      {"overlap takes the leftmost", "aaa\naaaa\n", "aa", "X", "Xa\nXX\n", 2, 2},
      {"mixed breaks", many, "ERROR", "X", manyOut, 40, 10},
      {"multi-byte text", "\xC3\xA9t\xC3\xA9 ERROR \xE4\xB8\xAD\r\n\xF0\x9F\x98\x80" "ERROR\xF0\x9F\x98\x80\n", "ERROR",
       "\xC3\xBC", "\xC3\xA9t\xC3\xA9 \xC3\xBC \xE4\xB8\xAD\r\n\xF0\x9F\x98\x80\xC3\xBC\xF0\x9F\x98\x80\n", 2, 2},
      {"utf-8 mark", "\xEF\xBB\xBF" "ERROR\nok\n", "ERROR", "X", "\xEF\xBB\xBF" "X\nok\n", 2, 1},
      // A byte that is no UTF-8 late in the file makes all of it ANSI, the first lines too.
      {"ansi found late", "ERROR 1\nERROR 2\nERROR 3\nERROR 4\ncaf\xE9\n", "ERROR", "\xC3\x89",
       "\xC9 1\n\xC9 2\n\xC9 3\n\xC9 4\ncaf\xE9\n", 5, 4},
      {"expression with groups", "k=v; k2=v2\r\nnone\rERROR=1\n", "(\\w+)=(\\w+)", "${2}=${1}",
       "v=k; v2=k2\r\nnone\r1=ERROR\n", 3, 2},
      {"anchored expression", "ERROR a\rxERROR\rERROR\r\n", "^ERROR", "E", "E a\rxERROR\rE\r\n", 3, 2},
      {"utf-16 lines", le + std::string("E\0R\0\r\0\n\0x\0E\0R\0\r\0E\0R\0", 20), "ER", "ok",
       le + std::string("o\0k\0\r\0\n\0x\0o\0k\0\r\0o\0k\0", 20), 3, 3},
      {"nothing matches", "abc\r\ndef", "ERROR", "X", "abc\r\ndef", 2, 0},
      {"only breaks", "\r\n\r\r\n\n", "ERROR", "X", "\r\n\r\r\n\n", 4, 0},
      {"empty", "", "ERROR", "X", "", 0, 0},
  };
  const std::string in = QuorvexTest::TestDir() + "/in.txt";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(in, c.input);
    for (bool plain : {true, false}) {
      for (int64_t window : {int64_t(4) << 20, int64_t(16), int64_t(17), int64_t(19), int64_t(23), int64_t(29),
                             int64_t(32), int64_t(41), int64_t(64)}) {
        SCOPED_TRACE(testing::Message() << (plain ? "bytes road" : "expression road") << ", window " << window);
        const Outcome o = Stream(in, c.pattern, c.with, plain, window);
        EXPECT_EQ(o.stats.error, LineReplaceError::None);
        EXPECT_EQ(o.bytes, c.expected);
        EXPECT_EQ(o.stats.linesRead, c.lines);
        EXPECT_EQ(o.stats.linesChanged, c.changed);
        EXPECT_EQ(o.stats.position, int64_t(c.input.size()));
      }
    }
  }
}

// A line longer than allowed stops the run on either road, whether it fits the window or not.
TEST(LineReplaceStream, ALineTooLongIsNamed) {
  const std::string in = QuorvexTest::TestDir() + "/long.txt";
  WriteBytes(in, "ERROR ok\r\n" + std::string(30, 'x') + " ERROR\nERROR\n");
  for (bool plain : {true, false}) {
    for (int64_t window : {int64_t(16), int64_t(1) << 20}) {
      SCOPED_TRACE(testing::Message() << plain << " " << window);
      const Outcome o = Stream(in, "ERROR", "X", plain, window, 20);
      EXPECT_EQ(o.stats.error, LineReplaceError::LineTooLong);
      EXPECT_EQ(o.stats.errorLine, 2);
    }
  }
}

// A file cut short while it is read ends the run as unreadable, never as a shorter success.
TEST(LineReplaceStream, AFileThatShrinksMidwayIsUnreadable) {
  const std::string in = QuorvexTest::TestDir() + "/shrinks.txt";
  std::string text;
  for (int i = 0; i < 200; ++i) text += "line ERROR " + std::to_string(i) + "\n";
  WriteBytes(in, text);
  for (bool plain : {true, false}) {
    SCOPED_TRACE(plain);
    WriteBytes(in, text);
    const int64_t handle = RegexCompile(u"ERROR", 0, 1);
    LineReplaceRun run;
    run.regexHandle = handle;
    run.replacement = u"X";
    run.windowBytes = 64;
    run.requiredLiteral = Utf8ToUtf16("ERROR");
    if (plain) run.plainFrom = "ERROR", run.plainTo = "X";
    run.progress = [&](int64_t, int64_t, int64_t) { ASSERT_EQ(truncate(in.c_str(), 100), 0); };
    LineReplaceStats stats;
    EXPECT_TRUE(StreamReplaceLines(in, run, stats));
    RegexFree(handle);
    EXPECT_EQ(stats.error, LineReplaceError::Unreadable);
  }
}

}  // namespace
