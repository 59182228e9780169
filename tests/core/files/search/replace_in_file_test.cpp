// Replace in Files, one file: byte-exact untouched lines, encodings kept, refusals, dry runs.
#include "core/files/search/replace_in_file.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/text/regex/regex.h"
#include "tests/support/compressed_fixtures.h"
#include "tests/support/test_env.h"

namespace {

using QuorvexTest::ReadBytes;

// The prefix is a bare file name. One that ends in a dot, such as "quiet.txt.", covers both a
// backup and a temp.
int EntriesStartingWith(const std::string& prefix) {
  return QuorvexTest::EntriesStartingWith(QuorvexTest::TempDir(), prefix);
}

struct Replace {
  ReplaceFileResult result;
  ReplaceInFilesTotals totals;
};

// The compiled pattern has to live until the replace returns, and it is freed here before the
// checks run. Each call has its own totals.
Replace RunReplace(const std::string& path, const char16_t* pattern, const char16_t* with, bool dry = false) {
  Replace r;
  const int64_t handle = RegexCompile(pattern, 0, 1);
  ReplaceInFileAtomic(path, with, dry, handle, r.result, r.totals);
  RegexFree(handle);
  return r;
}

TEST(ReplaceInFile, KeepsEverythingButTheChangedText) {
  // In cp1252_kept the byte 0x81 has no character in that code page and must still come back
  // unchanged. The UTF-16 case gives its length, 10, because of the NUL bytes: a mark and four
  // units. Where the last line has no break, none may be added.
  struct Case {
    const char* name;
    std::string before;
    const char16_t* pattern;
    const char16_t* with;
    std::string after;
    int64_t lines;
  } cases[] = {
      {"final_lf", "a1\nb\na2\n", u"a(\\d)", u"A$1", "A1\nb\nA2\n", 2},
      {"mixed_breaks", "x\r\ny\nx\r\n", u"x", u"z", "z\r\ny\nz\r\n", 2},
      {"utf8_mark", "\xEF\xBB\xBF" "caf\xC3\xA9\n", u"caf\u00E9", u"tea", "\xEF\xBB\xBFtea\n", 1},
      {"cp1252_kept", "na\xEFve \x81 keep\nother \xE9\n", u"keep", u"kept", "na\xEFve \x81 kept\nother \xE9\n", 1},
      {"utf16be", std::string("\xFE\xFF\0a\0\r\0\n\0b", 10), u"b", u"c", std::string("\xFE\xFF\0a\0\r\0\n\0c", 10), 1},
      {"no_final_lf", "old", u"old", u"new", "new", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = QuorvexTest::TempFixture(std::string(c.name) + ".txt", c.before);
    Replace r = RunReplace(path, c.pattern, c.with);
    EXPECT_EQ(r.result.code, "OK");
    EXPECT_EQ(r.result.linesChanged, c.lines);
    EXPECT_EQ(ReadBytes(path), c.after);
    // The backup holds the bytes from before the replace, mark and breaks included.
    EXPECT_EQ(ReadBytes(path + ".bak"), c.before);
    EXPECT_EQ(r.totals.rewrittenFiles, std::vector<std::string>{path});
  }
  EXPECT_EQ(EntriesStartingWith("final_lf.txt.tmp"), 0);
}

TEST(ReplaceInFile, AFileWithoutAMatchIsNotTouched) {
  const std::string path = QuorvexTest::TempFixture("quiet.txt", "nothing here\n");
  // Both stamps are needed: putting a new file in place would change the inode, and writing into
  // the old one would change its time.
  struct stat before {}, after {};
  stat(path.c_str(), &before);
  Replace r = RunReplace(path, u"absent", u"x");
  stat(path.c_str(), &after);
  EXPECT_EQ(r.result.code, "UNCHANGED");
  EXPECT_EQ(r.totals.filesUnchanged, 1);
  EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
  EXPECT_EQ(before.st_ino, after.st_ino);
  EXPECT_EQ(EntriesStartingWith("quiet.txt."), 0);
}

TEST(ReplaceInFile, ReadOnlyDryRunsAndRefusals) {
  const std::string ro = QuorvexTest::TempFixture("ro.txt", "x\n");
  chmod(ro.c_str(), 0444);  // refused even when the tests run as root
  Replace r = RunReplace(ro, u"x", u"y");
  EXPECT_EQ(r.result.code, "ERROR_READONLY");
  EXPECT_EQ(r.result.message, u"File is marked read-only");
  // A dry run writes nothing, so the read-only mark does not stop it.
  EXPECT_EQ(RunReplace(ro, u"x", u"y", true).result.code, "DRY_RUN");
  EXPECT_EQ(ReadBytes(ro), "x\n");

  const std::string ansi = QuorvexTest::TempFixture("ansi.txt", "caf\xE9\n");
  // The byte E9 makes this an ANSI file, and U+65E5 has no place in that encoding. The whole file
  // is refused rather than written with a substitute, and neither a backup nor a temp stays
  // behind.
  Replace lossy = RunReplace(ansi, u"caf", u"\u65E5");
  EXPECT_EQ(lossy.result.code, "ERROR_ENCODE");
  EXPECT_EQ(ReadBytes(ansi), "caf\xE9\n");
  EXPECT_EQ(lossy.totals.filesFailed, 1);
  EXPECT_EQ(EntriesStartingWith("ansi.txt."), 0);

  // A file that cannot be opened because it is missing gets the same code as a locked one.
  EXPECT_EQ(RunReplace(QuorvexTest::TempDir() + "/missing.txt", u"x", u"y").result.code, "ERROR_LOCKED");
}

TEST(ReplaceInFile, PreviewHoldsThreeTrimmedLines) {
  std::string text;
  // Each line has 3 blanks and 100 letters before the match. The preview drops the blanks and cuts
  // at 80 characters, so it shows only the letter v and ends before "match".
  for (int k = 0; k < 5; ++k) text += "   " + std::string(100, 'v') + " match " + std::to_string(k) + "\n";
  const std::string path = QuorvexTest::TempFixture("many.txt", text);
  Replace r = RunReplace(path, u"match", u"hit", true);
  EXPECT_EQ(r.result.code, "DRY_RUN");
  EXPECT_EQ(r.result.linesChanged, 5);
  EXPECT_EQ(r.totals.totalLinesChanged, 5);
  ASSERT_EQ(r.result.preview.size(), 3u);
  EXPECT_EQ(r.result.preview[2].lineNumber, 3);
  EXPECT_EQ(r.result.preview[0].before, std::u16string(80, u'v'));
  EXPECT_EQ(ReadBytes(path), text);
}

}  // namespace
