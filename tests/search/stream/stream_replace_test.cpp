// Streaming replace over one file: bytes kept, encodings, dry run, cancel, temps and failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <fcntl.h>
#include <sys/stat.h>

#include "search/stream/stream_replace.h"
#include "tests/support/file_faults.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;

using QuorvexTest::ReadBytes;
using QuorvexTest::WriteBytes;

// Passes null for the cancel flag and the progress callback, so the cancel test calls
// ExecuteStreamReplace itself. An empty output path, or the input's own path, means a replace in
// place. The answer is 1 on success and 0 on failure, with the reason in r.error.
int Replace(const std::string& in, const std::string& out, const std::string& pattern, const std::string& with,
        StreamReplaceSummary& r, int wholeWord = 0, int dryRun = 0) {
  return ExecuteStreamReplace(in, out, pattern, with, 1, wholeWord, nullptr, nullptr, dryRun, &r);
}

struct KeepCase {
  const char* name;
  std::string input, pattern, with, expected;
  // Counts changed lines, not matches: "k=v; k2=v2" has two matches on its one line and counts 1,
  // and a replacement that gives back the same text counts 0.
  int64_t changed;
};

TEST(StreamReplace, RewritesOnlyChangedLinesAndKeepsEverythingElse) {
  const std::string bom = "\xEF\xBB\xBF";
  const std::string le = "\xFF\xFE";
  const std::string be = "\xFE\xFF";
  // The UTF-16 strings pass their length because they hold NUL bytes: built from the bare literal,
  // std::string would stop at the first one and "a\0\r\0b\0" would shrink to "a".
  const KeepCase cases[] = {
      {"crlf", "one ERROR\r\ntwo\r\nERROR three\r\n", "ERROR", "FAILURE", "one FAILURE\r\ntwo\r\nFAILURE three\r\n", 2},
      {"mixed breaks and no final break", "a\r\nERROR\nb\rc ERROR\r\nlast", "ERROR", "X", "a\r\nX\nb\rc X\r\nlast", 2},
      {"lone CRs end lines and stay", "ERROR a\rERROR b\rok\r", "^ERROR", "E", "E a\rE b\rok\r", 2},
      {"lone CR before CR LF and at the end", "x\r\r\nERROR\r", "^ERROR$", "E", "x\r\r\nE\r", 1},
      {"utf-16 lone CR", le + std::string("a\0\r\0b\0", 6), "^b", "c", le + std::string("a\0\r\0c\0", 6), 1},
      {"utf-8 mark stays", bom + "x=1\nx=2\n", "x", "y", bom + "y=1\ny=2\n", 2},
      {"no mark added", "x\n", "x", "y", "y\n", 1},
      {"utf-16 le", le + std::string("a\0\r\0\n\0b\0", 8), "b", "c", le + std::string("a\0\r\0\n\0c\0", 8), 1},
      {"utf-16 be keeps its order", be + std::string("\0a\0\n\0b", 6), "b", "c", be + std::string("\0a\0\n\0c", 6), 1},
      {"cp1252 keeps unchanged bytes", "caf\xE9 ERROR\nna\xEFve\n", "ERROR", "OK", "caf\xE9 OK\nna\xEFve\n", 1},
      {"same text counts no change", "abc\n", "(b)", "$1", "abc\n", 0},
      {"groups and empty replacement", "k=v; k2=v2\n", "(\\w+)=(\\w+)", "${2}=${1}", "v=k; v2=k2\n", 1},
  };
  const std::string dir = QuorvexTest::TestDir();
  for (const KeepCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string in = dir + "/in.txt", out = dir + "/out.txt";
    WriteBytes(in, c.input);
    // The folder is shared by all cases, so the previous case's output goes first; otherwise a run
    // that wrote nothing could be judged by old bytes.
    fs::remove(out);
    StreamReplaceSummary r;
    ASSERT_EQ(Replace(in, out, c.pattern, c.with, r), 1) << r.error;
    EXPECT_EQ(ReadBytes(out), c.expected);
    // This has to come before the in-place run below, which overwrites the input.
    EXPECT_EQ(ReadBytes(in), c.input);
    EXPECT_EQ(r.linesChanged, c.changed);
    EXPECT_EQ(r.inPlace, 0);
    // Input bytes are counted, not output bytes: in the "crlf" case two replacements make the
    // output four bytes longer, and the count stays at the input's size.
    EXPECT_EQ(r.bytesProcessed, int64_t(c.input.size()));
    ASSERT_EQ(Replace(in, "", c.pattern, c.with, r), 1) << r.error;  // in place gives the same bytes
    EXPECT_EQ(ReadBytes(in), c.expected);
    EXPECT_EQ(r.inPlace, 1);
    // The input and the output are the two files; a temp left behind by either run would make a
    // third.
    EXPECT_EQ(QuorvexTest::RegularFileCount(dir), 2);
  }
}

