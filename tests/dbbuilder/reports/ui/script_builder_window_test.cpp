// The Visual Script Builder window on the offscreen platform, driven through its gadgets inside
// its own loop: the first look, inserting from the catalog, moving and deleting, Check Syntax
// and its marker, Save and Revert, the inspector's Apply, the JavaScript tab, Copy Code, the
// layout at the minimum size, and the question on closing with unsaved edits.
#include <gtest/gtest.h>

#include <deque>

#include "dbbuilder/reports/scripts/builder/script_builder_state.h"
#include "dbbuilder/reports/scripts/script_storage.h"
#include "dbbuilder/reports/ui/vscript/script_builder_window.h"
#include "platform/ui/input/ui_clipboard.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/ui_requesters.h"
#include "platform/ui/input/ui_simulate.h"
#include "platform/ui/windows/ui_windows.h"
#include "tests/dbbuilder/data/dbb_test_files.h"
#include "tests/dbbuilder/ui/dialogs/dialog_script.h"

using namespace Dbb;
using DbbTest::U8;
using DialogTest::Do;

namespace {

// The builder runs its own loop inside Run and returns when its window closes. Tests therefore
// queue their steps first, read the gadgets from within those steps, and compare the copies
// afterwards.
class ScriptBuilderWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    owner = Ui::OpenWindow(Ui::Any, 0, 0, 800, 600, u"DB Builder", 0);
    ASSERT_GE(owner, 0);
    Ui::SetRequesterHook([this](const Ui::RequesterCall& call) {
      // Kept as "title: text" in order of appearance, so an empty list proves that the window
      // closed without asking.
      questions.push_back(U8(call.title) + ": " + U8(call.text));
      Ui::RequesterAnswer a;
      a.answer = Ui::Answer_No;  // a script that overran closes without saving
      if (!answers.empty()) {
        a.answer = answers.front();
        answers.pop_front();
      }
      return a;
    });
  }
  void TearDown() override {
    // The hooks are global and the requester hook refers to this fixture, so both are removed
    // before it goes away.
    Ui::SetModalIdleHook({});
    Ui::SetRequesterHook({});
    if (Ui::IsWindow(owner)) Ui::CloseWindow(owner);
  }
  // The builder window that is now running; meant for use inside script steps.
  static ScriptBuilderWindow* W() { return ScriptBuilder_Running(); }
  static void Press(int gadget) { Ui::SimulateMouse(gadget, Ui::Mouse_Click, 5, 5); }
  static std::string Text(int gadget) { return U8(Ui::GetGadgetText(gadget)); }
  static std::string Status() { return Text(W()->statusLine); }
  static std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    for (int64_t r = 0; r < Ui::VirtualListRowCount(W()->stepList); ++r)
      lines.push_back(U8(Ui::VirtualListCellText(W()->stepList, r, 0)));
    return lines;
  }
  // A click on the row of the list, found by clicking down it (the list's rows have the font's
  // height); the clicks are the user's, so the builder sees them as events.
  static int ClickRow(int list, int64_t row) {
    // Moves down two units at a time and stops as soon as the list reports the wanted row,
    // selecting the rows above it on the way. The y it returns lets a caller click the same row
    // again. Only rows within the gadget's visible height can be reached.
    for (int y = 2; y < Ui::GadgetHeight(list); y += 2) {
      Ui::SimulateMouse(list, Ui::Mouse_Click, 20, y);
      if (Ui::GetGadgetState(list) == row) return y;
    }
    ADD_FAILURE() << "row " << row << " not reached";
    return -1;
  }
  static int64_t CatalogRow(const std::u16string& text) {
    // The whole line must match: action names carry two leading spaces and group headings stand in
    // brackets, so "If" alone would not be found.
    for (size_t r = 0; r < W()->catalogLines.size(); ++r)
      if (W()->catalogLines[r] == text) return int64_t(r);
    return -1;
  }
  static void DoubleClickCatalog(const std::u16string& text) {
    const int y = ClickRow(W()->catalog, CatalogRow(text));
    // Skipped when the row was not reached, which ClickRow has already reported as a failure.
    if (y >= 0) Ui::SimulateMouse(W()->catalog, Ui::Mouse_DoubleClick, 20, y);
  }
  // The catalog row selected, then the insert button (one per step: the button reads the row
  // when its click is handled).
  static void PickAndInsert(const std::u16string& text) {
    Ui::SetGadgetState(W()->catalog, CatalogRow(text));
    Press(W()->insert);
  }
  // An empty reference opens a new script, the name of a stored script loads it, and an unknown
  // name starts a new script that carries this name.
  int Run(const std::u16string& reference = u"") { return DBB_ScriptBuilderDialog(owner, file.db, reference); }
  std::string Stored(const std::string& column) {
    // The column text goes into the SELECT as it is, so an expression such as count(*) works too.
    return DbbTest::QueryText(file.db, "SELECT " + column + " FROM _dbb_scripts ORDER BY script_name");
  }
  DbbTest::TestDb file{""};
  int owner = -1;
  std::vector<std::string> questions;
  std::deque<int> answers;
};

