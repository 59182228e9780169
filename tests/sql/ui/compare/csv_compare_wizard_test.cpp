// The Compare CSV Files wizard in a real window (offscreen), driven turn by turn: keys, previews
// and the composite-key rule; a highlight run attached to the left file's tab; the refusals and
// failures that keep the wizard open; a cancel while the worker runs.
#include "sql/ui/compare/csv_compare_wizard.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "core/document/document_hooks.h"
#include "core/work/background_op.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/work/worker_registry.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/ui_requesters.h"
#include "tabular/compare/csv_row_compare.h"
#include "tests/sql/engine_test_support.h"
#include "tests/support/file_bytes.h"
#include "tests/platform/ui/ui_fixture.h"

namespace {

using Step = std::function<bool()>;  // true when the step is done and the next may run

// Fixture that drives the wizard from inside its own event loop. CompareCsvFilesWizard returns
// only when the window has gone, so a test cannot act after calling it; it passes steps to
// RunWizard, which runs them from the probe. Requesters are answered by a hook: messages land in
// messages_, file choices come from chosen_, and the status line is caught in status_. The hook
// tables are globals, so SetUp copies them and TearDown puts them back.
class CsvCompareWizardTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    dir_ = QuorvexTest::TestDir();
    savedHooks_ = Document_Core::G_DocumentHooks;
    savedSessionHooks_ = G_SessionHooks;
    savedTableHooks_ = G_TableStateHooks;
    // As the program fills it: a session that holds a compare result frees it when it goes.
    G_TableStateHooks.freeCsvCompare = [](void* lookup) { FreeCsvCompareResult(static_cast<CsvCompareResult*>(lookup)); };
    Document_Core::G_DocumentHooks.setStatusText = [this](const std::u16string& text) { status_ = text; };
    // A message is recorded and answered with OK. Any other request gets the path in chosen_, so a
    // step must set chosen_ before its click is handled; with chosen_ empty the default answer
    // goes back.
    Ui::SetRequesterHook([this](const Ui::RequesterCall& call) {
      Ui::RequesterAnswer a;
      if (call.kind == Ui::Request_Message) {
        messages_.push_back(call.text);
        a.answer = Ui::Answer_Ok;
      } else if (!chosen_.empty()) {
        a.texts = {U(chosen_)};
      }
      return a;
    });
    // The tests' numbers rest on these rows. Against a right file with ids 1 (score 95), 2 (same)
    // and 4 (new), row 1 is modified, 2 unchanged, 3 removed and 4 added.
    left_ = File("left.csv", "id,name,score\n1,Alice,90\n2,Bob,80\n3,Cy,70\n");
    tab_.path = left_;
    // With a CSV table tab on left.csv the wizard opens with the left path filled in. The new-tab
    // test changes both path and mode, and finds the field empty.
    TableModeOf(&tab_).CsvTableMode = 1;
  }
  // Workers are waited for first, since a worker may still use the hold or the hooks that are
  // taken away below.
  void TearDown() override {
    while (ReapFinishedWorkers() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    SetCsvCompareWizardProbe(nullptr);
    G_CsvCompareWorkerHold = nullptr;
    Ui::SetRequesterHook(nullptr);
    // tab_ is a plain member that no DestroyEditorSession call reaches, so its result is freed by
    // hand. The pointer is then cleared so that nothing can free it a second time. It is null here
    // when the test attached nothing.
    FreeCsvCompareResult(static_cast<CsvCompareResult*>(TableModeOf(&tab_).csvCompareResult));
    TableModeOf(&tab_).csvCompareResult = nullptr;
    // Whole tables are restored, not single entries: setStatusText captures this fixture, and one
    // test's newSession captures locals that are gone once its body ends.
    Document_Core::G_DocumentHooks = savedHooks_;
    G_SessionHooks = savedSessionHooks_;
    G_TableStateHooks = savedTableHooks_;
    UiTest::TearDown();
  }
  // Runs the wizard through the steps, one per idle turn until it answers true; then closes it,
  // or, when the last step makes it close itself, waits for that.
  int RunWizard(std::vector<Step> steps, bool closesItself = false) {
    // Index of the step to run, which is also the number of steps done. The probe and the check
    // after the wizard share it.
    size_t next = 0;
    int turns = 0;
    SetCsvCompareWizardProbe([&](int window) {
      // Without a window there is nothing to click or close, and such a call does not count as a
      // turn.
      if (window < 0) return;
      // Keeps a stuck wizard from hanging the test program: from turn 3001 on, each turn records a
      // failure and asks the window to close. This also covers a wizard that was expected to close
      // itself and did not.
      if (++turns > 3000) {
        ADD_FAILURE() << "the wizard did not finish";
        return Ui::SimulateCloseRequest(window);
      }
      // The wizard takes one event a turn: a step runs once all it was sent has been handled.
      Ui::ProcessPendingEvents();
      if (Ui::PendingEventCount() > 0) return;
      if (next < steps.size()) {
        // A step that answers false is called again on the next turn, which is how steps wait for
        // slow changes. Such steps return false before their first expectation, so a wait records
        // no failures.
        if (steps[next]()) ++next;
      } else if (!closesItself) {
        Click(C().close);
      }
    });
    const int answer = CompareCsvFilesWizard(&tab_);
    // Catches a wizard that closed early: the remaining steps, and the expectations in them, would
    // otherwise be skipped silently.
    EXPECT_EQ(next, steps.size());
    return answer;
  }
  std::string File(const std::string& name, const std::string& text) {
    const std::string path = dir_ + "/" + name;
    QuorvexTest::WriteBytes(path, text);
    return path;
  }
  // Chooses the right file.
  Step RightFile(const std::string& text) {
    // The step runs long after RightFile has returned, so the text is captured by copy. A later
    // call in the same test overwrites right.csv.
    return [this, text] {
      chosen_ = File("right.csv", text);
      Click(C().rightBrowse);
      return true;
    };
  }
  // A click is handled on the wizard's next turn: a step that clicks ends there.
  static Step Press(int CsvCompareWizardControls::*gadget) {
    // Takes a pointer to member because the step list is built before the wizard opens; the
    // gadget's number is read when the step runs.
    return [gadget] {
      Click(C().*gadget);
      return true;
    };
  }
  static void Click(int gadget) { Ui::SimulateMouse(gadget, Ui::Mouse_Click, 5, 5); }
  // Setting an editable combo's text reports a change, as typing does.
  static void TypeKey(int combo, const std::u16string& text) { Ui::SetGadgetText(combo, text); }
  static const CsvCompareWizardControls& C() { return CsvCompareWizardGadgets(); }
  static std::u16string Text(int gadget) { return Ui::GetGadgetText(gadget); }
  // U and Utf8 copy unit by unit without converting, so they hold for ASCII text only.
  static std::u16string U(const std::string& s) { return std::u16string(s.begin(), s.end()); }
  static std::string Utf8(const std::u16string& s) { return std::string(s.begin(), s.end()); }
  static std::u16string Item(int list, int row) { return Ui::GetGadgetItemText(list, row); }

  std::string dir_, left_, chosen_;
  EditorSession tab_;
  Document_Core::DocumentHooks savedHooks_;
  SessionHooks savedSessionHooks_;
  TableStateHooks savedTableHooks_;
  std::vector<std::u16string> messages_;
  std::u16string status_;
};

