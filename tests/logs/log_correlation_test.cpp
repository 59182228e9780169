// Log correlation by time: the merge order, continuations, documents, tags, bytes and failures.
#include "logs/log_correlation.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "core/buffer/piece_table.h"
#include "core/document/session/editor_session.h"
#include "core/text/text_utf.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_env.h"

namespace {

// Merges small logs written to a folder per test and checks the output bytes, the counts and the
// error text that come back. The fixture pins today's date through a global hook, because a syslog
// stamp such as "Aug 21 10:00:00" has no year and needs one to be ordered against full dates.
// Sources() writes the files and lists them in the order given, and that order decides ties. Open
// documents and copied lines go in as further kinds of source beside the files.
CivilDate FixedToday() { return {2026, 8, 21}; }

class LogCorrelation : public ::testing::Test {
 protected:
  void SetUp() override {
    G_TimestampToday = &FixedToday;
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    dir_ = QuorvexTest::TempDir() + "/" + info->name();
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    // The hook and the line limit are globals, so they outlive the test. A limit left at 30 would
    // make later merges in the same process fail on ordinary lines.
    G_TimestampToday = &LocalToday;
    G_LogCorrelationMaxLineBytes = int64_t(256) << 20;
  }
  // The stream is a temporary, closed at the end of its statement, so the file is complete before
  // its path is returned. Writing a name again replaces the old content.
  std::string Write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ + "/" + name, std::ios::binary) << text;
    return dir_ + "/" + name;
  }
  // Sets only the path; the tag stays empty, so the merge takes it from the file name unless a
  // test fills it in.
  std::vector<LogCorrelationSource> Sources(std::initializer_list<std::pair<std::string, std::string>> files) {
    std::vector<LogCorrelationSource> list;
    for (const auto& [name, text] : files) {
      LogCorrelationSource s;
      s.path = Write(name, text);
      list.push_back(std::move(s));
    }
    return list;
  }
  std::string dir_;
};

TEST_F(LogCorrelation, ThreeFormatsInterleaveByTimeWithTheirTags) {
  // The inputs end their lines with LF, with CR LF and, for the last line of pay.log, with
  // nothing; each line must still come out ending in CR LF.
  auto sources = Sources({{"auth.log", "Aug 21 10:00:00 auth-svc User login initiated\nAug 21 10:00:03 auth-svc Session token created\n"},
                          {"order.log", "2026-08-21T10:00:01.500Z Checkout initiated\r\n2026-08-21T10:00:04.200Z Order completed\r\n"},
                          {"pay.log", "2026-08-21 10:00:02.100 Payment processed\n2026-08-21 10:00:05.800 Receipt dispatched"}});
  LogCorrelationResult r;
  ASSERT_EQ(CorrelateLogsByTime(sources, dir_ + "/out.log", nullptr, &r), 1) << Utf16ToUtf8(r.errorText);
  EXPECT_EQ(QuorvexTest::ReadBytes(dir_ + "/out.log"),
            "[auth] Aug 21 10:00:00 auth-svc User login initiated\r\n"
            "[order] 2026-08-21T10:00:01.500Z Checkout initiated\r\n"
            "[pay] 2026-08-21 10:00:02.100 Payment processed\r\n"
            "[auth] Aug 21 10:00:03 auth-svc Session token created\r\n"
            "[order] 2026-08-21T10:00:04.200Z Order completed\r\n"
            "[pay] 2026-08-21 10:00:05.800 Receipt dispatched\r\n");
  EXPECT_EQ(r.totalLines, 6);
  EXPECT_EQ(r.sourceCount, 3);
  EXPECT_EQ(r.continuationLines, 0);
  EXPECT_EQ(r.outOfOrderLines, 0);
}

