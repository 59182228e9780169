// The Log Analysis & Diagnostics Report window (offscreen): starting by itself or not, the
// refusal of a path that names no file, the views of a report, the exports, cancel, close during
// a run, close-when-done; and the worker's events on their own.
#include "logs/ui/analysis/log_analysis_dialog.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "core/document/session/editor_session.h"
#include "core/text/text_utf.h"
#include "logs/ui/analysis/log_analysis_view.h"
#include "logs/ui/analysis/log_report_task.h"
#include "platform/os/files/file_calls.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/ui_requesters.h"
#include "platform/ui/windows/ui_windows.h"
#include "tests/dbbuilder/ui/dialogs/dialog_script.h"
#include "tests/sql/engine_test_support.h"
#include "tests/platform/ui/ui_fixture.h"

namespace {

using namespace DialogTest;

// Looked up afresh on each call, so a step sees the gadgets of the window open at that moment.
// Once the dialog has closed, the window field reads -1, which Run checks.
const LogAnalysisControls& C() { return LogAnalysisGadgets(); }
void Press(int gadget) { Ui::SimulateMouse(gadget, Ui::Mouse_Click, 5, 5); }
std::u16string Cell(int list, int64_t row, int column) { return Ui::VirtualListCellText(list, row, column); }
// Gives false while the worker is busy and true once it has ended, so the steps listed after it
// look at a finished, failed or canceled run, not at one under way.
Step UntilIdle() {
  return [](int) { return !LogAnalysisRunning(); };
}

// A log of `lines` lines with timestamps and levels, big enough to still run when a step acts.
std::string TimedLog(int lines) {
  std::string text;
  // A line takes at most 52 bytes while the request number has six digits, so 64 per line holds
  // the whole text in one allocation.
  text.reserve(size_t(lines) * 64);
  for (int i = 0; i < lines; ++i) {
    char line[96];
    // The index is used as milliseconds after 10:00, so neighbouring lines are 1 ms apart. Index
    // 61234 gives 10:01:01.234 and INFO; every seventh line, from index 0 on, is an ERROR. The
    // minutes wrap to 00 after 3,600,000 lines.
    std::snprintf(line, sizeof line, "2024-03-01 10:%02d:%02d.%03d %s request %d served\n", (i / 60000) % 60,
                  (i / 1000) % 60, i % 1000, i % 7 == 0 ? "ERROR" : "INFO", i);
    text += line;
  }
  return text;
}

// Drives the real dialog on a session whose path names a small log. Requesters are answered by a
// hook, so no step waits for a user, and what they said is kept for checks after the dialog has
// returned.
class LogAnalysis : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    dir_ = EngineTest::TestFolder();
    log_ = dir_ + "/plain.log";
    EngineTest::WriteBytes(log_, "first line\nsecond line\nthird line\n");
    // The hook reads saveAs when the requester opens, so a step must set it before it presses an
    // export button. With saveAs empty the answer carries no text, which stands for a canceled
    // save.
    Ui::SetRequesterHook([this](const Ui::RequesterCall& call) {
      // Title and text are joined with a bar, giving entries such as "Quorvex|Please select a
      // valid log file.", so one prefix can check both.
      asked.push_back(call.title + u"|" + call.text);
      Ui::RequesterAnswer a;
      a.answer = Ui::Answer_Ok;
      if (call.kind == Ui::Request_SaveFile && !saveAs.empty()) a.texts = {saveAs};
      return a;
    });
    // The path is assigned after the reset, so the reset cannot undo it.
    ResetEditorSession(&session_);
    session_.path = log_;
  }
  // The hook captures this fixture and must be gone before the fixture is. The file fault and the
  // tuning are global, and would carry over into the next test if left set.
  void TearDown() override {
    Ui::SetRequesterHook({});
    Platform_Files::ClearFileFaultForTest();
    G_LogReportTuning = LogReportTuning{};
    UiTest::TearDown();
  }
  // The script has to exist before the dialog is shown, because the call returns only when the
  // window has closed and the steps act in between. So the last step must press Close, unless
  // closeWhenDone is set and the analysis succeeds.
  void Run(std::vector<Step> steps, bool closeWhenDone = false) {
    DialogScript script(std::move(steps));
    EXPECT_EQ(ShowLogAnalysisDialog(&session_, closeWhenDone), 1);
    EXPECT_TRUE(script.AllRun());
    EXPECT_EQ(script.Overrun(), 0) << "the dialog was still open";
    // Checked for every run: the dialog has dropped its window number, and window 1, disabled
    // while the dialog was open, takes input again.
    EXPECT_EQ(C().window, -1);
    EXPECT_TRUE(Ui::IsWindowEnabled(1));
  }
  // Matches the start of an entry only, since rfind with position 0 looks nowhere else. A caller
  // can thus leave out a tail such as the system's error text.
  bool Said(const std::u16string& start) const {
    for (const std::u16string& a : asked)
      if (a.rfind(start, 0) == 0) return true;
    return false;
  }

  std::string dir_, log_;
  EditorSession session_;
  std::u16string saveAs;
  std::vector<std::u16string> asked;
};