// The lines before a hit of the pattern's literal are copied without being matched: the output
// and the counts equal those of a pattern with the same matches and no literal to look for.
TEST(StreamReplace, CopiedLinesCountAsTheMatchedRoadCountsThem) {
  std::string input;
  for (int i = 0; i < 3000; ++i) {
    input += i % 7 == 0 ? "ERROR " : "info ";
    input += std::to_string(i);
    input += i % 5 == 0 ? "\r\n" : i % 11 == 0 ? "\r" : "\n";
  }
  input += "last ERROR";  // no final break
  const std::string dir = QuorvexTest::TestDir();
  const std::string in = dir + "/in.txt";
  WriteBytes(in, input);
  StreamReplaceSummary literal, grouped;
  ASSERT_EQ(Replace(in, dir + "/a.txt", "ERROR", "E", literal), 1) << literal.error;
  ASSERT_EQ(Replace(in, dir + "/b.txt", "(?:ERROR)", "E", grouped), 1) << grouped.error;
  EXPECT_EQ(ReadBytes(dir + "/a.txt"), ReadBytes(dir + "/b.txt"));
  // 3000 lines from the loop and the last one, which counts although it has no break.
  EXPECT_EQ(literal.linesRead, 3001);
  EXPECT_EQ(literal.linesRead, grouped.linesRead);
  EXPECT_EQ(literal.linesChanged, grouped.linesChanged);
  EXPECT_EQ(literal.bytesProcessed, int64_t(input.size()));
}