TEST_F(LogCorrelation, ContinuationsStayUnderTheirEntryAndTiesGoToTheFirstSource) {
  // web.log and tie.log both start at 12:00:00.000, and web.log goes first because it is earlier
  // in the list. The three stack lines have no time of their own, so they must follow their .100
  // entry before web.log's .500 line is taken.
  auto sources = Sources({{"web.log", "2026-08-21 12:00:00.000 [INFO] Request incoming\n"
                                      "2026-08-21 12:00:00.500 [INFO] Request finished\n"},
                          {"backend.log", "2026-08-21 12:00:00.100 [ERROR] NullPointerException\n"
                                          "    at UserService.java:45\n    at Controller.java:82\n    ... 12 more\n"
                                          "2026-08-21 12:00:00.800 [INFO] Recovery initiated\n"},
                          {"tie.log", "2026-08-21 12:00:00.000 same time as web\n"}});
  sources[2].tag = "t";
  LogCorrelationResult r;
  ASSERT_EQ(CorrelateLogsByTime(sources, dir_ + "/out.log", nullptr, &r), 1);
  EXPECT_EQ(QuorvexTest::ReadBytes(dir_ + "/out.log"),
            "[web] 2026-08-21 12:00:00.000 [INFO] Request incoming\r\n"
            "[t] 2026-08-21 12:00:00.000 same time as web\r\n"
            "[backend] 2026-08-21 12:00:00.100 [ERROR] NullPointerException\r\n"
            "[backend]     at UserService.java:45\r\n[backend]     at Controller.java:82\r\n[backend]     ... 12 more\r\n"
            "[web] 2026-08-21 12:00:00.500 [INFO] Request finished\r\n"
            "[backend] 2026-08-21 12:00:00.800 [INFO] Recovery initiated\r\n");
  EXPECT_EQ(r.continuationLines, 3);
}

TEST_F(LogCorrelation, DocumentsFilesSkewUntimedLinesAndBytes) {
  EditorSession doc;
  ResetEditorSession(&doc);
  Document_Core::InsertText(doc.text, 0, u"2026-08-21 15:00:00.000 Tab line 1\r\n2026-08-21 15:00:02.000 Tab line 2\r\n");
  // Position 0 is the open document; the files appended below take 1 (disk) and 2 (missing), the
  // positions the tag checks at the end rely on.
  std::vector<LogCorrelationSource> sources(1);
  sources[0].document = &doc;
  sources[0].tag = "tab1";
  // The bytes E9 FF are not valid UTF-8, so a merge that decoded and encoded the line again would
  // change them.
  auto files = Sources({{"disk.log", "no time yet \xe9\xff\n2026-08-21 15:00:01.000 disk 1\n2026-08-21 15:00:46.000 skewed\n"},
                        {"missing.log", ""}});
  std::filesystem::remove(files[1].path);  // a missing source gives no lines
  for (auto& f : files) sources.push_back(std::move(f));
  LogCorrelationResult r;
  ASSERT_EQ(CorrelateLogsByTime(sources, dir_ + "/out.log", nullptr, &r), 1);
  EXPECT_EQ(QuorvexTest::ReadBytes(dir_ + "/out.log"),
            "[disk] no time yet \xe9\xff\r\n"  // untimed lines first; their bytes as read
            "[tab1] 2026-08-21 15:00:00.000 Tab line 1\r\n"
            "[disk] 2026-08-21 15:00:01.000 disk 1\r\n"
            "[tab1] 2026-08-21 15:00:02.000 Tab line 2\r\n"
            "[disk] 2026-08-21 15:00:46.000 skewed\r\n");
  // Two lines come from the document and three from disk.log; the removed file adds none and is no
  // failure.
  EXPECT_EQ(r.totalLines, 5);
  EXPECT_EQ(sources[0].tag, "tab1");
  // The merge writes the tag it derived back into the caller's list, even for a file that could
  // not be found.
  EXPECT_EQ(sources[2].tag, "missing");
}