// No step presses Analyze: a tab whose file has content is analysed as soon as the window opens.
TEST_F(LogAnalysis, AnalysesTheTabAtOnceAndShowsAPlainLog) {
  Run({Do([](int w) {
         EXPECT_EQ(Ui::GetWindowTitle(w), u"Log Analysis & Diagnostics Report");
         EXPECT_FALSE(Ui::IsWindowEnabled(1));
       }),
       UntilIdle(), Do([&](int) {
         const std::u16string status = Ui::GetGadgetText(C().status);
         // Only the start and the end of the status are compared, because the seconds between them
         // differ from run to run.
         EXPECT_EQ(status.rfind(u"Analysis completed in ", 0), 0u) << Utf16ToUtf8(status);
         EXPECT_NE(status.find(u" seconds (3 lines)."), std::u16string::npos);
         EXPECT_EQ(Ui::GetGadgetText(C().totalLines), u"Total Lines: 3");
         EXPECT_EQ(Ui::GetGadgetText(C().timeRange), u"Time Range: N/A (no timestamps detected)");
         // The list has a row for each level even when its count is 0. Lines with no level count
         // as UNKNOWN, here all three.
         ASSERT_EQ(Ui::VirtualListRowCount(C().severity), 7);
         const char16_t* levels[] = {u"FATAL", u"ERROR", u"WARN", u"INFO", u"DEBUG", u"TRACE", u"UNKNOWN"};
         for (int row = 0; row < 6; ++row) {
           EXPECT_EQ(Cell(C().severity, row, 0), levels[row]);
           EXPECT_EQ(Cell(C().severity, row, 1), u"0");
           EXPECT_EQ(Cell(C().severity, row, 2), u"0.00%");
           EXPECT_EQ(Cell(C().severity, row, 3), u"[]");
         }
         EXPECT_EQ(Cell(C().severity, 6, 0), u"UNKNOWN");
         EXPECT_EQ(Cell(C().severity, 6, 1), u"3");
         EXPECT_EQ(Cell(C().severity, 6, 2), u"100.00%");
         // A full bar is 25 marks, so 100% fills it.
         EXPECT_EQ(Cell(C().severity, 6, 3), u"[" + std::u16string(25, u'=') + u"]");
         EXPECT_EQ(Ui::VirtualListRowCount(C().gaps), 0);
         EXPECT_EQ(Ui::VirtualListRowCount(C().spikes), 0);
         EXPECT_TRUE(Ui::IsGadgetEnabled(C().exportHtml));
         EXPECT_FALSE(Ui::IsGadgetVisible(C().progress));
         Press(C().close);
       })});
}

TEST_F(LogAnalysis, AnEmptyFileWaitsAndAPathThatNamesNoFileIsRefused) {
  // The log is emptied before Run, since the dialog decides on opening whether to start by itself.
  EngineTest::WriteBytes(log_, "");
  Run({Do([&](int) {
         EXPECT_FALSE(LogAnalysisRunning());
         EXPECT_EQ(Ui::GetGadgetText(C().status), u"Select a log file and click 'Analyze Log' to begin.");
         EXPECT_FALSE(Ui::IsGadgetEnabled(C().exportMarkdown));
         // A folder exists on disk but is not a file, so it is refused just like the missing path
         // in the next step.
         Ui::SetGadgetText(C().path, Utf8ToUtf16(dir_));
         Press(C().analyze);
       }),
       Do([&](int) {
         EXPECT_FALSE(LogAnalysisRunning());
         Ui::SetGadgetText(C().path, Utf8ToUtf16("  " + dir_ + "/missing.log "));
         Press(C().analyze);
       }),
       Do([&](int) {
         EXPECT_FALSE(LogAnalysisRunning());
         Ui::SetGadgetText(C().path, Utf8ToUtf16(" " + log_ + " "));  // trimmed; empty is a valid log
         Press(C().analyze);
       }),
       UntilIdle(), Do([](int) {
         EXPECT_EQ(Ui::GetGadgetText(C().totalLines), u"Total Lines: 0");
         Press(C().close);
       })});
  // Exactly two messages: the third press, on the empty log, was accepted without one.
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0], u"Quorvex|Please select a valid log file.");
  EXPECT_EQ(asked[1], u"Quorvex|Please select a valid log file.");
}