TEST(StreamReplace, NoMatchInPlaceKeepsBytesAndTime) {
  const std::string dir = QuorvexTest::TestDir(), in = dir + "/a.log";
  WriteBytes(in, "alpha\r\nbeta\r\n");
  // The access and modification times are set far in the past, so a rewrite of the file, even with
  // equal bytes, would show as a newer time.
  struct timespec times[2] = {{1000000, 0}, {1000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, in.c_str(), times, 0), 0);
  StreamReplaceSummary r;
  // The input's own path as output is also in place. Finding nothing is a success, so the answer
  // is still 1.
  ASSERT_EQ(Replace(in, in, "gamma", "x", r), 1);
  struct stat st {};
  ASSERT_EQ(stat(in.c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, 1000000);
  EXPECT_EQ(r.linesRead, 2);
  EXPECT_EQ(r.fileChanged, 0);
  EXPECT_EQ(QuorvexTest::RegularFileCount(dir), 1);
}

TEST(StreamReplace, WholeWordSparesLongerWords) {
  const std::string dir = QuorvexTest::TestDir(), in = dir + "/w.txt";
  WriteBytes(in, "cat category dog hotdog\n");
  StreamReplaceSummary r;
  // The word limits have to hold for the alternation as a whole. If they bound only its outer
  // ends, as in \bcat|dog\b, "cat" would match at the start of "category" and "dog" at the end of
  // "hotdog".
  ASSERT_EQ(Replace(in, "", "cat|dog", "pet", r, 1), 1);
  EXPECT_EQ(ReadBytes(in), "pet category pet hotdog\n");
}

TEST(StreamReplace, DryRunCountsAndWritesNothing) {
  const std::string dir = QuorvexTest::TestDir(), in = dir + "/d.txt";
  WriteBytes(in, "x\ny\nx\n");
  StreamReplaceSummary r;
  // An output path is given on purpose: the count of one file below shows that a dry run doesn't
  // create it. The two changed lines are still counted, while fileChanged stays 0.
  ASSERT_EQ(Replace(in, dir + "/out.txt", "x", "z", r, 0, 1), 1);
  EXPECT_EQ(r.linesChanged, 2);
  EXPECT_EQ(r.dryRun, 1);
  EXPECT_EQ(r.fileChanged, 0);
  EXPECT_EQ(ReadBytes(in), "x\ny\nx\n");
  EXPECT_EQ(QuorvexTest::RegularFileCount(dir), 1);
}

TEST(StreamReplace, CancelFromProgressLeavesNoTemp) {
  const std::string dir = QuorvexTest::TestDir(), in = dir + "/c.txt";
  std::string text;
  // The text must be long enough for progress to be reported before its end, or linesRead would
  // reach 2000 and the cancel would prove nothing.
  for (int i = 0; i < 2000; ++i) text += "line ERROR " + std::to_string(i) + "\n";
  WriteBytes(in, text);
  int32_t cancel = 0;
  int calls = 0;
  StreamReplaceSummary r;
  // The callback sets the flag that the run was given by address, so the first report cancels from
  // within. A cancel answers 0 like a failure; r.canceled tells the two apart.
  const int ok = ExecuteStreamReplace(in, "", "ERROR", "X", 1, 0, &cancel,
                                      [&](int, int64_t, int64_t, int64_t) { ++calls, cancel = 1; }, 0, &r);
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(r.canceled, 1);
  EXPECT_EQ(r.error, "Operation canceled by user");
  EXPECT_GE(calls, 1);
  EXPECT_LT(r.linesRead, 2000);
  EXPECT_EQ(ReadBytes(in), text);
  EXPECT_EQ(QuorvexTest::RegularFileCount(dir), 1);
}

TEST(StreamReplace, FailuresNameTheirCauseAndTouchNothing) {
  const std::string dir = QuorvexTest::TestDir(), in = dir + "/f.txt";
  // The lone E9 byte before the line break isn't valid UTF-8, which is why the file is handled as
  // CP1252 in the last case.
  WriteBytes(in, "caf\xE9\n");
  // One summary serves all four failures, so each call must replace the error text of the call
  // before it.
  StreamReplaceSummary r;
  EXPECT_EQ(Replace("", "", "x", "y", r), 0);
  EXPECT_EQ(r.error, "Missing required input path or regex pattern");
  EXPECT_EQ(Replace(dir + "/none", "", "x", "y", r), 0);
  EXPECT_EQ(r.error, "Input file does not exist: " + dir + "/none");
  EXPECT_EQ(Replace(in, "", "(x", "y", r), 0);
  EXPECT_EQ(r.error, "Failed to compile regex: (x");
  // A CP1252 file cannot hold a replaced character outside its code page.
  EXPECT_EQ(Replace(in, "", "caf", "\xE4\xB8\xAD", r), 0);
  EXPECT_EQ(r.error, "Line 1 cannot be written in the file's encoding after the replacement");
  EXPECT_EQ(ReadBytes(in), "caf\xE9\n");
  EXPECT_EQ(QuorvexTest::RegularFileCount(dir), 1);
}

TEST(StreamReplace, TempIsNeverCreatedOverAnExistingFile) {
  const std::string dir = QuorvexTest::TestDir(), in = dir + "/t.txt";
  WriteBytes(in, "x\n");
  // Puts a file where a temp of this name would go. The replace must still succeed, leave these
  // bytes alone and remove whatever temp it used, so two files remain.
  WriteBytes(in + ".qv_stream_tmp", "keep me");
  StreamReplaceSummary r;
  ASSERT_EQ(Replace(in, "", "x", "y", r), 1);
  EXPECT_EQ(ReadBytes(in), "y\n");
  EXPECT_EQ(ReadBytes(in + ".qv_stream_tmp"), "keep me");
  EXPECT_EQ(QuorvexTest::RegularFileCount(dir), 2);
}

TEST(StreamReplace, EveryFailingFileCallLeavesTheOldOutput) {
  const std::string dir = QuorvexTest::TestDir(), in = dir + "/s.txt", out = dir + "/o.txt";
  WriteBytes(in, "a ERROR\nb\n");
  WriteBytes(out, "old");
  // The sweep repeats the replace with a file call failing at each step, and the second function
  // checks the folder after each failure.
  const int64_t calls = TestFaults::SweepFileCallFaults(
      ~0u, EIO,
      [&] {
        StreamReplaceSummary r;
        return Replace(in, out, "ERROR", "X", r);
      },
      [&](int64_t step, int answer) {
        SCOPED_TRACE(step);
        // A faulted run that answers 1 also comes in here, where the first check expects 0, so a
        // swallowed error fails the test. With a folder fault the new file is already in place,
        // hence the new text together with a failure answer.
        if (answer == 1 || Platform_Files::FileFaultHitAFolderForTest()) {
          EXPECT_EQ(answer, 0) << "a failed flush of the folder after the rename is reported";
          EXPECT_EQ(ReadBytes(out), "a X\nb\n");
          // Puts the old output back so that the next step starts from the same state.
          WriteBytes(out, "old");
        } else {
          EXPECT_EQ(ReadBytes(out), "old");
        }
        EXPECT_EQ(ReadBytes(in), "a ERROR\nb\n");
        EXPECT_EQ(QuorvexTest::RegularFileCount(dir), 2);
      });
  EXPECT_GT(calls, 0);
  // Each check leaves "old" in the output, so the new text here comes from a complete run after
  // the last failing step.
  EXPECT_EQ(ReadBytes(out), "a X\nb\n");
}

}  // namespace
