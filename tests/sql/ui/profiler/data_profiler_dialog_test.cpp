// The Interactive Data Profiler (offscreen): the worker's events, a run from opening to the
// filled table, the filter, the tab cache and what retires it, cancel, close during a run, and
// the exports.
#include "sql/ui/profiler/data_profiler_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "core/document/session/editor_session.h"
#include "sql/profile/session_profile_cache.h"
#include "core/text/text_utf.h"
#include "sql/engine/duckdb_api.h"
#include "sql/ui/profiler/data_profiler_view.h"
#include "sql/ui/profiler/data_profiler_worker.h"
#include "platform/ui/input/ui_clipboard.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/ui_requesters.h"
#include "tests/dbbuilder/ui/dialogs/dialog_script.h"
#include "tests/sql/engine_test_support.h"
#include "tests/platform/ui/ui_fixture.h"

namespace {

using namespace DialogTest;

const DataProfilerControls& C() { return DataProfilerGadgets(); }
void Press(int gadget) { Ui::SimulateMouse(gadget, Ui::Mouse_Click, 5, 5); }
std::u16string Cell(int64_t row, int column) { return Ui::VirtualListCellText(C().table, row, column); }
// The step's result turns true once no profile runs, so the steps placed after it in a script read
// the finished state of the window.
Step UntilIdle() {
  return [](int) { return !DataProfilerRunning(); };
}

// Each test gets its own CSV file and a fresh session that points at it; the profile cache hangs
// on that session, so several Run calls in one test can share it.
class Profiler : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // The unload comes first so that a library loaded by an earlier test does not stay in use in
    // place of the built one.
    UnloadDuckDbLibrary();
    EngineTest::UseBuiltLibrary();
    dir_ = EngineTest::TestFolder();
    csv_ = dir_ + "/mixed.csv";
    // Two of the five code values, N/A and -, are not numbers, which gives the one type conflict.
    // name_int holds plain text, but its name contains "int", so a type filter can also hit it by
    // name.
    EngineTest::WriteBytes(csv_, "id,code,name_int\n1,100,a\n2,200,b\n3,N/A,a\n4,400,c\n5,-,a\n");
    // The hook stands in for the user: it answers OK to each requester and records it as
    // "title|text". It reads saveAs when the requester opens, so a test can change the path
    // between two steps.
    Ui::SetRequesterHook([this](const Ui::RequesterCall& call) {
      asked.push_back(call.title + u"|" + call.text);
      Ui::RequesterAnswer a;
      a.answer = Ui::Answer_Ok;
      if (call.kind == Ui::Request_SaveFile) a.texts = {saveAs};
      return a;
    });
    ResetEditorSession(&session_);
    session_.path = csv_;
  }
  void TearDown() override {
    // The hook captures this fixture, so it has to go before the fixture does.
    Ui::SetRequesterHook({});
    UiTest::TearDown();
  }
  // The script must exist before the dialog opens, because the dialog call returns only when the
  // window closes. The last step therefore has to press Close; a script that forgets it is
  // reported through Overrun.
  void Run(std::vector<Step> steps) {
    DialogScript script(std::move(steps));
    DataProfilerDialog(&session_);
    EXPECT_TRUE(script.AllRun());
    EXPECT_EQ(script.Overrun(), 0) << "the dialog was still open";
  }

  std::string dir_, csv_;
  EditorSession session_;
  std::u16string saveAs;
  std::vector<std::u16string> asked;
};

