// Re-encoding files on disk: result codes, backups, unchanged files, refusals and dry runs.
#include "core/files/file_reencode.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/compressed_fixtures.h"
#include "tests/support/test_env.h"

namespace {

using QuorvexTest::ReadBytes;

// The name is a bare file name, because the search runs over the entries of TempDir: "a.txt" asks
// for entries that begin with "a.txt.tmp_".
bool TempLeftBeside(const std::string& name) {
  return QuorvexTest::EntriesStartingWith(QuorvexTest::TempDir(), name + ".tmp_") > 0;
}

struct ConvertRun {
  BatchConvertFileResult result;
  BatchConvertTotals totals;
};

// Each call starts from fresh totals, so a count of 1 in the checks means this one file. The
// defaults refuse lossy output, write for real and let source 0 stand for detection. Target 0
// keeps the detected encoding. Ending 0 keeps the breaks as they are, 1 writes LF and 2 writes CR
// LF.
ConvertRun Convert(const std::string& path, TextEncodingId target, LineEndingChoice ending, int lossy = 0,
                   int dry = 0, TextEncodingId source = 0) {
  BatchConvertOptions options;
  options.sourceEncoding = source;
  options.targetEncoding = target;
  options.targetLineEnding = ending;
  options.allowLossy = lossy;
  options.dryRun = dry;
  ConvertRun run;
  ConvertFileAtomic(path, options, run.result, run.totals);
  return run;
}

TEST(FileReencode, ToUtf16WithCrLfThenUnchanged) {
  const std::string path = QuorvexTest::TempFixture("a.txt", "one\ntwo\n");
  ConvertRun first = Convert(path, 2, 2);
  EXPECT_EQ(first.result.status, "OK");
  EXPECT_EQ(first.result.sourceEncoding, 1);
  // The length is given because the text holds NUL bytes, which would end a plain C string early.
  // It is 2 bytes of mark plus 10 UTF-16 units, "one", "two" and two CR LF pairs, so 2 + 20 = 22.
  EXPECT_EQ(ReadBytes(path), std::string("\xFF\xFEo\0n\0e\0\r\0\n\0t\0w\0o\0\r\0\n\0", 22));
  EXPECT_EQ(ReadBytes(path + ".bak"), "one\ntwo\n");
  EXPECT_FALSE(TempLeftBeside("a.txt"));
  EXPECT_EQ(first.totals.converted, 1);
  EXPECT_EQ(first.totals.replacedPaths, std::vector<std::string>{path});

  // The second run reads what the first one wrote. Its encoding and its breaks already fit the
  // request, so there is nothing to rewrite.
  ConvertRun again = Convert(path, 2, 2);
  EXPECT_EQ(again.result.status, "UNCHANGED");
  EXPECT_EQ(again.totals.unchanged, 1);
}

TEST(FileReencode, RefusalsLeaveTheFileAlone) {
  // The three bytes E6 97 A5 are one character, U+65E5. That is why the lossy run below counts 1
  // lost character and writes a single "?".
  const std::string jp = QuorvexTest::TempFixture("jp.txt", "\xE6\x97\xA5 text\n");
  struct stat before {};
  stat(jp.c_str(), &before);
  ConvertRun lossy = Convert(jp, 11, 0);
  EXPECT_EQ(lossy.result.status, "FAILED_LOSSY");
  EXPECT_EQ(lossy.result.warnings, u"Unrepresentable characters in target encoding");
  EXPECT_EQ(ReadBytes(jp), "\xE6\x97\xA5 text\n");
  EXPECT_NE(access((jp + ".bak").c_str(), F_OK), 0);
  EXPECT_EQ(lossy.totals.failed, 1);
  // This run uses the same file again, which works only because the refused run left its bytes
  // alone.
  ConvertRun allowed = Convert(jp, 11, 0, 1);
  EXPECT_EQ(allowed.result.status, "OK_LOSSY");
  EXPECT_EQ(allowed.result.lostCharsCount, 1);
  EXPECT_EQ(ReadBytes(jp), "? text\n");

  const std::string bad = QuorvexTest::TempFixture("bad.txt", "ok \x80 and \xFF\n");
  // Source 1 is named here, so detection is out of play and the bytes must be valid UTF-8. A lone
  // 0x80 and a 0xFF never are, which gives the count of 2.
  ConvertRun corrupt = Convert(bad, 2, 0, 0, 0, 1);
  EXPECT_EQ(corrupt.result.status, "FAILED_CORRUPT_SOURCE");
  EXPECT_EQ(corrupt.result.warnings, u"2 invalid byte sequences in source");
  EXPECT_EQ(ReadBytes(bad), "ok \x80 and \xFF\n");
  ConvertRun detected = Convert(bad, 1, 0);  // detection takes such bytes for ANSI, where they are letters
  EXPECT_EQ(detected.result.status, "OK");
  EXPECT_EQ(detected.result.sourceEncoding, 4);
  EXPECT_EQ(ReadBytes(bad), "ok \xE2\x82\xAC and \xC3\xBF\n");
}

TEST(FileReencode, DetectionLineEndingsMarksAndDryRuns) {
  // The two mark cases share input and target and differ only in the ending. With nothing to
  // change the mark stays, but once the break has to be rewritten the new file goes out without
  // it.
  struct Case {
    const char* name;
    std::string bytes;
    TextEncodingId target;
    LineEndingChoice ending;
    const char* status;
    std::string after;
  } cases[] = {
      {"empty", "", 1, 2, "UNCHANGED", ""},
      {"cr_kept", "a\rb\r", 12, 0, "OK", "a\rb\r"},  // UTF-8 detected, written as 1252, CR kept
      {"bom_kept_unchanged", "\xEF\xBB\xBFx\n", 1, 0, "UNCHANGED", "\xEF\xBB\xBFx\n"},
      {"bom_dropped", "\xEF\xBB\xBFx\n", 1, 2, "OK", "x\r\n"},
      {"keep_encoding", "caf\xE9\r\n", 0, 1, "OK", "caf\xE9\n"},  // ANSI detected and kept
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = QuorvexTest::TempFixture(std::string(c.name) + ".txt", c.bytes);
    ConvertRun run = Convert(path, c.target, c.ending);
    EXPECT_EQ(run.result.status, c.status);
    EXPECT_EQ(ReadBytes(path), c.after);
  }
  // A dry run reports the status and the totals of a real one, yet touches neither the file nor
  // its backup.
  const std::string dry = QuorvexTest::TempFixture("dry.txt", "one\n");
  ConvertRun run = Convert(dry, 2, 0, 0, 1);
  EXPECT_EQ(run.result.status, "OK");
  EXPECT_EQ(run.totals.converted, 1);
  EXPECT_EQ(ReadBytes(dry), "one\n");
  EXPECT_NE(access((dry + ".bak").c_str(), F_OK), 0);
  ConvertRun missing = Convert(QuorvexTest::TempDir() + "/missing.txt", 1, 0);
  EXPECT_EQ(missing.result.status, "FAILED_IO");
  EXPECT_EQ(missing.result.error, u"Could not open source file for reading");
}

TEST(FileReencode, InMemoryCodesForInvalidSources) {
  // The literal is split because "\x80b" would be read as one longer hex escape. The final C3
  // opens a two-byte sequence that never ends, so it counts as invalid beside the stray 0x80.
  const std::string bytes = "a\x80" "b\xC3";
  std::string out, status;
  std::u16string warnings;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  EXPECT_EQ(ReencodeFile(p, 4, 1, 2, 0, 0, 0, &out, &status, &warnings, nullptr), 0);
  EXPECT_EQ(status, "FAILED_CORRUPT_SOURCE");
  EXPECT_EQ(warnings, u"2 invalid byte sequences in source");
  EXPECT_EQ(ReencodeFile(p, 4, 1, 2, 0, 0, 1, &out, &status, &warnings, nullptr), 1);
  EXPECT_EQ(status, "OK_CORRUPT_SOURCE");
  EXPECT_EQ(warnings, u"2 invalid byte sequences replaced in source");
  // Each invalid sequence becomes one U+FFFD, stored as FD FF. The mark and four units make 2 + 8
  // = 10 bytes.
  EXPECT_EQ(out, std::string("\xFF\xFE" "a\0\xFD\xFF" "b\0\xFD\xFF", 10));
}

}  // namespace