using C_ = CsvCompareWizardControls;

// Esc in a field of the wizard closes it as its close box does.
TEST_F(CsvCompareWizardTest, EscInAFieldClosesTheWizard) {
  // RunWizard is not used here because it would click the close button itself once its steps ran
  // out. Esc has to do the closing, within 100 turns.
  int turns = 0;
  bool pressed = false;
  SetCsvCompareWizardProbe([&](int window) {
    if (window < 0) return;
    Ui::ProcessPendingEvents();
    if (Ui::PendingEventCount() > 0) return;
    if (pressed) {
      if (++turns > 100) {
        ADD_FAILURE() << "Esc left the wizard open";
        Ui::SimulateCloseRequest(window);
      }
      return;
    }
    pressed = true;
    Ui::SimulateKey(window, C().rightPath, Ui::VK_Escape, u"\x1b");
  });
  CompareCsvFilesWizard(&tab_);
  EXPECT_TRUE(pressed);
  // The controls still hold the window's number after it has closed, so it can be tested here.
  EXPECT_FALSE(Ui::IsWindow(C().window));
}

// One run through the pages, forward and back. Each step builds on the state left by the one
// before, so their order matters. The answer is 0 because both attempts to run are refused.
TEST_F(CsvCompareWizardTest, KeysPreviewsAndTheCompositeKeyRule) {
  EXPECT_EQ(RunWizard({[&] {
                         EXPECT_EQ(Text(C().leftPath), U(left_));
                         // Compares the start of the text only, leaving out the row count, which
                         // the label marks as approximate.
                         EXPECT_EQ(Text(C().leftInfo).rfind(u"Columns: 3   ~Rows: ", 0), 0u) << Utf8(Text(C().leftInfo));
                         EXPECT_FALSE(Ui::IsGadgetEnabled(C().run));
                         EXPECT_FALSE(Ui::IsGadgetEnabled(C().back));
                         Click(C().next);  // no right file yet
                         return true;
                       },
                       [&] {
                         // The click on Next was handled between the two steps, so its refusal
                         // shows here: one message, and the panel still on its first page.
                         EXPECT_EQ(messages_, std::vector<std::u16string>{
                                                  u"Please select both a left and a right file first."});
                         EXPECT_EQ(Ui::GetGadgetState(C().panel), 0);
                         return true;
                       },
                       RightFile("id,name,city\n1,Alice,NYC\n"), Press(&C_::next),
                       [] {
                         EXPECT_EQ(Ui::GetGadgetState(C().panel), 1);
                         // No step has typed this key; the wizard filled it in.
                         EXPECT_EQ(Text(C().leftKey), u"id");
                         EXPECT_EQ(Item(C().leftPreview, 0), u"1");
                         EXPECT_EQ(Item(C().leftPreview, 2), u"3");
                         EXPECT_EQ(Ui::CountGadgetItems(C().rightPreview), 1);
                         EXPECT_EQ(Text(C().keyNote), u"Matching key column(s) selected on both sides.");
                         // Neither file has a year column: the comma alone is enough to bring in
                         // the composite rule.
                         TypeKey(C().leftKey, u"id,year");
                         return true;
                       },
                       [] {
                         // The tip may follow the typed key some turns later, so the step waits
                         // for it before checking the rest.
                         if (Text(C().tip).rfind(u"Composite", 0) != 0) return false;
                         EXPECT_EQ(Text(C().tip),
                                   u"Composite key detected: Output forced to 'Open Diff in New Tab' (DuckDB engine).");
                         EXPECT_EQ(Ui::GetGadgetState(C().tabular), 1);
                         EXPECT_EQ(Ui::GetGadgetState(C().highlight), 0);
                         EXPECT_FALSE(Ui::IsGadgetEnabled(C().highlight));
                         EXPECT_EQ(Text(C().keyNote), u"");
                         TypeKey(C().leftKey, u"id");
                         return true;
                       },
                       [] {
                         if (!Ui::IsGadgetEnabled(C().highlight)) return false;
                         EXPECT_EQ(Text(C().tip),
                                   u"Tip: Specify comma-separated columns (e.g. id,year) for composite keys.");
                         EXPECT_EQ(Ui::GetGadgetState(C().tabular), 1);  // the choice stays
                         Click(C().next);
                         return true;
                       },
                       [] {
                         EXPECT_TRUE(Ui::IsGadgetEnabled(C().run));
                         EXPECT_FALSE(Ui::IsGadgetEnabled(C().next));
                         EXPECT_EQ(Item(C().summary, 0), u"[Schema Difference Detected]");
                         EXPECT_EQ(Item(C().summary, 1), u"  - Left-only column: score");
                         EXPECT_EQ(Item(C().summary, 2), u"  + Right-only column: city");
                         Click(C().back);
                         return true;
                       },
                       [] {  // different key names on the tabular road: refused, nothing run
                         TypeKey(C().rightKey, u"name");
                         Click(C().next);
                         return true;
                       },
                       Press(&C_::run),
                       [] {
                         EXPECT_EQ(Text(C().result), u"Tabular diff needs the same key column names in both files.");
                         EXPECT_EQ(Ui::GetGadgetState(C().progress), 0);
                         EXPECT_TRUE(Ui::IsGadgetEnabled(C().run));
                         // The key field is set while the last page is showing, and the run still
                         // reads it. The right key is still "name", yet the message is about
                         // invalid keys, so a blank key is reported ahead of differing names.
                         TypeKey(C().leftKey, u" ");
                         Click(C().run);
                         return true;
                       },
                       [] {
                         EXPECT_EQ(Text(C().result), u"Please select valid key columns on Tab 2.");
                         return true;
                       }}),
            0);
}