// The number is used only when the path yields no file name, as in "" with 2, which gives "src2".
// Only the last extension is cut, and a leading dot does not start one.
TEST_F(LogCorrelation, DefaultTags) {
  EXPECT_EQ(LogSourceDefaultTag("/var/log/auth.log", 1), "auth");
  EXPECT_EQ(LogSourceDefaultTag("other/auth.log", 3), "auth");
  EXPECT_EQ(LogSourceDefaultTag("", 2), "src2");
  EXPECT_EQ(LogSourceDefaultTag("/x/", 4), "src4");
  EXPECT_EQ(LogSourceDefaultTag("/x/archive.tar.gz", 1), "archive.tar");
  EXPECT_EQ(LogSourceDefaultTag("/x/.hidden", 1), ".hidden");
  EXPECT_EQ(LogSourceDefaultTag("plain", 1), "plain");
}

TEST_F(LogCorrelation, FailuresLeaveTheOldOutput) {
  auto sources = Sources({{"a.log", "2026-08-21 10:00:00.000 a\n"}, {"b.log", "2026-08-21 10:00:01.000 b\n"}});
  LogCorrelationResult r;
  std::vector<LogCorrelationSource> none;
  // The same result object serves all the calls, so each failure has to set its own error text.
  EXPECT_EQ(CorrelateLogsByTime(none, dir_ + "/o.log", nullptr, &r), 0);
  EXPECT_EQ(Utf16ToUtf8(r.errorText), "Invalid source list or output path");
  EXPECT_EQ(CorrelateLogsByTime(sources, "", nullptr, &r), 0);
  // Writing over a source would destroy input that is still to be read, so the call must refuse
  // before it touches the file, as the read of a.log below confirms.
  EXPECT_EQ(CorrelateLogsByTime(sources, sources[0].path, nullptr, &r), 0);
  EXPECT_EQ(Utf16ToUtf8(r.errorText), "The output file is one of the sources: " + sources[0].path);
  EXPECT_EQ(QuorvexTest::ReadBytes(sources[0].path), "2026-08-21 10:00:00.000 a\n");
  EXPECT_EQ(CorrelateLogsByTime(sources, dir_ + "/no/such/o.log", nullptr, &r), 0);
  EXPECT_EQ(Utf16ToUtf8(r.errorText), "Failed to create output file: " + dir_ + "/no/such/o.log");

  const std::string out = Write("o.log", "old");
  // With mode 0 the open fails for an ordinary user. Root can still read the file, hence the
  // access() test around the checks.
  chmod(sources[1].path.c_str(), 0);
  if (access(sources[1].path.c_str(), R_OK) != 0) {  // root reads anything
    EXPECT_EQ(CorrelateLogsByTime(sources, out, nullptr, &r), 0);
    EXPECT_EQ(Utf16ToUtf8(r.errorText), "Failed to open source file: " + sources[1].path);
    EXPECT_EQ(QuorvexTest::ReadBytes(out), "old");
  }
  // Write() needs the permission back to replace b.log below.
  chmod(sources[1].path.c_str(), 0644);
  G_LogCorrelationMaxLineBytes = 30;
  Write("b.log", "short\n" + std::string(31, 'x') + "\n");
  EXPECT_EQ(CorrelateLogsByTime(sources, out, nullptr, &r), 0);
  EXPECT_EQ(Utf16ToUtf8(r.errorText), "Line 2 of " + sources[1].path + " is longer than 256 MiB.");
  EXPECT_EQ(QuorvexTest::ReadBytes(out), "old");
}