TEST_F(Profiler, ProfilesTheTabAtOnceFiltersAndCaches) {
  // No step presses Profile: opening the dialog on a session with a path starts the run by itself.
  Run({Do([](int w) {
         EXPECT_EQ(Ui::GetWindowTitle(w), u"Interactive Data Profiler (Column Quality & Statistics)");
         EXPECT_TRUE(DataProfilerRunning());
         EXPECT_TRUE(Ui::IsGadgetVisible(C().progress));
         EXPECT_TRUE(Ui::IsGadgetEnabled(C().cancel));
         EXPECT_FALSE(Ui::IsGadgetEnabled(C().profile));
       }),
       UntilIdle(), Do([](int) {
         EXPECT_EQ(Ui::VirtualListRowCount(C().table), 3);
         EXPECT_EQ(Cell(1, 1), u"code");
         EXPECT_EQ(Cell(1, 10), u"2 (40.0%)");
         EXPECT_EQ(Cell(0, 0), u"1");
         EXPECT_EQ(Ui::GetGadgetText(C().count), u"Showing 3 / 3 columns (1 with type conflicts)");
         // rfind with position 0 is a prefix test; the elapsed time that follows differs from run
         // to run.
         EXPECT_EQ(Ui::GetGadgetText(C().status).rfind(u"Profile complete: 5 rows, 3 columns in ", 0), 0u);
         EXPECT_TRUE(Ui::IsGadgetEnabled(C().exportMarkdown));
         // The filter is set in one step and its effect read in the next, so that the window can
         // handle the change in between.
         Ui::SetGadgetText(C().filter, u"conflict");
       }),
       Do([](int) {
         ASSERT_EQ(Ui::VirtualListRowCount(C().table), 1);
         EXPECT_EQ(Cell(0, 0), u"2");  // the file position, not the row
         // The spaces around the word and its capitals must not matter, since name_int contains
         // neither.
         Ui::SetGadgetText(C().filter, u" INT ");
       }),
       Do([](int) {
         EXPECT_EQ(Ui::VirtualListRowCount(C().table), 2);  // id by its type, name_int by its name
         // With the filter on, row 1 is name_int, the third column of the file, so the click lands
         // where row and file position differ.
         Ui::SetGadgetState(C().table, 1);
         Ui::SimulateMouse(C().table, Ui::Mouse_Click, 5, 5);
       }),
       Do([](int) { Press(C().close); })});
  // The result is kept with the session, not the window, so it outlives the dialog.
  EXPECT_EQ(SessionProfileCacheOf(session_).valid, 1);

  // Unchanged: the cache shows at once and nothing runs.
  Run({Do([](int) {
         EXPECT_FALSE(DataProfilerRunning());
         EXPECT_EQ(Ui::GetGadgetText(C().status).rfind(u"[Cached Profile] 5 rows, 3 columns analyzed in ", 0), 0u);
         EXPECT_EQ(Ui::VirtualListRowCount(C().table), 3);
         Press(C().close);
       })});

  // One edit retires it; so does a rewrite of the file on disk.
  ++session_.serials.textRevision;
  DataProfileResult cached;
  EXPECT_FALSE(DataProfileCachedResult(&session_, cached));
  // Bringing the cached revision level with the session makes the entry valid again. That shows
  // the edit alone had retired it, and leaves the rewrite below a valid entry to retire.
  SessionProfileCacheOf(session_).revision = session_.serials.textRevision;
  EXPECT_TRUE(DataProfileCachedResult(&session_, cached));
  // The rewrite leaves textRevision alone but shrinks the file from 55 to 15 bytes, so the cache
  // has to notice the file itself.
  EngineTest::WriteBytes(csv_, "id\n1\n2\n3\n4\n5\n6\n");
  EXPECT_FALSE(DataProfileCachedResult(&session_, cached));
}

// The distinct count is an estimate: for columns whose every value differs it may come out above
// the row count, which a column cannot hold; it shows at most the values there are.
TEST_F(Profiler, TheDistinctEstimateNeverExceedsTheValuesOfTheColumn) {
  for (const int rows : {20, 111, 146}) {
    SCOPED_TRACE(rows);
    std::string text = "id,half\n";
    // Odd rows repeat their number in half and even rows leave it empty, so half holds exactly
    // rows / 2 values: 111 rows give 1, 3 .. 109, which is 55.
    for (int i = 0; i < rows; ++i) text += std::to_string(i) + "," + (i % 2 ? std::to_string(i) : "") + "\n";
    EngineTest::WriteBytes(csv_, text);
    // Without the new revision the second and third rounds could show the profile of the round
    // before.
    ++session_.serials.textRevision;  // no cached profile
    Run({UntilIdle(), Do([rows](int) {
           ASSERT_EQ(Ui::VirtualListRowCount(C().table), 2);
           EXPECT_LE(std::stoll(Utf16ToUtf8(Cell(0, 4))), rows) << "id";
           EXPECT_LE(std::stoll(Utf16ToUtf8(Cell(1, 4))), rows / 2) << "half, the other half empty";
           Press(C().close);
         })});
  }
}