TEST_F(CsvCompareWizardTest, HighlightRunAttachesTheLookupToTheLeftTab) {
  EXPECT_EQ(RunWizard({RightFile("id,name,score\n1,Alice,95\n2,Bob,80\n4,Di,60\n"), Press(&C_::next),
                       Press(&C_::next),
                       [] {
                         EXPECT_EQ(Item(C().summary, 0),
                                   u"[Schema Match] Column names and count are identical (3 cols)");
                         Click(C().run);  // the run closes the wizard
                         return true;
                       }},
                      true),
            1);
  const auto* lookup = static_cast<const CsvCompareResult*>(TableModeOf(&tab_).csvCompareResult);
  ASSERT_NE(lookup, nullptr);
  // Rows count from 0 without the header, and columns from 0: cell (0, 2) is Alice's score, 90
  // against 95. Row 2 is id 3, which the right file lacks. Id 4 has no left row, so it appears
  // only in the Added count of the status text.
  EXPECT_EQ(CsvCompareResult_GetRowStatus(lookup, 0), CsvRow_Modified);
  EXPECT_EQ(CsvCompareResult_GetCellChange(lookup, 0, 2), 1);
  EXPECT_EQ(CsvCompareResult_GetRowStatus(lookup, 1), CsvRow_Unchanged);
  EXPECT_EQ(CsvCompareResult_GetRowStatus(lookup, 2), CsvRow_Removed);
  EXPECT_EQ(status_, u"CSV Diff active - Unchanged: 1  Modified: 1  Added: 1  Removed: 1");
}