TEST_F(ScriptBuilderWindowTest, SizeFollowsTheWorkAreaAndTheMinimumKeepsTheInspector) {
  // The same rule as a margin of 20 in width and 40 in height, limited to 640 x 400 below and 880
  // x 620 above. For 600 x 300 this would give 580 x 260, so both minimum values apply; 0 x 0
  // yields the full size.
  const struct {
    int workW, workH, w, h;
  } cases[] = {{1920, 1080, 880, 620}, {800, 600, 780, 560}, {600, 300, 640, 400}, {0, 0, 880, 620}};
  for (const auto& c : cases) {
    int w = 0, h = 0;
    ScriptBuilder_WindowSize(c.workW, c.workH, &w, &h);
    EXPECT_EQ(w, c.w) << c.workW;
    EXPECT_EQ(h, c.h) << c.workH;
  }
  int inspectorX = 0, panelW = 0, statusW = 0, closeX = 0, listW = 0;
  DialogTest::DialogScript script({Do([&](int w) {
    // Lays the gadgets out for the minimum size directly, without resizing the window, so the
    // positions can be read at once in this step.
    ScriptBuilder_LayoutGadgets(W(), 640, 400);
    inspectorX = Ui::GadgetX(W()->inspector);
    panelW = Ui::GadgetWidth(W()->panel);
    statusW = Ui::GadgetWidth(W()->statusLine);
    closeX = Ui::GadgetX(W()->close);
    listW = Ui::GadgetWidth(W()->stepList);
    Ui::SimulateCloseRequest(w);
  })});
  EXPECT_EQ(Run(), 1);
  // The variables start at 0, so these checks also fail if the step never ran.
  EXPECT_EQ(inspectorX, 450);
  EXPECT_GE(panelW, 180);
  EXPECT_EQ(panelW, 205);
  EXPECT_EQ(listW, 197);
  EXPECT_EQ(statusW, 495);
  EXPECT_EQ(closeX, 515);
  EXPECT_TRUE(questions.empty());  // nothing edited: no question
}