TEST_F(Profiler, ExportsWriteWholeFilesAndSayWhenTheyCannot) {
  // The path has no extension; the report is read back from data_profile.md, so the export has to
  // add it.
  saveAs = Utf8ToUtf16(dir_ + "/data_profile");
  const std::string blocked = dir_ + "/no-such-folder/out.json";
  Run({UntilIdle(), Do([&](int) { Press(C().exportMarkdown); }), Do([&](int) {
         // The path changes one step after the Markdown press; changed in the same step, the first
         // export could be handed the blocked path too.
         saveAs = Utf8ToUtf16(blocked);
         Press(C().exportJson);
       }),
       Do([](int) { Press(C().copyMarkdown); }), Do([](int) { Press(C().close); })});
  const std::string md = EngineTest::ReadBytes(dir_ + "/data_profile.md");
  EXPECT_EQ(md.rfind("# Quorvex Data Profile Report\r\n", 0), 0u);
  EXPECT_FALSE(std::filesystem::exists(blocked));
  // Looks for a recorded requester by its beginning, because a failure message ends with a reason
  // that depends on the system.
  auto said = [&](const std::u16string& start) {
    for (const std::u16string& a : asked)
      if (a.rfind(start, 0) == 0) return true;
    return false;
  };
  EXPECT_TRUE(said(u"Export Complete|Data profile exported to Markdown successfully:\n" + Utf8ToUtf16(dir_ + "/data_profile.md")));
  EXPECT_TRUE(said(u"Export Failed|Could not write " + Utf8ToUtf16(blocked) + u": "));
  EXPECT_TRUE(said(u"Clipboard Copied|Markdown profile copied to clipboard."));
}

TEST_F(Profiler, CancelAndCloseDuringARun) {
  std::string big = "a,b,c\n";
  // The table is this large so that the run is still going when the first step presses Cancel, and
  // again when Close is pressed.
  for (int i = 0; i < 1500000; ++i) big += std::to_string(i) + ",t" + std::to_string(i % 97) + ",2.5\n";
  EngineTest::WriteBytes(csv_, big);
  Run({Do([](int) { Press(C().cancel); }), UntilIdle(), Do([](int) {
         EXPECT_EQ(Ui::GetGadgetText(C().status), u"Profiling canceled by user.");
         EXPECT_EQ(Ui::VirtualListRowCount(C().table), 0);
         EXPECT_TRUE(Ui::IsGadgetEnabled(C().profile));
         Press(C().profile);
       }),
       Do([](int) {
         EXPECT_TRUE(DataProfilerRunning());
         Press(C().close);  // closes at once; the worker frees the job
       })});
  // Neither the canceled run nor the abandoned one may leave a partial profile in the cache.
  EXPECT_EQ(SessionProfileCacheOf(session_).valid, 0);
  // Nothing of the abandoned run reaches the next window.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // The pause gives the abandoned worker time to post; then no waiting event may have a kind from
  // Event_ProfilerProgress up.
  for (const Ui::UiEvent& e : TakeAll()) EXPECT_LT(e.kind, Event_ProfilerProgress);
}

