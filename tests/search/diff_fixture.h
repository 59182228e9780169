// A fixture for the background diff and the side-by-side view: one tab record with one session,
// the diff's hooks registered, the results panel recorded, files written into the test's folder,
// and a wait loop that pumps the worker events as the main loop does.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/document/document_hooks.h"
#include "core/document/session/editor_session.h"
#include "core/document/background/progress_records.h"
#include "core/document/background/progress_status.h"
#include "core/document/search_result_open.h"
#include "core/document/background/worker_events.h"
#include "core/work/background_op.h"
#include "core/work/worker_registry.h"
#include "search/diff/diff_hunks.h"
#include "search/diff/diff_registration.h"
#include "search/diff/diff_worker.h"
#include "search/diff/side_by_side_diff.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_env.h"

class DiffFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Reset();
    G_ActiveTab = &tab;
    session = CreateEditorSession(&tab);
    tab.activeSession = session;
    RegisterLineDiffHooks();
    G_DiffPanelSlots.clearResultsForNewOperation = [this] {
      entries.clear();
      ClearDiffHunks();
    };
    G_DiffPanelSlots.addResult = [this](const std::string&, int64_t position, int64_t length, int64_t line,
                                        const std::u16string& preview) {
      entries.push_back(preview);
      anchors.push_back({position, length, line});
      return int64_t(entries.size());
    };
    G_DiffPanelSlots.setPanelVisible = [this](int visible) { panelVisible = visible; };
    // The hunk rows sit below one file row.
    G_DiffPanelSlots.listRowOfEntry = [this](int64_t entry) { return entry < int64_t(entries.size()) ? entry + 1 : -1; };
    G_DiffPanelSlots.entryOfListRow = [](int64_t row) { return row - 1; };
    G_DiffPanelSlots.selectListRow = [this](int64_t row) { selectedRow = row; };
    G_DiffPanelSlots.selectedListRow = [this] { return selectedRow; };
    dir = QuorvexTest::TestDir();
  }
  void TearDown() override {
    ShutdownWorkers();
    DiscardHeadlessWorkerEvents();
    while (!G_SessionList.empty()) DestroyEditorSession(G_SessionList.front());
    Reset();
  }
  static void Reset() {
    G_DiffWorkerHold = nullptr;
    CloseSideBySideDiffView();
    ClearDiffHunks();
    ClearDiffState();
    G_DiffPanelSlots = DiffPanelSlots{};
    G_WorkerEventHooks = WorkerEventHooks{};
    G_WorkerEventQueue = WorkerEventQueueSlots{};
    G_ProgressStatusSlots = ProgressStatusSlots{};
    Document_Core::G_DocumentHooks = Document_Core::DocumentHooks{};
    Document_Core::G_SearchResultHooks = Document_Core::SearchResultHooks{};
    G_SessionHooks = SessionHooks{};
    G_StatusMessage.clear();
    G_ActiveTab = nullptr;
    G_RunningBackgroundKind.store(kOpNone);
    G_DiffMarkerGeneration = 0;
  }

  std::string File(const std::string& name, const std::string& text) {
    const std::string path = dir + "/" + name;
    QuorvexTest::WriteBytes(path, text);
    return path;
  }
  static std::string Lines(int n, int changedA = -1, int changedB = -1) {
    std::string t;
    for (int i = 0; i < n; ++i)
      t += (i == changedA || i == changedB ? "DIFF_" : "L") + std::to_string(i) + (i + 1 < n ? "\n" : "");
    return t;
  }
  // The stability suite's wait: at most 2000 rounds of events and a 1 ms sleep.
  bool WaitForDiff() {
    for (int guard = 0; guard < 2000 && IsBackgroundOpRunning(); ++guard) {
      DispatchPendingEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    DispatchPendingEvents();
    return !IsBackgroundOpRunning();
  }
  std::u16string Status() const { return G_StatusMessage; }
  // Opens the side-by-side view's documents on two texts and waits for the diff, as
  // StartSideBySideDiffView does.
  void ShowSideBySide(const std::string& a, const std::string& b) {
    const std::string pa = File("split_a.txt", a), pb = File("split_b.txt", b);
    ASSERT_EQ(OpenSideBySideDocuments(pa, pb), 1);
    ASSERT_EQ(BeginAsyncLargeDiff(pa, pb), 1);
    ASSERT_TRUE(WaitForDiff());
    ASSERT_EQ(EnsureSideBySideDiffMap(1), 1);
  }

  struct Anchor {
    int64_t position, length, line;
  };
  TabContext tab;
  EditorSession* session = nullptr;
  std::string dir;
  std::vector<std::u16string> entries;
  std::vector<Anchor> anchors;
  int panelVisible = -1;
  int64_t selectedRow = -1;
};