TEST_F(ScriptBuilderWindowTest, BuildingCheckingAndSavingAScript) {
  std::string title, header, status;
  bool boxesDisabled = false;
  // These copies of the list are taken at different stages, because each later step changes the
  // same list.
  std::vector<std::string> afterFlow, afterLoop, afterMoves, afterError, afterFix, afterSave;
  std::string checkStatus, okStatus, saveFail, saveOk, saveAgain, selectedHeader;
  int64_t selectedAfterCheck = -1, selectedAfterInsert = -1;
  std::string ifCondition;
  std::string title2;
  DialogTest::DialogScript script({
      Do([&](int w) {
        title = U8(Ui::GetWindowTitle(w));
        header = Text(W()->inspectorHeader);
        status = Status();
        boxesDisabled = !Ui::IsGadgetEnabled(W()->firstBox) && !Ui::IsGadgetEnabled(W()->secondBox);
        // A heading is a line of the catalog but not an action: double-clicking it must insert
        // nothing, which afterFlow shows by staying empty.
        DoubleClickCatalog(u"[FLOW CONTROL]");
      }),
      Do([&](int) {
        afterFlow = Lines();
        DoubleClickCatalog(u"  If");
      }),
      Do([&](int) {
        // A new step is selected at once, so the inspector already shows its default condition
        // without a further click.
        selectedAfterInsert = Ui::GetGadgetState(W()->stepList);
        ifCondition = Text(W()->firstBox);
        selectedHeader = Text(W()->inspectorHeader);
        Press(W()->deleteStep);
      }),
      Do([&](int) {
        // afterMoves gathers four texts of two kinds: the inspector header after deleting the only
        // step, the first line after Move Up, the third line after Move Down, and the header after
        // deleting End Loop.
        afterMoves.push_back(Text(W()->inspectorHeader));
        PickAndInsert(u"  Loop");
      }),
      Do([&](int) { PickAndInsert(u"  Set Variable ($local)"); }),
      Do([&](int) { PickAndInsert(u"  End Loop"); }),
      Do([&](int) {
        afterLoop = Lines();
        ClickRow(W()->stepList, 0);
        Press(W()->moveUp);  // nothing above it
      }),
      Do([&](int) {
        afterMoves.push_back(Lines()[0]);
        ClickRow(W()->stepList, 2);
        Press(W()->moveDown);  // nothing below it
      }),
      Do([&](int) {
        afterMoves.push_back(Lines()[2]);
        // The refused move leaves the third row selected, so this removes End Loop. The selection
        // then falls back to the row before it, and the header names set_variable.
        Press(W()->deleteStep);  // the End Loop: the loop is left open
      }),
      Do([&](int) {
        afterMoves.push_back(Text(W()->inspectorHeader));
        // Selects the second row on purpose: the check has to move the selection to the loop in
        // the first row, which would prove nothing if that row were selected already.
        ClickRow(W()->stepList, 1);
        Press(W()->checkSyntax);
      }),
      Do([&](int) {
        checkStatus = Status();
        selectedAfterCheck = Ui::GetGadgetState(W()->stepList);
        afterError = Lines();
        // Save runs the same check and refuses a script that fails it, with a status text of its
        // own.
        Press(W()->save);
      }),
      Do([&](int) {
        saveFail = Status();
        // The check had selected the first row, yet afterFix expects the new End Loop last, behind
        // Set Variable.
        PickAndInsert(u"  End Loop");
      }),
      Do([&](int) { Press(W()->checkSyntax); }),
      Do([&](int) {
        okStatus = Status();
        afterFix = Lines();
        Ui::SetGadgetText(W()->nameBox, u"Greeter");
        Press(W()->save);
      }),
      Do([&](int w) {
        saveOk = Status();
        title2 = U8(Ui::GetWindowTitle(w));
        Press(W()->close);  // saved: no question
      }),
  });
  EXPECT_EQ(Run(), 1);
  EXPECT_TRUE(script.AllRun());
  EXPECT_EQ(title, "Visual Script Builder - New Script");
  EXPECT_EQ(header, "No step selected");
  EXPECT_EQ(status, "Ready");
  EXPECT_TRUE(boxesDisabled);
  EXPECT_TRUE(afterFlow.empty());
  EXPECT_EQ(selectedAfterInsert, 0);
  EXPECT_EQ(ifCondition, "true");
  EXPECT_EQ(selectedHeader, "Action: if");
  EXPECT_EQ(afterLoop, (std::vector<std::string>{"1. Loop", "2.     Set Variable [$var = 0]", "3. End Loop"}));
  // Stops the test if a step was missed, since the next lines index all four entries.
  ASSERT_EQ(afterMoves.size(), 4u);
  EXPECT_EQ(afterMoves[0], "No step selected");
  EXPECT_EQ(afterMoves[1], "1. Loop");
  EXPECT_EQ(afterMoves[2], "3. End Loop");
  EXPECT_EQ(afterMoves[3], "Action: set_variable");
  // The step number counts from 1 as in the list, while the node number in the message counts from
  // 0; both mean the Loop.
  EXPECT_EQ(checkStatus, "Syntax Error at step 1: Malformed action tree: unclosed 'loop' at node 0");
  EXPECT_EQ(selectedAfterCheck, 0);
  // The marker is added to the faulty line only, and a later check that succeeds takes it away
  // again, as afterFix shows.
  EXPECT_EQ(afterError, (std::vector<std::string>{
                            "1. Loop  << [ERROR: Malformed action tree: unclosed 'loop' at node 0]",
                            "2.     Set Variable [$var = 0]"}));
  EXPECT_EQ(saveFail, "Cannot save: syntax error at step 1: Malformed action tree: unclosed 'loop' at node 0");
  EXPECT_EQ(okStatus, "Syntax OK: Action tree is balanced and structurally valid.");
  EXPECT_EQ(afterFix, (std::vector<std::string>{"1. Loop", "2.     Set Variable [$var = 0]", "3. End Loop"}));
  // The time is compared with the one stored in the row, so the test does not depend on the clock.
  EXPECT_EQ(saveOk, "Saved successfully at " + Stored("modified_at"));
  EXPECT_EQ(title2, "Visual Script Builder - Greeter");
  EXPECT_EQ(Stored("script_name"), "Greeter");
  EXPECT_TRUE(questions.empty());
}