TEST_F(Profiler, AnInvalidPathWarnsAndAFailedRunShowsTheError) {
  // With no path there is nothing to profile on opening, so the dialog waits with its hint.
  session_.path.clear();
  Run({Do([&](int) {
         EXPECT_FALSE(DataProfilerRunning());
         EXPECT_EQ(Ui::GetGadgetText(C().status),
                   u"Select a dataset and click 'Profile Data' to analyze column quality.");
         // A folder exists on disk but is not a dataset file: it is refused with a message and no
         // run starts.
         Ui::SetGadgetText(C().path, Utf8ToUtf16(dir_));
         Press(C().profile);
       }),
       Do([&](int) {
         EXPECT_FALSE(DataProfilerRunning());
         const std::string bad = dir_ + "/bad.parquet";
         // This file exists, so it passes the path check and the failure comes from the run
         // itself.
         EngineTest::WriteBytes(bad, "not parquet");
         Ui::SetGadgetText(C().path, Utf8ToUtf16(bad));
         Press(C().profile);
       }),
       UntilIdle(), Do([](int) {
         EXPECT_EQ(Ui::GetGadgetText(C().status).rfind(u"Analysis failed: ", 0), 0u);
         Press(C().close);
       })});
  ASSERT_GE(asked.size(), 2u);
  EXPECT_EQ(asked[0], u"Input Error|Please select a valid dataset file.");
  EXPECT_EQ(asked[1].rfind(u"Data Profiler Error|", 0), 0u);
}

// The worker alone, on an event window: its last event says how the run ended.
class ProfilerWorker : public testing::Test {
 protected:
  void SetUp() override {
    UnloadDuckDbLibrary();
    EngineTest::UseBuiltLibrary();
    dir_ = EngineTest::TestFolder();
    window_ = Ui::OpenEventWindow(Ui::Any);
  }
  void TearDown() override { Ui::CloseWindow(window_); }
  // Collects the kinds of the job's events up to the first one that is not progress, which is the
  // end of the run. Events of other windows are skipped, and five seconds without an event end the
  // wait, so the list may be empty or lack an ending.
  std::vector<int> Events(DataProfileJob& job) {
    std::vector<int> kinds;
    while (Ui::WaitWindowEvent(5000) != Ui::Ev_None) {
      if (Ui::EventWindow() != window_) continue;
      EXPECT_EQ(Ui::EventData(), reinterpret_cast<intptr_t>(&job));
      kinds.push_back(Ui::CurrentEvent().kind);
      if (kinds.back() != Event_ProfilerProgress) break;
    }
    return kinds;
  }
  std::string dir_;
  int window_ = -1;
};

TEST_F(ProfilerWorker, CancelEndsWithCanceledOnlyAndFailureWithFinished) {
  const std::string path = dir_ + "/w.csv";
  EngineTest::WriteBytes(path, "a\n1\n");
  DataProfileJob job;
  job.window = window_;
  job.options = DataProfileDefaultOptions(path);
  job.cancel.store(1);
  // Called directly, not on a thread of its own: when it returns the run is over and its events
  // wait in the queue for Events to read.
  DataProfilerThread(&job);  // canceled before the scan
  std::vector<int> kinds = Events(job);
  ASSERT_FALSE(kinds.empty());
  EXPECT_EQ(kinds.back(), Event_ProfilerCanceled);
  EXPECT_EQ(job.result.canceled, 1);

  // The job is used again, and a cancel flag left set would end the next run as canceled too.
  job.cancel.store(0);
  job.options = DataProfileDefaultOptions(dir_ + "/missing.csv");
  DataProfilerThread(&job);
  kinds = Events(job);
  // A missing file is found before any progress is reported, so the finishing event stands alone.
  ASSERT_EQ(kinds.size(), 1u);
  EXPECT_EQ(kinds.back(), Event_ProfilerFinished);
  EXPECT_EQ(job.result.errorMessage, "Target file not found: " + dir_ + "/missing.csv");

  job.options = DataProfileDefaultOptions(path);
  DataProfilerThread(&job);
  kinds = Events(job);
  EXPECT_EQ(kinds.back(), Event_ProfilerFinished);
  int percent = 0;
  std::string text;
  DataProfileJobProgress(&job, percent, text);
  // The job keeps its last progress report, made at the column 1 of 1; the end is told by the
  // event, not by reaching 100.
  EXPECT_EQ(percent, 95);
  EXPECT_EQ(text, "Analyzing column 1/1 (a)...");
}

}  // namespace
