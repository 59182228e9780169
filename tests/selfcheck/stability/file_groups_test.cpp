// The save, encoding and Find in Files groups of the stability suite, run by the suite's own
// runner before any main window: they pass on this build, and planted faults give their sentences.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/program_slots.h"
#include "core/document/session/editor_session.h"
#include "core/document/recent_files.h"
#include "core/document/background/worker_events.h"
#include "core/document/background/worker_results.h"
#include "core/work/background_op.h"
#include "core/work/worker_registry.h"
#include "search/editor/files/find_in_files.h"
#include "search/editor/results/search_panel.h"
#include "search/editor/results/search_results.h"
#include "search/editor/results/search_slots.h"
#include "selfcheck/stability/files/find_cancel_checks.h"
#include "selfcheck/stability/files/find_in_files_checks.h"
#include "selfcheck/stability/files/save_encoding_checks.h"
#include "selfcheck/stability/runner/stability_debug_log.h"
#include "selfcheck/stability/runner/stability_suite.h"
#include "shell/commands/command_dispatcher.h"
#include "shell/startup/session_registry.h"
#include "tests/support/test_env.h"

namespace {

// Runs the file groups of the stability suite through RunStabilitySuiteWith, once as they stand
// and then with one planted fault per test, and looks for the sentence each fault must cause.
// Faults go in through program-wide slots: the done-event handler, the event queue, the panel hook
// and the worker hold. The fixture saves the first three and restores them after stopping the
// workers. Has matches a line together with its CR LF, so text that merely begins a longer line
// does not count.
bool Has(const std::string& text, const std::string& line) { return text.find(line + "\r\n") != std::string::npos; }

// What the planted faults change, put back after each test.
struct Faults {
  // Atomic because the test thread sets it while a search worker polls it.
  static inline std::atomic<int> release{0};
  // The queue's real function; it must be stored before TakeAndApplyStale is installed, which
  // calls it without a null test.
  static inline bool (*takePending)(WorkerEvent&) = nullptr;
  // A save rule that also adds the extension for the all-files entry.
  static std::u16string AddsTxtAtOne(const std::u16string& path, const std::u16string& list, int index) {
    // Index 1 turns "a" into "a.txt"; the other indexes keep the program's own rule.
    return index == 1 ? path + u".txt" : AppendSelectedFilterExtension(path, list, index);
  }
  static void SaveDialogWithFault(StabilitySuiteRun& run) { RunSaveDialogExtensionChecksWith(run, AddsTxtAtOne); }
  // A dispatch that applies a hand-made done event (generation 0) before the handler drops it.
  static bool TakeAndApplyStale(WorkerEvent& e) {
    // With nothing pending there is no event to look at, so e is not touched.
    if (!takePending(e)) return false;
    if (e.id == Event_WorkerDone) {
      auto* r = reinterpret_cast<WorkerResult*>(e.data);
      // Only results stamped with generation 0 are applied here; other results pass through
      // unchanged.
      if (r && r->kind == kResultFindInFiles && r->stamp.generation == 0)
        for (const FoundMatch& m : static_cast<FindInFilesResult*>(r)->matches)
          AddSearchResult(m.path, m.encoding, m.offset, m.length, m.line, m.column, m.lineText, 0, m.path, u"");
    }
    // The event is still handed on, so the regular handler sees it after its matches have already
    // been added.
    return true;
  }
};

// Find in Files' done event as search handles it (saved by the fixture), for the tests that wrap it.
WorkerEventHandler g_findDone = nullptr;

class FileGroups : public ::testing::Test {
 protected:
  // The slots are filled before they are copied, so TearDown restores the program's wiring and not
  // empty slots.
  void SetUp() override {
    FillProgramSlots();
    G_StabilitySuiteParentFolder = QuorvexTest::TestDir();
    ClearBackgroundOpState();
    hooks_ = G_WorkerEventHooks;
    slots_ = G_SearchShellSlots;
    queue_ = G_WorkerEventQueue;
    g_findDone = RegisteredWorkerEventHandler(Event_WorkerDone);
    ASSERT_NE(g_findDone, nullptr);
    Faults::release.store(0);
  }
  void TearDown() override {
    // Comes first, because a worker waiting in the hold loops until this is set and could not end
    // while the workers are shut down. Once they have stopped, their leftover events are dropped,
    // and only then are the hold and the hooks changed.
    Faults::release.store(1);
    ShutdownWorkers();
    DiscardHeadlessWorkerEvents();
    G_FindFilesWorkerHold = nullptr;
    G_WorkerEventHooks = hooks_;
    G_SearchShellSlots = slots_;
    G_WorkerEventQueue = queue_;
    RegisterWorkerEventHandler(Event_WorkerDone, g_findDone);
    while (!G_SessionList.empty()) DestroyEditorSession(G_SessionList.front());
    G_MainTab.activeSession = nullptr;
    G_ActiveTab = nullptr;
    G_StabilitySuiteParentFolder.clear();
    G_SearchResults.clear();
    ClearBackgroundOpState();
  }
  // The toolbar argument fills the suite's separate toolbar entry. By default the save dialog
  // checks stand there; a null function makes the suite report that entry as not built.
  std::string Run(const std::vector<StabilityGroupEntry>& groups, int* passed = nullptr,
                  StabilityGroupFunction toolbar = RunSaveDialogExtensionChecks) {
    std::string details;
    const int ok = RunStabilitySuiteWith(groups, {"Toolbar theme and icon", toolbar, {}}, 0, &details);
    if (passed) *passed = ok;
    // Each run is also checked for leftovers: no folder with the suite's prefix may remain under
    // the parent folder.
    for (const std::string& name : QuorvexTest::FolderEntries(G_StabilitySuiteParentFolder))
      EXPECT_NE(name.rfind("quorvex_stability_suite_", 0), 0u) << "left behind: " << name;
    return details;
  }
  WorkerEventHooks hooks_;
  SearchShellSlots slots_;
  WorkerEventQueueSlots queue_;
};

const std::vector<StabilityGroupEntry> kFileGroups = {
    {"Save requester extension", RunSaveDialogExtensionChecks, {}},
    {"Encoding", RunEncodingChecks, {}},
    {"Find in files", RunFindInFilesChecks, {}},
    {"Find in files cancellation", RunFindCancelChecks, {}},
};

// The pending preview the capped search leaves (the replace started from it consumes it).
struct Observed {
  static inline ReplacePreviewState preview;
  static int Done(const WorkerEvent& event) {
    // The real handler goes first because it fills in the preview; the copy is kept only for the
    // capped search, told by its search text.
    const int taken = g_findDone(event);
    if (G_ReplacePreview.searchText == u"cap_needle_") preview = G_ReplacePreview;
    return taken;
  }
};

TEST_F(FileGroups, PassOnThisBuildWithTwoCancelSamplesAtLeast) {
  // The copy is static and would otherwise keep values from an earlier run in the same process.
  Observed::preview = ReplacePreviewState{};
  RegisterWorkerEventHandler(Event_WorkerDone, Observed::Done);
  int passed = 0;
  const std::string details = Run(kFileGroups, &passed);
  EXPECT_EQ(passed, 1) << details;
  EXPECT_EQ(details.rfind("encoding_io_status=PASS\r\nfind_replace_status=PASS\r\n", 0), 0u) << details;
  // The capped search: 10,000 stored of 10,256, truncated.
  EXPECT_EQ(Observed::preview.pending, 1);
  EXPECT_EQ(Observed::preview.stored, 10000);
  // A lower bound, while the stored count is exact: with 10,256 or more matches, 10,000 are kept
  // and the rest are only counted.
  EXPECT_GE(Observed::preview.total, 10256);
  EXPECT_EQ(Observed::preview.truncated, 1);
  EXPECT_EQ(Observed::preview.mask, u"*.txt");
  EXPECT_EQ(Observed::preview.recursive, 0);
  const size_t at = details.find("Telemetry: cancel_samples=");
  ASSERT_NE(at, std::string::npos);
  // The label is 26 characters long, so the number starts right behind it; stoi stops at the first
  // character that is not a digit.
  EXPECT_GE(std::stoi(details.substr(at + 26)), 2) << details;
  EXPECT_TRUE(G_FindFilesWorkerHold == nullptr);
}

TEST_F(FileGroups, ASaveRuleThatExtendsTheAllFilesEntryFails) {
  const std::string details = Run({{"Save", Faults::SaveDialogWithFault, {}}});
  EXPECT_EQ(details.rfind("Save requester extension All files mismatch.\r\n", 0), 0u) << details;
  EXPECT_TRUE(Has(details, "encoding_io_status=FAIL"));
}

TEST_F(FileGroups, AStartThatBlocksIsReported) {
  static int calls;
  calls = 0;
  G_SearchShellSlots.setResultsPanelVisible = [](EditorSession*, int) {
    // Only the first call sleeps, so one start is held up for 300 ms and later calls return at
    // once.
    if (calls++ == 0) std::this_thread::sleep_for(std::chrono::milliseconds(300));
  };
  const std::string details = Run({kFileGroups[2]});
  EXPECT_NE(details.find("Find in files start blocked UI for "), std::string::npos) << details;
  EXPECT_TRUE(Has(details, "find_replace_status=FAIL"));
}

TEST_F(FileGroups, APreviewWithoutItsTruncatedFlagIsReported) {
  // The flag is cleared after the real handler has set up the preview; done earlier, the handler
  // could set it again.
  RegisterWorkerEventHandler(Event_WorkerDone, [](const WorkerEvent& event) {
    const int taken = g_findDone(event);
    G_ReplacePreview.truncated = 0;
    return taken;
  });
  const std::string details = Run({kFileGroups[2]});
  EXPECT_TRUE(Has(details, "Find in files cap expected truncated preview flag.")) << details;
}

TEST_F(FileGroups, ALeakingMaskIsReported) {
  RegisterWorkerEventHandler(Event_WorkerDone, [](const WorkerEvent& event) {
    // A walk that lets a node_modules file and a .log file through.
    auto* result = reinterpret_cast<WorkerResult*>(event.data);
    if (result && result->kind == kResultFindInFiles) {
      auto& r = static_cast<FindInFilesResult&>(*result);
      FoundMatch leak;
      leak.path = u"/x/findfiles_masks/node_modules/blocked.txt";
      FoundMatch log;
      log.path = u"/x/findfiles_masks/root.LOG";
      // Only searches whose first match begins with mask_hit get the two extra files, so the
      // group's other searches keep their counts. The exclude search shows the sum: 3 real matches
      // plus 2 leaked ones give the 5 in the expected sentence.
      if (!r.matches.empty() && r.matches[0].lineText.find(u"mask_hit") == 0) {
        r.matches.push_back(leak);
        r.matches.push_back(log);
      }
    }
    // The handler runs last, so it receives the result with the extra matches already in it.
    return g_findDone(event);
  });
  const std::string details = Run({kFileGroups[2]});
  EXPECT_TRUE(Has(details, "Find in files include-mask expected 2 matches.")) << details;
  EXPECT_TRUE(Has(details, "Find in files exclude-mask expected 3 matches, got 5."));
  EXPECT_TRUE(Has(details, "Find in files exclude-mask leaked node_modules result."));
  EXPECT_TRUE(Has(details, "Find in files exclude-mask leaked .log result."));
}

TEST_F(FileGroups, AStaleDoneEventThatIsAppliedIsReported) {
  Faults::takePending = G_WorkerEventQueue.takePending;
  ASSERT_NE(Faults::takePending, nullptr);
  G_WorkerEventQueue.takePending = Faults::TakeAndApplyStale;
  // Both search groups run under this fault, and the sentence may come from either.
  const std::string details = Run({kFileGroups[2], kFileGroups[3]});
  EXPECT_TRUE(Has(details, "Find in files stale-worker result was applied.")) << details;
}

TEST_F(FileGroups, AWorkerThatIgnoresCancelEndsTheRunAtTheRestoreStep) {
  // Held after its scan of the big file until the test lets it go: the cancel cannot land.
  G_FindFilesWorkerHold = [](const std::string& path) {
    // Compares the last 12 characters, the length of "scan_big.txt". The size test comes first
    // because a shorter path would make the unsigned start position wrap round. Other files pass
    // without waiting.
    if (path.size() < 12 || path.compare(path.size() - 12, 12, "scan_big.txt") != 0) return;
    while (!Faults::release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  const std::string details =
      Run({kFileGroups[2], kFileGroups[3], {"After", Faults::SaveDialogWithFault, {}}}, nullptr, nullptr);
  Faults::release.store(1);
  EXPECT_TRUE(Has(details, "Find in files scan-cancel did not finish in guard.")) << details;
  EXPECT_EQ(details.find("All files mismatch"), std::string::npos);  // the later group did not run
  EXPECT_TRUE(Has(details, "Toolbar theme and icon checks: not built."));
  EXPECT_TRUE(Has(details, "dpi_layout_status=SKIP_SCALE_1X"));
  // Even a run cut short still writes its closing status and telemetry lines.
  EXPECT_NE(details.find("Telemetry: cancel_samples="), std::string::npos);
}

}  // namespace
