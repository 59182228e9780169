// Files named on the command line: the bare file with --encoding and --view, the --tail file.
#include "shell/startup/command_line_files.h"

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

#include "cli/cli_options.h"
#include "core/document/io/document_open.h"
#include "core/text/text_utf.h"
#include "tests/shell/shell_fixture.h"

namespace {

namespace fs = std::filesystem;

// Drives OpenCommandLineFile, OpenTailFile and RunPendingTailStart with hand-filled CliOptions and
// checks which session took the path, which message boxes appeared and whether the live tail
// started. Each test works in a folder named after itself, and the message box hook records the
// text and answers OK, so nothing blocks. The tests share globals with the code they run: the open
// encoding, the tail path and the pending tail flag, which TearDown puts back before the base
// fixture frees the sessions.
class CommandLineFilesTest : public ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    dir = fs::path(testing::TempDir()) / ("cmdline_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::create_directories(dir);
    Document_Core::G_DocumentHooks.messageBox = [this](const std::u16string&, const std::u16string& text, int) {
      boxes.push_back(text);
      return int(Document_Core::kAnswerOk);
    };
    G_PendingTailStart = 0;
    G_TailPath.clear();
  }
  void TearDown() override {
    fs::remove_all(dir);
    // An encoding given by one test would otherwise still apply to files opened by the next.
    Document_Core::G_OpenEncoding = 0;
    G_PendingTailStart = 0;
    G_TailPath.clear();
    ShellFixture::TearDown();
  }
  std::string Make(const std::string& name) {
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete on disk before its path is returned.
    std::ofstream(dir / name) << "alpha\nbeta\n";
    return (dir / name).string();
  }
  fs::path dir;
  std::vector<std::u16string> boxes;
};

TEST_F(CommandLineFilesTest, TheFileOpensInTheFirstTabAndViewMakesItReadOnly) {
  EditorSession* first = NewTab();
  CliOptions o;
  o.OpenPath = Make("notes.txt");
  o.ViewReadOnly = 1;
  o.Encoding = "utf-16le";
  OpenCommandLineFile(o);
  ASSERT_EQ(G_SessionList.size(), 1u);
  // The file goes into the tab that was already there: the list still holds one session, and it is
  // the one that got the path.
  EXPECT_EQ(first->path, o.OpenPath);
  EXPECT_EQ(IsSessionReadOnly(first), 1);
  EXPECT_EQ(first->source.readOnlyReason, u"Opened read-only (--view)");
  EXPECT_NE(Document_Core::G_OpenEncoding, 0);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(CommandLineFilesTest, AMissingFileOrAFolderSaysSoAndOpensNothing) {
  EditorSession* first = NewTab();
  CliOptions o;
  o.OpenPath = (dir / "gone.txt").string();
  OpenCommandLineFile(o);
  o.OpenPath = dir.string();
  OpenCommandLineFile(o);
  ASSERT_EQ(boxes.size(), 2u);
  const std::u16string gone = Utf8ToUtf16((dir / "gone.txt").string());
  EXPECT_EQ(boxes[0], u"Could not open file:\r\n" + gone + u"\r\nCould not open \"" + gone +
                          u"\": No such file or directory.");
  EXPECT_EQ(boxes[1], u"Could not open file:\r\n" + Utf8ToUtf16(dir.string()) + u"\r\n\"" +
                          Utf8ToUtf16(dir.string()) + u"\" is a folder, not a file.");
  EXPECT_TRUE(first->path.empty());
  // With no path left, this call is only about the encoding: an unknown name must leave
  // G_OpenEncoding at 0.
  o.Encoding = "no-such-encoding";
  o.OpenPath.clear();
  OpenCommandLineFile(o);
  EXPECT_EQ(Document_Core::G_OpenEncoding, 0);
}

// The command line keeps a bare folder or FIFO aside; the editor says why it opens nothing.
TEST_F(CommandLineFilesTest, AFolderOrFifoOnTheCommandLineSaysWhy) {
  EditorSession* first = NewTab();
  const std::string fifo = (dir / "pipe").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {fifo, dir.string()}) {
    boxes.clear();
    CliOptions o;
    // Parsing puts the path in UnopenablePath and leaves OpenPath empty, so OpenCommandLineFile
    // has a reason to report without opening anything. Opening a FIFO for reading could block
    // until a writer came.
    ParseCommandLineArgs(&o, {path});
    EXPECT_TRUE(o.OpenPath.empty());
    EXPECT_EQ(o.UnopenablePath, path);
    OpenCommandLineFile(o);
    ASSERT_EQ(boxes.size(), 1u) << path;
    EXPECT_NE(boxes[0].find(path == fifo ? u"\" is not a regular file." : u"\" is a folder, not a file."),
              std::u16string::npos);
  }
  EXPECT_TRUE(first->path.empty());
  EXPECT_EQ(G_SessionList.size(), 1u);
}

TEST_F(CommandLineFilesTest, ATailFileTakesThePlaceOfTheBareFile) {
  EditorSession* first = NewTab();
  int tails = 0;
  // The handler stands in for the real live tail and counts its starts, so tails tells how often
  // the command ran.
  RegisterCommandHandler(Cmd_LiveTail, {[&](EditorSession*, int) { return ++tails; }});
  CliOptions o;
  o.OpenPath = Make("other.txt");
  o.TailPath = Make("app.log");
  OpenCommandLineFile(o);
  // With a tail file given, the bare file is left alone here, and the first tab stays free for
  // OpenTailFile.
  EXPECT_TRUE(first->path.empty());
  OpenTailFile(o);
  EXPECT_EQ(first->path, o.TailPath);
  EXPECT_EQ(tails, 1);
  EXPECT_EQ(o.TailPending, 0);
}

TEST_F(CommandLineFilesTest, LiveTailWaitsForABackgroundOpen) {
  NewTab();
  int tails = 0;
  RegisterCommandHandler(Cmd_LiveTail, {[&](EditorSession*, int) { return ++tails; }});
  // The open leaves the time-sliced open running, as large files do.
  Document_Core::G_DocumentHooks.openFileTimeSliced = [](EditorSession* s, const std::string& path) {
    s->path = path;
    G_ActiveTab->runningKind.store(kOpAsyncOpen);
    return 1;
  };
  const int64_t threshold = Document_Core::G_TimeSlicedThresholdBytes;
  // The log made below is 11 bytes long, so a threshold of 1 byte sends it down the time-sliced
  // road without a large file on disk.
  Document_Core::G_TimeSlicedThresholdBytes = 1;
  CliOptions o;
  o.TailPath = Make("big.log");
  OpenTailFile(o);
  Document_Core::G_TimeSlicedThresholdBytes = threshold;
  EXPECT_EQ(o.TailPending, 1);
  EXPECT_EQ(tails, 0);
  // The pending state is handed over by hand: RunPendingTailStart works from these globals, not
  // from the CliOptions that OpenTailFile filled.
  G_TailPath = o.TailPath;
  G_PendingTailStart = 1;
  RunPendingTailStart();  // still opening
  EXPECT_EQ(tails, 0);
  tab.runningKind.store(kOpNone);
  RunPendingTailStart();
  EXPECT_EQ(tails, 1);
  RunPendingTailStart();  // once only
  EXPECT_EQ(tails, 1);
}

}  // namespace