// An output of many blocks comes out whole and in order (the file is written while the merge
// goes on), and a write that fails is reported as the merge's failure.
TEST_F(LogCorrelation, AManyBlockOutputComesOutWholeAndAFailedWriteIsReported) {
  std::string a, b, expected;
  char line[64];
  for (int i = 0; i < 120000; ++i) {
    for (int side = 0; side < 2; ++side) {
      // Side a gets the even milliseconds and side b the odd ones, so the merged lines strictly
      // alternate. For i = 60000 and side 1, ms is 120001 and the stamp reads 10:02:00.001.
      const int ms = 2 * i + side;
      std::snprintf(line, sizeof line, "2026-08-21 10:%02d:%02d.%03d %c %d\n", ms / 60000, ms / 1000 % 60, ms % 1000,
                    side ? 'b' : 'a', i);
      (side ? b : a) += line;
      // The length less one drops the LF, since the merged line ends in CR LF.
      expected += std::string(side ? "[b] " : "[a] ") + std::string(line, std::strlen(line) - 1) + "\r\n";
    }
  }
  // Guards the test's premise: shorter lines or fewer rounds could shrink the output until it no
  // longer spans many blocks.
  ASSERT_GT(expected.size(), size_t(8) << 20);
  auto sources = Sources({{"a.log", a}, {"b.log", b}});
  LogCorrelationResult r;
  ASSERT_EQ(CorrelateLogsByTime(sources, dir_ + "/o.log", nullptr, &r), 1) << Utf16ToUtf8(r.errorText);
  EXPECT_EQ(r.totalLines, 240000);
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing two strings of more than 8 MiB
  // each.
  EXPECT_TRUE(QuorvexTest::ReadBytes(dir_ + "/o.log") == expected);
  // On Linux this device accepts an open but fails writes as if the disk were full, so the error
  // arises after the output was opened.
  if (access("/dev/full", W_OK) == 0) {
    EXPECT_EQ(CorrelateLogsByTime(sources, "/dev/full", nullptr, &r), 0);
    EXPECT_EQ(Utf16ToUtf8(r.errorText), "Failed to write output file: /dev/full");
  }
}

TEST_F(LogCorrelation, ACancelFlagStopsWithWhatWasWritten) {
  auto sources = Sources({{"a.log", "2026-08-21 10:00:00.000 a\n"}, {"b.log", "2026-08-21 10:00:01.000 b\n"}});
  // The flag is set before the merge starts, so not one line is merged. The call still returns 1,
  // which means a caller cannot tell a cancelled merge from a finished one by the return value
  // alone.
  std::atomic<int> cancel{1};
  LogCorrelationContext context;
  context.cancel = &cancel;
  LogCorrelationResult r;
  EXPECT_EQ(CorrelateLogsByTime(sources, dir_ + "/o.log", &context, &r), 1);
  EXPECT_EQ(r.totalLines, 0);
  // A stopped merge leaves no output, and a file already there as it was.
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/o.log"));
  QuorvexTest::WriteBytes(dir_ + "/o.log", "old");
  EXPECT_EQ(CorrelateLogsByTime(sources, dir_ + "/o.log", &context, &r), 1);
  EXPECT_EQ(QuorvexTest::ReadBytes(dir_ + "/o.log"), "old");
}

TEST_F(LogCorrelation, CopiedDocumentLinesMergeLikeAFile) {
  auto sources = Sources({{"a.log", "2026-08-21 10:00:01.000 a\n"}});
  LogCorrelationSource copied;
  // Copied lines are UTF-8 without line ends. The empty last string stands for the text after a
  // final line end and gives no output line, so the total is 3 and not 4.
  copied.copiedLines = std::make_shared<std::vector<std::string>>(
      std::vector<std::string>{"2026-08-21 10:00:00.000 first", "  continued \xC3\xA9", ""});
  sources.push_back(copied);
  LogCorrelationResult r;
  ASSERT_EQ(CorrelateLogsByTime(sources, dir_ + "/o.log", nullptr, &r), 1);
  // A source without a path is tagged by its place in the list counted from 1, here "src2". Its
  // lines still come out first because their time is earlier.
  EXPECT_EQ(QuorvexTest::ReadBytes(dir_ + "/o.log"),
            "[src2] 2026-08-21 10:00:00.000 first\r\n[src2]   continued \xC3\xA9\r\n[a] 2026-08-21 10:00:01.000 a\r\n");
  EXPECT_EQ(r.totalLines, 3);
  EXPECT_EQ(r.continuationLines, 1);
}

}  // namespace