TEST_F(CsvCompareWizardTest, AFailedRunStaysOpenAndACancelAttachesNothing) {
  EXPECT_EQ(RunWizard({RightFile("id,name,score,city\n1,Alice,90,X\n"), Press(&C_::next),
                       [] {
                         // Differing key names are refused on the tabular road only. This run
                         // highlights, so it starts, and the missing column makes it fail.
                         TypeKey(C().rightKey, u"nosuch");
                         Click(C().next);
                         return true;
                       },
                       Press(&C_::run),
                       [] {
                         if (Text(C().result) == u"Comparing CSV files...") return false;
                         EXPECT_EQ(Text(C().result), u"Diff failed (err=3).");
                         EXPECT_TRUE(Ui::IsGadgetEnabled(C().run));
                         return true;
                       }}),
            0);
  EXPECT_EQ(TableModeOf(&tab_).csvCompareResult, nullptr);

  std::atomic<int> release{0};
  // Holds the worker until the test lets go, so the cancel is certain to arrive while it is
  // running. The flag is atomic because the worker reads it while the wizard's thread sets it.
  G_CsvCompareWorkerHold = [&] {
    while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  EXPECT_EQ(RunWizard({RightFile("id,name,score\n1,Alice,95\n"), Press(&C_::next), Press(&C_::next),
                       Press(&C_::run),
                       [] {
                         EXPECT_FALSE(Ui::IsGadgetEnabled(C().run));
                         Click(C().close);  // asks the worker to stop; the wizard waits for it
                         return true;
                       },
                       [&] {
                         EXPECT_EQ(Text(C().result), u"Canceling...");
                         // Released only after "Canceling..." is seen, which proves that the close
                         // click was handled with the worker still held.
                         release.store(1);
                         return true;
                       }},
                      true),
            0);
  EXPECT_EQ(TableModeOf(&tab_).csvCompareResult, nullptr);
  // Neither the failed run nor the cancelled one reported a diff.
  EXPECT_EQ(status_, u"");
}

TEST_F(CsvCompareWizardTest, ALeftFileOfNoTabOpensInANewTabThatGetsTheHighlight) {
  TabContext tabs;
  TabContext* savedTab = G_ActiveTab;
  G_ActiveTab = &tabs;
  std::vector<EditorSession*> made;
  // Stands in for the program's way of making a tab, and records each session so the test can
  // count them and destroy them.
  Document_Core::G_DocumentHooks.newSession = [&] {
    made.push_back(CreateEditorSession(&tabs));
    return made.back();
  };
  tab_.path = File("notes.txt", "not the left file\n");  // the wizard's tab shows another file
  TableModeOf(&tab_).CsvTableMode = 0;
  EXPECT_EQ(RunWizard({[&] {
                         EXPECT_EQ(Text(C().leftPath), u"");
                         // Setting chosen_ here does not clash with RightFile, which changes it
                         // one step later, when this click has already been handled.
                         chosen_ = left_;
                         Click(C().leftBrowse);
                         return true;
                       },
                       RightFile("id,name,score\n1,Alice,95\n2,Bob,80\n4,Di,60\n"), Press(&C_::next),
                       Press(&C_::next), Press(&C_::run)},
                      true),
            1);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(tabs.activeSession, made[0]);
  EXPECT_EQ(made[0]->path, left_);
  EXPECT_EQ(TableModeOf(&tab_).csvCompareResult, nullptr);
  const auto* lookup = static_cast<const CsvCompareResult*>(TableModeOf(made[0]).csvCompareResult);
  EXPECT_EQ(CsvCompareResult_GetRowStatus(lookup, 2), CsvRow_Removed);
  EXPECT_EQ(status_, u"CSV Diff active - Unchanged: 1  Modified: 1  Added: 1  Removed: 1");
  // Must come before TearDown, which puts back the hook table whose freeCsvCompare frees the
  // result, and while tabs still exists.
  for (EditorSession* s : made) DestroyEditorSession(s);  // frees its compare result too
  G_ActiveTab = savedTab;
}

TEST_F(CsvCompareWizardTest, TabularRunGoesToTheEngineOnTheWorker) {
  EngineTest::UseBuiltLibrary();
  EXPECT_EQ(RunWizard({RightFile("id,name,score\n1,Alice,95\n2,Bob,80\n4,Di,60\n"), Press(&C_::next),
                       Press(&C_::tabular), Press(&C_::next), Press(&C_::run)},
                      true),
            0);  // only a highlight run answers 1
  // The total counts distinct ids over both files: 1 changed, 2 unchanged, 3 removed and 4 added.
  EXPECT_EQ(status_, u"Tabular Diff opened in new tab - Total: 4  Added: 1  Removed: 1  Changed: 1  Unchanged: 1");
  EXPECT_EQ(TableModeOf(&tab_).csvCompareResult, nullptr);
}

}  // namespace
