// The archive search check: its fixture texts and damaged files byte for byte, and whole runs
// of the check in this process, where the view, the editing commands and the public commands
// are absent until a test fills their slots, and where a faulty stand-in must make a case fail.
#include "selfcheck/archives/archive_search_check.h"
#include "selfcheck/archives/archive_check_fixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>

#include "cli/cli_public.h"
#include "core/archive/archive_decompress.h"
#include "core/archive/archive_kinds.h"
#include "core/work/background_op.h"
#include "core/document/io/compressed_open.h"
#include "core/document/document_hooks.h"
#include "core/document/session/editor_session.h"
#include "core/document/large/large_file_buffer.h"
#include "core/buffer/piece_table.h"
#include "core/text/text_utf.h"
#include "platform/os/folders.h"
#include "tests/support/compressed_fixtures.h"
#include "tests/support/test_env.h"

namespace {

namespace T = ArchiveCheckTexts;

// Pins the archive check's fixture texts and writers first, then runs the whole check through
// RunArchiveSearchTestsCli and reads its verdict from the report and the debug log. The runs share
// process-wide state: the QUORVEX_DEVROOT variable, the document hooks, the session list and the
// registered public commands. ArchiveCheckRun resets the variable, hooks and commands around each
// test, and its Run also verifies that a run cleans up after itself. Which commands are registered
// before Run decides whether case 28 passes.
std::string Temp(const std::string& name) { return QuorvexTest::TempDir() + "/" + name; }

TEST(ArchiveCheckFixtures, TextsHaveTheirFixedSizesAndTokens) {
  struct Case {
    const char* name;
    std::u16string text;
    size_t bytes;
    const char16_t* token;
    size_t tokenLines;
  } cases[] = {
      {"gz log", T::GzLog(), 150993, u"CRITICAL_GZ_PAYLOAD_MATCH", 10},
      {"zst events", T::ZstEvents(), 133930, u"_CRIT_", 10},
      {"xz events", T::XzEvents(), 131930, u"SYSTEM_XZ_EVENT_WARN_", 10},
      {"bz2 log", T::Bz2Log(), 143053, u"CRITICAL_BZ2_PAYLOAD_MATCH", 10},
      {"stress", T::Stress(), 1728894, u"STRESS", 20000},
      {"auth", T::Auth(), 30005, u"AUTH_FAILED_USER", 8},
      {"database", T::Database(), 13448, u"AUTH_FAILED_USER", 4},
      {"readme", T::Readme(), 55, u"AUTH_FAILED_USER", 1},
      {"part one", T::PartOne(), 18892, u"STREAM_PART_ONE", 500},
      {"part two", T::PartTwo(), 18392, u"STREAM_PART_TWO", 500},
      {"app log", T::AppLog(), 140, u"[ERROR]", 1},
      {"metrics", T::Metrics(), 85, u"mem_pct", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The size is that of the UTF-8 form, while the token is counted in the UTF-16 text.
    EXPECT_EQ(Utf16ToUtf8(c.text).size(), c.bytes);
    size_t count = 0;
    // Counts occurrences, not lines; the two agree only while a line holds its token at most once.
    for (size_t at = c.text.find(c.token); at != std::u16string::npos; at = c.text.find(c.token, at + 1)) ++count;
    EXPECT_EQ(count, c.tokenLines);
  }
  EXPECT_NE(T::ZstEvents().find(u"SYSTEM_ZST_EVENT_WARN_1900 node=beta\n"), std::u16string::npos);
  EXPECT_NE(T::ZstEvents().find(u"SYSTEM_ZST_EVENT_CRIT_0200 node=alpha\n"), std::u16string::npos);
  // The boundary tokens straddle the 64 KiB and 128 KiB marks, in texts without a line break.
  EXPECT_EQ(T::GzBoundary().size(), 66041u);
  // The token has 21 characters. From 65520, 16 of them lie before 65536 and 5 after it, so a
  // search that treats 64 KiB blocks separately would miss it. In the zstd text the split at
  // 131072 is 12 and 9.
  EXPECT_EQ(T::GzBoundary().find(u"BOUNDARY_TARGET_TOKEN"), 65520u);
  EXPECT_EQ(T::ZstBoundary().size(), 131581u);
  EXPECT_EQ(T::ZstBoundary().find(u"BOUNDARY_TARGET_TOKEN"), 131060u);
  EXPECT_EQ(T::ZstBoundary().find(u'\n'), std::u16string::npos);
}

TEST(ArchiveCheckFixtures, WritersGiveTheExactBytes) {
  ASSERT_EQ(WriteTarDecoyTestFile(Temp("decoy.dat"), 1024), 1);
  const std::string decoy = QuorvexTest::ReadBytes(Temp("decoy.dat"));
  ASSERT_EQ(decoy.size(), 1024u);
  EXPECT_EQ(decoy.substr(257, 5), "xstar");
  // Together with the next check this proves that only the five bytes from 257 to 261 differ from
  // the filler. A tar header has its magic word at this offset, and "xstar" is one letter away
  // from it.
  EXPECT_EQ(decoy.find_first_not_of('\xAA'), 257u);
  EXPECT_EQ(decoy.find_first_not_of('\xAA', 262), std::string::npos);
  // The marker ends at offset 257 + 5 = 262, so a size of 261 cannot hold it and the writer
  // returns 0.
  EXPECT_EQ(WriteTarDecoyTestFile(Temp("short.dat"), 261), 0);

  ASSERT_EQ(WritePrefixedUtf16File(Temp("c.zst"), "\x28\xB5\x2F\xFD", u"broken_zstd_frame_truncated", 25), 1);
  const std::string zst = QuorvexTest::ReadBytes(Temp("c.zst"));
  // Four prefix bytes and 25 bytes of text. As UTF-16 with the low byte first, 25 bytes are 12
  // whole characters and the low byte of the thirteenth, which is why the file ends in 'f'.
  EXPECT_EQ(zst.size(), 29u);
  EXPECT_EQ(zst.substr(4, 4), std::string("b\0r\0", 4));
  EXPECT_EQ(zst.back(), 'f');

  // Every writer's output reads back as the same text through the archive layer.
  struct Case {
    const char* name;
    int (*write)(const std::string&, std::u16string_view);
  } writers[] = {{"w.log.gz", WriteGzTestFile}, {"w.log.zst", WriteZstdTestFile}};
  for (const Case& c : writers) {
    // An empty text, a short one and one of more than 128 KiB go to the same path in turn, so each
    // write also has to replace the file before it.
    for (const std::u16string& text : {std::u16string(), std::u16string(u"dummy"), T::ZstBoundary()}) {
      SCOPED_TRACE(c.name);
      ASSERT_EQ(c.write(Temp(c.name), text), 1);
      std::string bytes;
      ASSERT_EQ(Platform_Archive::ExtractInnerFileBytes(Temp(c.name), "", &bytes, 0), 1);
      EXPECT_EQ(bytes, Utf16ToUtf8(text));
    }
  }
  ASSERT_EQ(WriteZipTestFile(Temp("z.zip"), {{"logs/a.log", "A"}, {"notes/b.txt", "BB"}}, 6), 1);
  std::string member;
  // Asking for the second member shows that the name selects it, not its position.
  ASSERT_EQ(Platform_Archive::ExtractInnerFileBytes(Temp("z.zip"), "notes/b.txt", &member, 0), 1);
  EXPECT_EQ(member, "BB");
  EXPECT_EQ(WriteZipTestFile(Temp("no/such/z.zip"), {{"a", "b"}}, 6), 0);
}

// The failing case lines of a report, in order.
std::vector<std::string> FailLines(const std::string& details) {
  std::vector<std::string> out;
  // Relies on "case_" starting the failure lines and nothing else; the totals read "cases=" and do
  // not match. A failure message that itself contained "case_" would add an extra entry.
  for (size_t at = details.find("case_"); at != std::string::npos; at = details.find("case_", at + 1)) {
    const size_t end = details.find("\r\n", at);
    out.push_back(details.substr(at, end - at));
  }
  return out;
}

// Gives each test a private root and puts the global state back. TearDown repeats the hook reset
// and empties the three command slots, since a command left registered would change the result of
// the next test's case 28.
class ArchiveCheckRun : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = QuorvexTest::TempDir() + "/devroot";
    // The result is ignored because the folder may already exist from an earlier test.
    mkdir(root_.c_str(), 0700);
    setenv("QUORVEX_DEVROOT", root_.c_str(), 1);
    Document_Core::G_DocumentHooks = {};
    // Taken before the run, so that Run compares against what was already there and not against
    // zero.
    baseline_ = QuorvexTest::DecompressionTempsLeft();
  }
  void TearDown() override {
    unsetenv("QUORVEX_DEVROOT");
    Document_Core::G_DocumentHooks = {};
    for (const char* word : {"filter", "convert", "sql"}) Cli_RegisterCommand(word, {});
  }
  std::string Run(int64_t* passed) {
    std::string details;
    *passed = RunArchiveSearchTestsCli(&details);
    struct stat st {};
    // The check passes when stat fails, that is, when the working folder is gone. The log is kept
    // one level up, in scratch, and can still be read afterwards.
    EXPECT_NE(stat((root_ + "/scratch/test_archive_suite").c_str(), &st), 0) << "the working folder stayed";
    EXPECT_EQ(QuorvexTest::DecompressionTempsLeft(), baseline_) << "a decompressed copy was left behind";
    EXPECT_TRUE(G_SessionList.empty()) << "a case left a session behind";
    EXPECT_EQ(G_ActiveTab, nullptr);
    return details;
  }
  std::string root_;
  int baseline_ = 0;
};