TEST_F(LogAnalysis, ShowsGapsSpikesAndPatternsOfATimedLog) {
  EngineTest::WriteBytes(log_,
                         "2024-03-01 10:00:00.100 INFO start 1\n"
                         "2024-03-01 10:00:00.200 ERROR failed 22\n"
                         "2024-03-01 10:00:05.000 WARN failed 333\n");
  Run({UntilIdle(), Do([](int) {
         // The span runs from the first to the last timestamp: 5.000 - 0.100 = 4.90 s.
         EXPECT_EQ(Ui::GetGadgetText(C().timeRange),
                   u"Time Range: 2024-03-01 10:00:00.100 -> 2024-03-01 10:00:05.000 (4.90 s)");
         ASSERT_EQ(Ui::VirtualListRowCount(C().gaps), 1);
         EXPECT_EQ(Cell(C().gaps, 0, 0), u"1");
         EXPECT_EQ(Cell(C().gaps, 0, 1), u"4.80");
         EXPECT_EQ(Cell(C().gaps, 0, 2), u"Line 2 -> 3");
         EXPECT_EQ(Cell(C().gaps, 0, 3), u"2024-03-01 10:00:00.200");
         ASSERT_EQ(Ui::VirtualListRowCount(C().spikes), 1);
         EXPECT_EQ(Cell(C().spikes, 0, 1), u"2");
         EXPECT_EQ(Cell(C().spikes, 0, 2), u"1");
         // "failed 22" and "failed 333" become one pattern once their numbers are replaced,
         // although their levels differ. "start 1" occurs once and is not listed.
         ASSERT_EQ(Ui::VirtualListRowCount(C().templates), 1);
         EXPECT_EQ(Cell(C().templates, 0, 1), u"2");
         EXPECT_EQ(Cell(C().templates, 0, 2), u"failed <N>");
         EXPECT_EQ(Cell(C().severity, 1, 2), u"33.33%");
         // One line of three: 33.33% of 25 marks is 8.33, drawn as 8.
         EXPECT_EQ(Cell(C().severity, 1, 3), u"[========]");
         Press(C().close);
       })});
}