TEST_F(ScriptBuilderWindowTest, InspectorRevertJavaScriptAndCopyCode) {
  DbbScriptRecord record;
  record.script_name = u"Stored";
  record.trigger_binding = u"on_open";
  // The stored direction is a number, 1 for ascending and 2 for descending, but the inspector
  // shows and accepts the words ASC and DESC.
  record.body = uR"([{"id":"a","type":"set_field","field":"city","value":"Rome"},{"id":"b","type":"sort","field":"name","direction":1}])";
  std::u16string error;
  ASSERT_EQ(DBB_SaveScript(file.db, &record, &error), 1) << U8(error);
  std::string inspectorRead, firstLine, savedBody, revertStatus, revertedName, jsPlain, jsDebug, clip, copyStatus, sortLine;
  std::vector<std::string> reverted;
  DialogTest::DialogScript script({
      Do([&](int) { ClickRow(W()->stepList, 0); }),
      Do([&](int) {
        // For this action the second box holds the value. Typing alone is not enough here; Apply
        // carries the text into the step.
        Ui::SetGadgetText(W()->secondBox, u"Paris");
        Press(W()->apply);
      }),
      Do([&](int) {
        firstLine = Lines()[0];
        ClickRow(W()->stepList, 1);
      }),
      Do([&](int) {
        inspectorRead = Text(W()->firstLabel) + "=" + Text(W()->firstBox) + "|" + Text(W()->secondLabel) + "=" +
                        Text(W()->secondBox);
        Ui::SetGadgetText(W()->secondBox, u"DESC");
        Press(W()->apply);
      }),
      Do([&](int) {
        sortLine = Lines()[1];
        Press(W()->save);
      }),
      Do([&](int) {
        savedBody = Stored("body");
        // Three different changes, to the steps, the name and the trigger, so that Revert has to
        // restore each of them.
        Press(W()->deleteStep);
        Ui::SetGadgetText(W()->nameBox, u"Renamed");
        Ui::SetGadgetText(W()->triggerBox, u"");
        Press(W()->revert);
      }),
      Do([&](int) {
        revertStatus = Status();
        reverted = Lines();
        revertedName = Text(W()->nameBox) + "|" + Text(W()->triggerBox);
        // Turns to the JavaScript tab; its text is read in the next step, after the window has had
        // a chance to react.
        Ui::SetGadgetState(W()->panel, 1);
      }),
      Do([&](int) {
        jsPlain = Text(W()->jsView);
        Press(W()->debugCheck);
      }),
      Do([&](int) {
        jsDebug = Text(W()->jsView);
        Press(W()->copyCode);
      }),
      Do([&](int w) {
        clip = U8(Ui::GetClipboardText());
        copyStatus = Status();
        Ui::SimulateCloseRequest(w);
      }),
  });
  EXPECT_EQ(Run(u"Stored"), 1);
  EXPECT_TRUE(script.AllRun());
  EXPECT_EQ(firstLine, "1. Set Field [city = Paris]");
  EXPECT_EQ(inspectorRead, "Field Name:=name|Direction (ASC/DESC):=ASC");
  EXPECT_EQ(sortLine, "2. Sort Records [name DESC]");
  // Looks for the two changed parts only, so the check does not depend on how the rest of the JSON
  // is ordered.
  EXPECT_NE(savedBody.find(R"("value":"Paris")"), std::string::npos) << savedBody;
  EXPECT_NE(savedBody.find(R"("direction":2)"), std::string::npos) << savedBody;
  EXPECT_EQ(revertStatus, "Reverted to saved version");
  // Revert goes back to the last save, not to the state on opening: Paris and DESC remain, while
  // Rome and ASC do not return.
  EXPECT_EQ(reverted, (std::vector<std::string>{"1. Set Field [city = Paris]", "2. Sort Records [name DESC]"}));
  EXPECT_EQ(revertedName, "Stored|on_open");
  EXPECT_EQ(jsPlain.find("dbb_debug.step("), std::string::npos);
  EXPECT_NE(jsDebug.find("dbb_debug.step("), std::string::npos);
  // What is copied is the text on view, including the debug calls switched on before.
  EXPECT_EQ(clip, jsDebug);
  EXPECT_EQ(copyStatus, "JavaScript code copied to clipboard.");
  // Revert clears the unsaved state, and neither changing the tab nor the debug option sets it
  // again.
  EXPECT_TRUE(questions.empty());
}

