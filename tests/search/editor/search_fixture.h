// Tabs over given texts for the search tests, an active tab record, and every program-wide value
// the search tools touch put back afterwards. The step clock is a counter the tests advance.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/document/session/editor_session.h"
#include "core/document/find_hooks.h"
#include "core/document/background/progress_records.h"
#include "core/document/background/progress_status.h"
#include "core/document/search_result_open.h"
#include "core/document/background/worker_events.h"
#include "core/work/background_op.h"
#include "search/editor/results/find_all.h"
#include "search/editor/filter/line_filter.h"
#include "search/editor/results/search_panel.h"
#include "search/editor/results/search_registration.h"
#include "search/editor/results/search_results.h"
#include "search/editor/results/search_slots.h"
#include "view/find/find_scope.h"
#include "view/wiring/view_slots.h"
#include "search/state/find_texts_state.h"

namespace SearchTest {

// Gives each search test a known starting state and puts the shared state back afterwards, by
// running the same Reset at both ends. In between, the program's globals point into the fixture:
// the active tab is tab_, and the shell slots write to panelVisible_ and boxes_. A test makes
// sessions with Tab, picks one with Activate, sets the search with Find and drives background work
// with Pump. Time for the step clock moves only when a test changes this counter.
inline int64_t g_stepClock = 0;
inline int64_t StepClock() { return g_stepClock; }

class SearchFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must come first: Reset empties the hook tables that the lines below fill, and clears
    // G_ActiveTab.
    Reset();
    G_ActiveTab = &tab_;
    G_SearchStepClock = StepClock;
    RegisterSearchTools();
    G_SearchShellSlots.setResultsPanelVisible = [this](EditorSession*, int visible) { panelVisible_ = visible; };
    G_SearchShellSlots.resultsPanelVisible = [this] { return panelVisible_; };
    G_SearchShellSlots.informationBox = [this](const std::u16string& title, const std::u16string& text) {
      boxes_.push_back(title + u": " + text);
    };
  }
  void TearDown() override {
    // Search work is ended while the sessions still exist; the sessions go next, and Reset comes
    // last.
    FinishFindAll(nullptr);
    FreeLineFilterState(0);
    while (!G_SessionList.empty()) DestroyEditorSession(G_SessionList.back());
    // Drops the slots that captured this and the pointer to tab_ before the fixture is destroyed.
    // A derived TearDown therefore has to call this one.
    Reset();
  }
  static void Reset() {
    EndBackgroundOp(0);
    G_ActiveTab = nullptr;
    G_SearchStepClock = SearchSteadyMs;
    G_FindScope = kFindInDocument;
    G_StatusMessage.clear();
    // The flat list and the panel's sets are stored apart, so each needs its own clearing.
    G_SearchResults.clear();
    SearchPanel_Init();
    G_SearchPanelUi = SearchPanelUiSlots{};
    G_SearchShellSlots = SearchShellSlots{};
    G_SearchPrompts = SearchPromptSlots{};
    G_FindHooks = FindHooks{};
    G_BackgroundStepSlots = BackgroundStepSlots{};
    G_ViewSearchSlots = ViewSearchSlots{};
    G_ProgressStatusSlots = ProgressStatusSlots{};
    Document_Core::G_SearchResultHooks = Document_Core::SearchResultHooks{};
    G_FindAllProgress = FindAllProgress{};
    G_LineFilterProgress = LineFilterProgress{};
    G_FindProgress = FindProgress{};
    DiscardHeadlessWorkerEvents();
    g_stepClock = 0;
  }
  EditorSession* Tab(const std::u16string& text) {
    EditorSession* s = CreateEditorSession(&tab_);
    Document_Core::InsertText(s->text, 0, text);
    // The text went in directly through Document_Core, so the revision is advanced by hand.
    ++s->serials.textRevision;
    return s;
  }
  void Activate(EditorSession* s) { tab_.activeSession = s; }
  static void Find(EditorSession* s, const std::u16string& text, int matchCase = 0, int wholeWord = 0, int regex = 0) {
    // All four values are written each time, so a flag left out goes back to 0 instead of keeping
    // an earlier search's setting.
    FindTextsOf(s).SearchText = text;
    FindTextsOf(s).matchCase = matchCase;
    FindTextsOf(s).wholeWord = wholeWord;
    FindTextsOf(s).regex = regex;
  }
  // Runs the background pump until no operation runs (at most `steps` times).
  static int Pump(int steps = 100000) {
    // Counts the steps run. The limit keeps an operation that does not end from hanging the test;
    // a result equal to `steps` can mean it is still running.
    int n = 0;
    while (IsBackgroundOpRunning() && n < steps) {
      RunBackgroundOpStep(G_ActiveTab ? G_ActiveTab->activeSession : nullptr);
      ++n;
    }
    return n;
  }

  TabContext tab_;
  int panelVisible_ = 0;
  std::vector<std::u16string> boxes_;
};

}  // namespace SearchTest