TEST_F(LogAnalysis, ExportsWriteTheRenderingsAndSayWhenTheyCannot) {
  const std::string blocked = dir_ + "/no-such-folder/out.md";
  const std::string kept = dir_ + "/kept.txt";
  EngineTest::WriteBytes(kept, "old");
  Run({UntilIdle(), Do([&](int) {
         // The upper-case extension is recognised, so the name is used unchanged and nothing is
         // appended.
         saveAs = Utf8ToUtf16(dir_ + "/a.HTM");
         Press(C().exportHtml);
       }),
       Do([&](int) {
         saveAs = Utf8ToUtf16(dir_ + "/report");
         Press(C().exportHtml);
       }),
       Do([&](int) {
         // The same bare name as in the HTML step; the extension added for each kind keeps the two
         // files apart.
         saveAs = Utf8ToUtf16(dir_ + "/report");
         Press(C().exportMarkdown);
       }),
       Do([&](int) {
         saveAs = Utf8ToUtf16(dir_ + "/raw.txt");
         Press(C().exportText);
       }),
       Do([&](int) {
         saveAs = Utf8ToUtf16(blocked);
         Press(C().exportMarkdown);
       }),
       Do([&](int) {
         saveAs = Utf8ToUtf16(kept);  // the write fails: the file there stays as it was
         Platform_Files::SetFileFaultForTest(Platform_Files::kCallWrite, 1, ENOSPC);
         Press(C().exportText);
       }),
       Do([&](int) {
         // The fault is lifted here so that it cannot touch later steps; TearDown lifts it as well
         // in case this step is never reached.
         Platform_Files::ClearFileFaultForTest();
         saveAs.clear();  // canceled
         Press(C().exportText);
       }),
       Do([](int) { Press(C().close); })});
  // The same request is run again without the dialog, and the files must equal its renderings byte
  // for byte. This holds only while the renderings contain nothing that changes between runs, such
  // as the elapsed time.
  LogReportResult expected;
  const LogReportRequest request = LogAnalysisRequest(log_);
  ASSERT_EQ(RunLogReport(&request, nullptr, nullptr, &expected, nullptr), 1);
  const std::string html = EngineTest::ReadBytes(dir_ + "/a.HTM");
  EXPECT_EQ(html, Utf16ToUtf8(expected.html));
  // The file must not start with the UTF-8 byte order mark.
  EXPECT_NE(html.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_EQ(EngineTest::ReadBytes(dir_ + "/report.html"), html);
  EXPECT_EQ(EngineTest::ReadBytes(dir_ + "/report.md"), Utf16ToUtf8(expected.markdown));
  EXPECT_EQ(EngineTest::ReadBytes(dir_ + "/raw.txt"), Utf16ToUtf8(expected.text));
  EXPECT_FALSE(std::filesystem::exists(blocked));
  EXPECT_EQ(EngineTest::ReadBytes(kept), "old");
  EXPECT_TRUE(Said(u"Quorvex|Report successfully exported to " + Utf8ToUtf16(dir_ + "/a.HTM")));
  EXPECT_TRUE(Said(u"Quorvex|Report successfully exported to " + Utf8ToUtf16(dir_ + "/report.md")));
  EXPECT_TRUE(Said(u"Quorvex|Report successfully saved to " + Utf8ToUtf16(dir_ + "/raw.txt")));
  EXPECT_TRUE(Said(u"Quorvex|Could not write " + Utf8ToUtf16(blocked) + u": "));
  EXPECT_TRUE(Said(u"Quorvex|Could not write " + Utf8ToUtf16(kept) + u": " + Utf8ToUtf16(std::strerror(ENOSPC)) + u"."));
  EXPECT_TRUE(Said(u"Export Log Report as HTML|"));
}

TEST_F(LogAnalysis, CancelCloseAndAnotherRun) {
  // One thread reading a line or two at a time: each run must outlast the steps that cancel it,
  // however fast the scan of a log whose lines repeat one shape.
  G_LogReportTuning.threads = 1;
  G_LogReportTuning.windowBytes = 128;
  // About 20 MB of text, read in windows of 128 bytes.
  EngineTest::WriteBytes(log_, TimedLog(400000));
  Run({Do([](int) {
         ASSERT_TRUE(LogAnalysisRunning());
         EXPECT_TRUE(Ui::IsGadgetVisible(C().cancel));
         EXPECT_FALSE(Ui::IsGadgetEnabled(C().analyze));
         EXPECT_FALSE(Ui::IsGadgetEnabled(C().path));
         Press(C().cancel);
       }),
       Do([](int) {
         // The worker may already have stopped by the time this step runs, so the canceling state
         // is checked only while it is still running.
         if (LogAnalysisRunning()) {
           EXPECT_EQ(Ui::GetGadgetText(C().status), u"Canceling analysis...");
           EXPECT_FALSE(Ui::IsGadgetEnabled(C().cancel));
         }
       }),
       UntilIdle(), Do([](int) {
         EXPECT_EQ(Ui::GetGadgetText(C().status), u"Analysis canceled by user.");
         // A canceled run shows no partial figures: the total stays a dash and the exports stay
         // disabled, but a new analysis can be started.
         EXPECT_EQ(Ui::GetGadgetText(C().totalLines), u"Total Lines: -");
         EXPECT_FALSE(Ui::IsGadgetEnabled(C().exportText));
         EXPECT_TRUE(Ui::IsGadgetEnabled(C().analyze));
         Press(C().analyze);
       }),
       Do([](int) {
         EXPECT_TRUE(LogAnalysisRunning());
         Press(C().close);  // cancels; the dialog joins its worker before it returns
       })});
  // Nothing of the run reaches a later window.
  for (const Ui::UiEvent& e : TakeAll()) EXPECT_LT(e.kind, Event_LogReportProgress);
}

TEST_F(LogAnalysis, CloseWhenDoneClosesAfterASuccessOnly) {
  // With no steps to press Close, the call can return only because the dialog closes itself after
  // the successful run.
  Run({}, true);  // closes by itself
  // A file the engine cannot map: the error stays on screen.
  const std::string unmappable = "/sys/kernel/mm/transparent_hugepage/enabled";
  if (!std::filesystem::exists(unmappable)) GTEST_SKIP() << "no sysfs";
  session_.path = unmappable;
  // Close-when-done is set here too, yet the window stays open after the error, so the script has
  // to close it.
  Run({UntilIdle(), Do([](int) {
         EXPECT_EQ(Ui::GetGadgetText(C().status).rfind(u"Analysis error: ", 0), 0u)
             << Utf16ToUtf8(Ui::GetGadgetText(C().status));
         Press(C().close);
       })},
      true);
}

// The worker alone, on an event window: progress events, then exactly one end event.
class LogReportWorker : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = EngineTest::TestFolder();
    window_ = Ui::OpenEventWindow(Ui::Any);
  }
  void TearDown() override {
    G_LogReportTuning = LogReportTuning{};
    Ui::CloseWindow(window_);
  }
  // Takes what is queued without waiting, so the worker must have finished before the call. The
  // queue is emptied, and the next call sees only newer events. Kinds come back in the order they
  // were taken.
  std::vector<int> Events(const LogReportTask& task) {
    std::vector<int> kinds;
    while (Ui::WaitWindowEvent(0) != Ui::Ev_None) {
      if (Ui::EventWindow() != window_) continue;
      // The event carries the task's bare address, so the task has to outlive its events; the
      // test's shared pointer sees to that.
      EXPECT_EQ(Ui::EventData(), reinterpret_cast<intptr_t>(&task));
      kinds.push_back(Ui::CurrentEvent().kind);
    }
    return kinds;
  }
  std::string dir_;
  int window_ = -1;
};

