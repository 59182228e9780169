// The Correlate Multiple Logs by Time window (offscreen): its rows from tabs and files, the
// refusals, tags, the output choices, a merge to a file and to a new tab, an engine failure, and
// closing during a merge.
#include "logs/ui/correlate/correlate_logs_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/document/session/editor_session.h"
#include "core/text/text_utf.h"
#include "platform/os/folders.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/ui_requesters.h"
#include "platform/ui/windows/ui_windows.h"
#include "tests/dbbuilder/ui/dialogs/dialog_script.h"
#include "tests/sql/engine_test_support.h"
#include "tests/logs/log_session_support.h"
#include "tests/platform/ui/ui_fixture.h"

namespace {

using namespace DialogTest;

// Drives the modal merge dialog by script: a test sets up tabs and files, hands Run a list of
// steps, and checks the results after the show call has returned. A step presses gadgets or reads
// the rows, and the effect of a press is checked in a later step, after the dialog has handled it.
// A requester hook in the fixture answers file, save and input prompts from fields the test can
// change between steps, and logs the prompts so that refusals can be checked at the end. Tabs live
// in the fixture's own tab context, and the session globals are reset before and after a test.
const CorrelateLogsControls& C() { return CorrelateLogsGadgets(); }
const std::vector<CorrelateSourceRow>& Rows() { return CorrelateLogsRows(); }
void Press(int gadget) { Ui::SimulateMouse(gadget, Ui::Mouse_Click, 5, 5); }
std::u16string Cell(int64_t row, int column) { return Ui::VirtualListCellText(C().list, row, column); }

class CorrelateLogs : public UiTest {
 protected:
  // The globals are reset before G_ActiveTab is pointed at the fixture's tab, so nothing from an
  // earlier test shows up among the open tabs.
  void SetUp() override {
    UiTest::SetUp();
    LogTest::ResetLogSessionGlobals();
    G_ActiveTab = &tab_;
    dir_ = EngineTest::TestFolder();
    // The hook captures this and reads the answer fields at the time of the call, so a step can
    // change files or typed just before its press. TearDown has to remove it before the fixture is
    // destroyed.
    Ui::SetRequesterHook([this](const Ui::RequesterCall& call) {
      asked.push_back(call.title + u"|" + call.text);
      Ui::RequesterAnswer a;
      a.answer = Ui::Answer_Ok;
      if (call.kind == Ui::Request_OpenFiles) a.texts = files;
      // With saveAs empty the answer carries no path, which stands for a canceled save requester.
      if (call.kind == Ui::Request_SaveFile && !saveAs.empty()) a.texts = {saveAs};
      if (call.kind == Ui::Request_Input) {
        a.texts = {typed};
        a.answer = 1;
      }
      return a;
    });
  }
  void TearDown() override {
    Ui::SetRequesterHook({});
    LogTest::ResetLogSessionGlobals();
    UiTest::TearDown();
  }
  // Appends the text to a new session and then sets its path; an empty path makes it an unsaved
  // tab. The first session created becomes the active one.
  EditorSession* Tab(const std::string& text, const std::string& path = "") {
    EditorSession* s = CreateEditorSession(&tab_);
    if (!tab_.activeSession) tab_.activeSession = s;
    LogTest::AppendText(s, text);
    s->path = path;
    return s;
  }
  std::string File(const std::string& name, const std::string& bytes) {
    const std::string path = dir_ + "/" + name;
    EngineTest::WriteBytes(path, bytes);
    return path;
  }
  // The show call returns only once the dialog has ended, so the script must contain a step that
  // ends it. The checks after it confirm that the steps ran to the end, that the window number is
  // back to -1, and that the main window accepts input again.
  void Run(EditorSession* session, std::vector<Step> steps) {
    DialogScript script(std::move(steps));
    EXPECT_EQ(ShowCorrelateLogsDialog(session), 1);
    EXPECT_TRUE(script.AllRun());
    EXPECT_EQ(script.Overrun(), 0) << "the dialog was still open";
    EXPECT_EQ(C().window, -1);
    EXPECT_TRUE(Ui::IsWindowEnabled(1));
  }
  // Matches only the start of a logged "title|text" entry, so a test can leave out a variable tail
  // such as a path.
  bool Said(const std::u16string& start) const {
    for (const std::u16string& a : asked)
      if (a.rfind(start, 0) == 0) return true;
    return false;
  }