TEST_F(ArchiveCheckRun, OnlyTheAbsentCommandsAndTheMissingCorpusFail) {
  // Starts at 1 so that the 0 must come from the run. It is a verdict for the whole run, not a
  // count: it is 0 although 28 of 30 cases pass.
  int64_t passed = 1;
  const std::string details = Run(&passed);
  EXPECT_EQ(passed, 0);
  EXPECT_EQ(details.rfind("mode=test-archive-search\r\n", 0), 0u) << details;
  const std::vector<std::string> fails = FailLines(details);
  ASSERT_EQ(fails.size(), 2u) << details;
  EXPECT_EQ(fails[0].rfind("case_21_fail=", 0), 0u);
  EXPECT_NE(fails[0].find("bench/make-archive-corpus.sh"), std::string::npos);
  EXPECT_EQ(fails[1], "case_28_fail=not built: the public commands filter, convert, sql");
  EXPECT_NE(details.find("\r\ntotal_cases=30\r\npassed_cases=28\r\nfailed_cases=2\r\ntest_duration_ms="),
            std::string::npos);
  // "status=FAIL" and its line break are 13 characters, so this also shows that nothing follows
  // the status line.
  EXPECT_EQ(details.substr(details.size() - 13), "status=FAIL\r\n");
  const std::string log = QuorvexTest::ReadBytes(root_ + "/scratch/archive_debug.log");
  EXPECT_NE(log.find(" ms: RunArchiveSearchTestsCli started\r\n"), std::string::npos);
  EXPECT_NE(log.find(" ms: Case 01 Platform_Archive::ScanGz returned status=0 matches=10\r\n"), std::string::npos);
  EXPECT_NE(log.find(" ms: PASS Case 30: "), std::string::npos);
  EXPECT_NE(log.find(" ms: FAIL Case 28: "), std::string::npos);
}

TEST_F(ArchiveCheckRun, TheEditorsReadOnlyGuardPassesAndAFaultyCommandFails) {
  // Public commands that refuse archives as the shared guard does, then ones that do not.
  auto guarded = [](CliOptions& o) { return CliRejectArchiveInput(o.CommandName, o.InputPath, o) ? 1 : 0; };
  for (const char* word : {"filter", "convert", "sql"}) Cli_RegisterCommand(word, guarded);
  int64_t passed = 1;
  std::vector<std::string> fails = FailLines(Run(&passed));
  ASSERT_EQ(fails.size(), 1u);
  EXPECT_EQ(fails[0].rfind("case_21_fail=", 0), 0u);  // only the corpus is missing now

  // Replaces only the sql command; filter and convert keep their guard. One command that accepts
  // an archive is enough to fail case 28, now with a different message from that for absent
  // commands.
  Cli_RegisterCommand("sql", [](CliOptions&) { return 0; });
  fails = FailLines(Run(&passed));
  ASSERT_EQ(fails.size(), 2u);
  EXPECT_EQ(fails[0].rfind("case_21_fail=", 0), 0u);
  EXPECT_EQ(fails[1].rfind("case_28_fail=CLI subcommands", 0), 0u);
}

}  // namespace