TEST_F(LogReportWorker, PostsProgressThenOneEndEvent) {
  G_LogReportTuning.chunkBytes = 4096;
  const std::string path = dir_ + "/w.log";
  EngineTest::WriteBytes(path, TimedLog(3000));
  LogReportThread(nullptr);  // nothing

  auto task = std::make_shared<LogReportTask>();
  task->window = window_;
  task->request = LogAnalysisRequest(path);
  // Called directly on the test's thread, so every event is queued by the time it returns.
  LogReportThread(task);
  std::vector<int> kinds = Events(*task);
  // At least two progress events and the end event.
  ASSERT_GE(kinds.size(), 3u);
  EXPECT_EQ(kinds.back(), Event_LogReportDone);
  kinds.pop_back();
  for (int kind : kinds) EXPECT_EQ(kind, Event_LogReportProgress);
  EXPECT_EQ(task->progressPercent.load(), 100);
  EXPECT_EQ(task->progressLines.load(), 3000);
  
  EXPECT_EQ(task->result.success, 1);

  // Set before the start, so the outcome does not depend on timing. Starting a task leaves the
  // flag as it is, which is why it is put back to 0 before the task is used again below.
  task->cancel.store(1);
  ASSERT_TRUE(StartLogReportTask(task));
  task->worker.Join();
  kinds = Events(*task);
  ASSERT_FALSE(kinds.empty());
  EXPECT_EQ(kinds.back(), Event_LogReportCanceled);
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), Event_LogReportCanceled), 1);
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), Event_LogReportDone), 0);

  // A failed run is a done event too; its error is in the result.
  task->cancel.store(0);
  task->request = LogAnalysisRequest(dir_ + "/missing.log");
  ASSERT_TRUE(StartLogReportTask(task));
  task->worker.Join();
  // A missing file fails before any progress is posted, so the end event stands alone.
  EXPECT_EQ(Events(*task), std::vector<int>{Event_LogReportDone});
  EXPECT_EQ(task->result.errorMessage, Utf8ToUtf16("Input file not found: " + dir_ + "/missing.log"));
}

TEST(LogAnalysisView, ExportNamesAndProgressTexts) {
  // The extension is compared without regard to case, and .htm passes for HTML. Another extension
  // is kept and the right one added, so x.md becomes x.md.html. The dot in the folder name t.d
  // does not count as an extension.
  struct Case {
    const char16_t* chosen;
    int kind;
    const char16_t* path;
  } cases[] = {
      {u"/t/report", kExportHtml, u"/t/report.html"},   {u"/t/x.htm", kExportHtml, u"/t/x.htm"},
      {u"/t/x.HTML", kExportHtml, u"/t/x.HTML"},        {u"/t/x.md", kExportHtml, u"/t/x.md.html"},
      {u"/t/notes", kExportMarkdown, u"/t/notes.md"},   {u"/t.d/raw", kExportText, u"/t.d/raw.txt"},
      {u"/t/raw.TXT", kExportText, u"/t/raw.TXT"},
  };
  for (const Case& c : cases) EXPECT_EQ(LogAnalysisExportPath(c.chosen, c.kind), c.path) << Utf16ToUtf8(c.chosen);
  // A megabyte is 1048576 bytes here, so three of them and a half more read as 3.5 MB.
  EXPECT_EQ(LogAnalysisProgressText(1234, 3 * 1048576 + 524288), u"Processing 1234 lines (3.5 MB)...");
  LogReportResult r;
  // 1234 ms is 1.234 s, shown with two decimals as 1.23.
  r.elapsedMs = 1234;
  r.totalLines = 5;
  EXPECT_EQ(LogAnalysisCompletedText(r), u"Analysis completed in 1.23 seconds (5 lines).");
}

}  // namespace