  TabContext tab_;
  std::string dir_;
  std::vector<std::u16string> files;
  std::u16string saveAs, typed;
  std::vector<std::u16string> asked;
};

TEST_F(CorrelateLogs, RowsFromTabsAndFilesAndTheRefusals) {
  EditorSession* unsaved = Tab("2024-01-01 10:00:00.000 a\nb\nc");
  // 3000 characters and a line break make 3001 bytes, about 2.9 KB; the size column drops the
  // fraction and shows "2 KB".
  const std::string saved = File("web.log", std::string(3000, 'x') + "\n");
  Tab("", saved);
  for (int i = 0; i < 6; ++i) files.push_back(Utf8ToUtf16(File("f" + std::to_string(i) + ".log", "x\n")));
  Run(unsaved, {Do([&](int w) {
                  EXPECT_EQ(Ui::GetWindowTitle(w), u"Correlate Multiple Logs by Time");
                  // Only the session passed to the dialog is listed at first; the saved tab has to
                  // be added by hand.
                  ASSERT_EQ(Rows().size(), 1u);
                  EXPECT_EQ(Cell(0, 0), u"src1");
                  EXPECT_EQ(Cell(0, 1), u"Open Tab");
                  EXPECT_EQ(Cell(0, 2), u"Active Document");
                  EXPECT_EQ(Cell(0, 3), u"3 lines");
                  EXPECT_FALSE(Ui::IsGadgetEnabled(C().outputPath));
                  EXPECT_EQ(Ui::GetGadgetState(C().lookahead), 2000);
                  // One row is below the minimum of two, so this press must bring the refusal and
                  // start no merge.
                  Press(C().correlate);
                }),
                Do([&](int) {
                  EXPECT_FALSE(CorrelateLogsRunning());
                  Press(C().addTab);
                }),
                Do([&](int) {
                  ASSERT_EQ(Rows().size(), 2u);  // the unsaved tab is there already
                  EXPECT_EQ(Cell(1, 0), u"web");
                  EXPECT_EQ(Cell(1, 1), u"File");
                  EXPECT_EQ(Cell(1, 3), u"2 KB");
                  // Both tabs are listed by now, so a second press must not add a duplicate.
                  Press(C().addTab);
                }),
                Do([&](int) {
                  EXPECT_EQ(Rows().size(), 2u);
                  Press(C().addFiles);
                }),
                Do([&](int) {
                  // Two rows plus six chosen files would be eight; only f0, f1 and f2 fit under
                  // the limit of five, which leaves f2 in row 4.
                  ASSERT_EQ(Rows().size(), 5u);
                  EXPECT_EQ(Cell(4, 0), u"f2");
                  Press(C().addFiles);
                }),
                Do([&](int) {
                  Press(C().clearAll);
                  files.assign(files.begin(), files.begin() + 6);
                }),
                Do([&](int) {
                  EXPECT_EQ(Rows().size(), 0u);
                  Press(C().addFiles);  // six in one selection add five
                }),
                Do([&](int) {
                  EXPECT_EQ(Rows().size(), 5u);
                  Ui::SetGadgetState(C().list, 1);
                  // The rows are f0 to f4. Removing row 1 takes out f1, and f2 moves up into its
                  // place.
                  Press(C().remove);
                }),
                Do([&](int) {
                  ASSERT_EQ(Rows().size(), 4u);
                  EXPECT_EQ(Cell(1, 0), u"f2");
                  Press(C().clearAll);
                }),
                Do([&](int) { Press(C().addTab); }),
                Do([&](int) {
                  // After Clear All both tabs are free again and one press adds the two. The
                  // unsaved one is now labelled by its tab number instead of as the active
                  // document, and its tag starts at src1 again.
                  ASSERT_EQ(Rows().size(), 2u);
                  EXPECT_EQ(Cell(0, 2), u"Tab 1");
                  EXPECT_EQ(Cell(0, 0), u"src1");
                  Ui::SetGadgetState(C().list, 0);
                  typed = u"   ";
                  Press(C().editTag);
                }),
                Do([&](int) {
                  EXPECT_EQ(Cell(0, 0), u"src1");  // an empty answer keeps the tag
                  // The spaces around the answer are trimmed, so the tag becomes "auth".
                  typed = u" auth ";
                  Press(C().editTag);
                }),
                Do([&](int) {
                  EXPECT_EQ(Cell(0, 0), u"auth");
                  Press(C().close);
                })});
  EXPECT_TRUE(Said(u"Correlate Logs|Please select at least 2 source logs to correlate (up to 5)."));
  EXPECT_TRUE(Said(u"Correlate Logs|Maximum 5 source logs allowed."));
  EXPECT_TRUE(Said(u"Edit Source Tag|Enter source prefix tag for this log:"));
}

// Without a session the list starts empty and there is no tab to offer. The output path and Browse
// become usable once saving to a file is chosen.
TEST_F(CorrelateLogs, NoTabsToAddAndACanceledSaveRequesterRunsNothing) {
  files = {Utf8ToUtf16(File("a.log", "2024-01-01 10:00:00.000 a\n")),
           Utf8ToUtf16(File("b.log", "2024-01-01 10:00:01.000 b\n"))};
  Run(nullptr, {Do([&](int) {
                  EXPECT_EQ(Rows().size(), 0u);
                  Press(C().addTab);
                }),
                Do([&](int) { Press(C().addFiles); }),
                Do([&](int) { Press(C().saveToFile); }),
                Do([&](int) {
                  EXPECT_TRUE(Ui::IsGadgetEnabled(C().outputPath));
                  EXPECT_TRUE(Ui::IsGadgetEnabled(C().browse));
                  Press(C().correlate);  // empty path; the requester is canceled
                }),
                Do([&](int) {
                  EXPECT_FALSE(CorrelateLogsRunning());
                  Press(C().close);
                })});
  EXPECT_TRUE(Said(u"Correlate Logs|No open tabs available to add."));
  EXPECT_TRUE(Said(u"Save Correlated Log|"));
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/correlated.log"));
}

TEST_F(CorrelateLogs, MergesToAFileAndToANewTab) {
  // The tab is row 0 and gets the tag src1. Its second line has no timestamp, so it must stay
  // under the line before it.
  EditorSession* unsaved = Tab("2024-01-01 10:00:01.000 tab line\n  at frame");
  files = {Utf8ToUtf16(File("api.log", "2024-01-01 10:00:00.000 api one\n2024-01-01 10:00:02.000 api two\n"))};
  const std::string out = dir_ + "/merged.log";
  // No step closes the dialog here: a successful merge ends it, and Run would report an overrun
  // otherwise.
  Run(unsaved, {Do([&](int) { Press(C().addFiles); }), Do([&](int) { Press(C().saveToFile); }),
                Do([&](int) {
                  Ui::SetGadgetText(C().outputPath, Utf8ToUtf16(out));
                  Press(C().correlate);
                })});
  // The tab's 10:00:01 entry falls between the file's 10:00:00 and 10:00:02, and the continuation
  // line gets the tag too. The sources use bare line feeds, while the output has CR LF.
  EXPECT_EQ(EngineTest::ReadBytes(out),
            "[api] 2024-01-01 10:00:00.000 api one\r\n[src1] 2024-01-01 10:00:01.000 tab line\r\n"
            "[src1]   at frame\r\n[api] 2024-01-01 10:00:02.000 api two\r\n");
  EXPECT_TRUE(Said(u"Correlate Logs|Correlation complete!\r\nTotal Lines: 4\r\nSaved to: " + Utf8ToUtf16(out)));

  const size_t tabs = G_SessionList.size();
  // This run leaves the output choice as it opens, which is a new tab, so no path is set.
  Run(unsaved, {Do([&](int) { Press(C().addFiles); }), Do([&](int) { Press(C().correlate); })});
  ASSERT_EQ(G_SessionList.size(), tabs + 1);
  const std::string opened = G_SessionList.back()->path;
  // The new tab is backed by a file in the private temp folder. That lies outside the test's
  // folder, so the test removes it itself.
  EXPECT_EQ(opened.rfind(Platform_Folders::EnsurePrivateTempDir() + "/Quorvex_Correlated_", 0), 0u) << opened;
  EXPECT_EQ(EngineTest::ReadBytes(opened), EngineTest::ReadBytes(out));
  std::filesystem::remove(opened);
}

// Two runs: the first must fail with the dialog and its rows still there, the second is closed
// while the worker is busy.
TEST_F(CorrelateLogs, AFailureKeepsTheDialogAndCloseCancelsAMerge) {
  const std::string a = File("a.log", "2024-01-01 10:00:00.000 a\n");
  files = {Utf8ToUtf16(a), Utf8ToUtf16(File("b.log", "2024-01-01 10:00:01.000 b\n"))};
  Run(nullptr, {Do([&](int) { Press(C().addFiles); }), Do([&](int) { Press(C().saveToFile); }),
                Do([&](int) {
                  Ui::SetGadgetText(C().outputPath, Utf8ToUtf16(a));  // the output may not be a source
                  Press(C().correlate);
                }),
                [](int) { return !CorrelateLogsRunning(); },
                Do([&](int) {
                  EXPECT_TRUE(Said(u"Correlate Logs|Correlation failed: The output file is one of the sources: "));
                  EXPECT_EQ(Rows().size(), 2u);
                  Press(C().close);
                })});
  // The refusal must come before the output is opened for writing, or the source would have been
  // emptied.
  EXPECT_EQ(EngineTest::ReadBytes(a), "2024-01-01 10:00:00.000 a\n");

  // A big merge closed at once: the worker is joined and leaves no output.
  std::string big;
  // 300000 lines in each of two files keep the worker busy long enough for the next step to find
  // it running. With a small input the merge could finish and close the dialog first.
  for (int i = 0; i < 300000; ++i) big += "2024-01-01 10:00:00.000 line " + std::to_string(i) + "\n";
  files = {Utf8ToUtf16(File("c.log", big)), Utf8ToUtf16(File("d.log", big))};
  const std::string out = dir_ + "/big.log";
  Run(nullptr, {Do([&](int) { Press(C().addFiles); }), Do([&](int) { Press(C().saveToFile); }),
                Do([&](int) {
                  Ui::SetGadgetText(C().outputPath, Utf8ToUtf16(out));
                  Press(C().correlate);
                }),
                Do([&](int) {
                  EXPECT_TRUE(CorrelateLogsRunning());
                  EXPECT_TRUE(Ui::IsGadgetVisible(C().progress));
                  EXPECT_EQ(Ui::GetGadgetState(C().progress), 50);
                  // The button is disabled during a merge, so a second one can't be started over
                  // the first.
                  EXPECT_FALSE(Ui::IsGadgetEnabled(C().correlate));
                  Press(C().close);
                })});
  EXPECT_FALSE(std::filesystem::exists(out));
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(dir_)) left.push_back(entry.path().filename().string());
  // The directory iterator gives no fixed order, so the names are sorted before the comparison.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"a.log", "b.log", "c.log", "d.log"}));  // no temp left either
}

}  // namespace