TEST_F(ScriptBuilderWindowTest, ClosingWithUnsavedEditsAsks) {
  // Cancel stays; Yes with a name in use fails and stays; No closes without writing.
  DbbScriptRecord taken;
  taken.script_name = u"Taken";
  taken.body = u"[]";
  ASSERT_EQ(DBB_SaveScript(file.db, &taken, nullptr), 1);
  answers = {Ui::Answer_Cancel, Ui::Answer_Yes, Ui::Answer_No};
  std::string afterYes;
  bool openAfterCancel = false;
  DialogTest::DialogScript script({
      Do([&](int w) {
        // Inserts into the state directly, without the catalog; this already counts as an unsaved
        // edit.
        ScriptBuilder_InsertStep(&W()->state, u"show_all", -1);
        Ui::SetGadgetText(W()->nameBox, u"Taken");
        Ui::SimulateCloseRequest(w);
      }),
      Do([&](int w) {
        openAfterCancel = Ui::IsWindow(w);
        Press(W()->close);
      }),
      Do([&](int w) {
        // The failed save keeps the window open with its edits, so the reason can be read here and
        // the next request asks again.
        afterYes = Status();
        Ui::SimulateCloseRequest(w);
      }),
  });
  EXPECT_EQ(Run(), 1);
  EXPECT_TRUE(script.AllRun());
  EXPECT_TRUE(openAfterCancel);
  EXPECT_EQ(afterYes, "Save Error: Failed to save script: UNIQUE constraint failed: _dbb_scripts.script_name");
  // The question uses the name typed into the box, although nothing was ever saved under it from
  // this window.
  EXPECT_EQ(questions, std::vector<std::string>(3, "Visual Script Builder: Save changes to script 'Taken'?"));
  EXPECT_EQ(Stored("count(*)"), "1");
  // Yes that saves closes.
  answers = {Ui::Answer_Yes};
  questions.clear();
  DialogTest::DialogScript again({Do([&](int w) {
    ScriptBuilder_InsertStep(&W()->state, u"show_all", -1);
    Ui::SimulateCloseRequest(w);
  })});
  // No script called Fresh exists yet, so this opens a new one under that name, and answering Yes
  // adds the second row.
  EXPECT_EQ(Run(u"Fresh"), 1);
  EXPECT_EQ(questions, std::vector<std::string>{"Visual Script Builder: Save changes to script 'Fresh'?"});
  EXPECT_EQ(Stored("count(*)"), "2");
}

}  // namespace
