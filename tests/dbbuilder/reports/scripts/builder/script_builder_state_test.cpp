// The Visual Script Builder's state without its window: the catalog, new steps and their
// defaults, moving and deleting, validation with its error marker, Save, Revert and the unsaved
// check over a real database, and the inspector's rows with what Apply stores.
#include <gtest/gtest.h>

#include <regex>

#include "dbbuilder/reports/scripts/action_tree_json.h"
#include "dbbuilder/reports/scripts/builder/script_builder_catalog.h"
#include "dbbuilder/reports/scripts/builder/script_builder_inspector.h"
#include "dbbuilder/reports/scripts/builder/script_builder_state.h"
#include "dbbuilder/reports/scripts/script_storage.h"
#include "dbbuilder/reports/scripts/script_text.h"
#include "tests/dbbuilder/data/dbb_test_files.h"

using namespace Dbb;
using DbbTest::U8;

namespace {

// Fixture that gives each test its own database and a state freshly loaded as a new, never saved
// script. The tests call the ScriptBuilder functions on that state as the window would, then check
// the steps, the selection, the rendered lines or the stored row.
class ScriptBuilderStateTest : public ::testing::Test {
 protected:
  void SetUp() override { ScriptBuilder_Load(&state, file.db, u""); }
  // Appends the types in order, since -1 means the end. A failed ASSERT inside a helper leaves
  // just the helper, so the test itself goes on with a shorter list.
  void Insert(std::initializer_list<const char16_t*> types) {
    for (const char16_t* type : types) ASSERT_EQ(ScriptBuilder_InsertStep(&state, type, -1), 1);
  }
  // Renders the steps as the list shows them. The error position and text come from the state, so
  // the result changes after a validation even when no step did.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (size_t k = 0; k < state.steps.steps.size(); ++k)
      lines.push_back(U8(ActionTree_StepListLine(state.steps.steps[k], int64_t(k), state.errorPosition,
                                                 state.errorText)));
    return lines;
  }
  // Joins the types exactly as the steps store them, so an "If" inserted with a capital stays "If"
  // in the result.
  std::string Types() const {
    std::string out;
    for (const ActionStep& s : state.steps.steps) out += (out.empty() ? "" : ",") + U8(s.type);
    return out;
  }
  // Reads the table itself rather than the state. The argument is spliced into the SQL, so an
  // expression such as count(*) works as well as a column name.
  std::string Stored(const std::string& column) {
    return DbbTest::QueryText(file.db, "SELECT " + column + " FROM _dbb_scripts ORDER BY script_name");
  }
  // Declared before the state so that it is destroyed after it: the state is loaded with this
  // database's handle.
  DbbTest::TestDb file{""};
  ScriptBuilderState state;
};

TEST_F(ScriptBuilderStateTest, TheCatalogMapsItemsToTypesAndCategoriesToNothing) {
  const std::vector<ScriptCatalogRow>& rows = ScriptBuilder_Catalog();
  // The count covers category headings as well as items, so a new action or a new category has to
  // change it.
  ASSERT_EQ(rows.size(), 31u);
  EXPECT_EQ(U8(rows.front().text), "[FLOW CONTROL]");
  EXPECT_EQ(U8(rows[1].text), "  If");
  // The type can't be derived from the label by one rule: "Else If" gives elseif but "Exit Loop"
  // gives exit_loop, and "Get Last Error" gives last_error. Headings are recognised even with
  // blanks around them, and an unknown label gives an empty type.
  const struct {
    const char16_t* text;
    const char* type;
  } cases[] = {{u"[FLOW CONTROL]", ""},        {u" [UI & DIALOGS] ", ""},         {u"  If", "if"},
               {u"  Else If", "elseif"},       {u"  End If", "endif"},            {u"  Exit Loop", "exit_loop"},
               {u"  Set Variable ($local)", "set_variable"}, {u"  Get Last Error", "last_error"},
               {u"  Find Records", "find"},    {u"  Show All Records", "show_all"}, {u"  Go to Layout", "goto_layout"},
               {u"  Confirm Dialog", "confirm"}, {u"  Export Records", "export"}, {u"  Nothing Like It", ""}};
  for (const auto& c : cases) EXPECT_EQ(U8(ScriptBuilder_CatalogType(c.text)), c.type) << U8(c.text);
}

TEST_F(ScriptBuilderStateTest, NewStepsTakeTheirDefaultsAndTheirPlace) {
  EXPECT_EQ(U8(state.scriptName), "New Script");
  // An empty type, which is what a category heading maps to, is refused with 0 and leaves the list
  // untouched.
  EXPECT_EQ(ScriptBuilder_InsertStep(&state, u"", -1), 0);
  EXPECT_TRUE(state.steps.steps.empty());
  // "If" is capitalised on purpose: the defaults are found regardless of case, while the step
  // keeps the type as it was given.
  Insert({u"set_variable", u"If", u"go_to_record", u"new_record", u"new_child_record", u"delete_record",
          u"show_message", u"export", u"sort"});
  // A reference to the live list, so the indexes below hold only until the insert at position 0
  // shifts the steps.
  const std::vector<ActionStep>& s = state.steps.steps;
  EXPECT_EQ(U8(s[0].name) + "=" + U8(s[0].value), "$var=0");
  EXPECT_EQ(U8(s[1].type) + ":" + U8(s[1].expr), "If:true");
  EXPECT_EQ(U8(s[2].target), "next");
  // The prompt default differs by kind: new_record and delete_record ask first, new_child_record
  // does not.
  EXPECT_EQ(s[3].prompt, 1);
  EXPECT_EQ(s[4].prompt, 0);
  EXPECT_EQ(s[5].prompt, 1);
  EXPECT_EQ(U8(s[6].message) + "|" + U8(s[6].title), "Hello from script|Notice");
  EXPECT_EQ(U8(s[7].format), "csv");
  EXPECT_EQ(s[8].direction, 1);
  // Ids are generated, so just their form can be checked: regex_match requires the whole id to be
  // "step_" and one to six digits.
  for (const ActionStep& step : s) EXPECT_TRUE(std::regex_match(U8(step.id), std::regex("step_[0-9]{1,6}")));
  // The selection follows the inserted step: nine steps, so index 8.
  EXPECT_EQ(state.steps.selected, 8);
  // Positions: 0 and the count insert there; a negative or larger one appends.
  ASSERT_EQ(ScriptBuilder_InsertStep(&state, u"loop", 0), 1);
  EXPECT_EQ(state.steps.selected, 0);
  // With the loop in front the list holds ten steps, so 10 equals the count. The else that follows
  // asks for 99 with eleven steps present and lands at index 11.
  ASSERT_EQ(ScriptBuilder_InsertStep(&state, u"end_loop", 10), 1);
  ASSERT_EQ(ScriptBuilder_InsertStep(&state, u"else", 99), 1);
  EXPECT_EQ(state.steps.selected, 11);
  EXPECT_EQ(Types(), "loop,set_variable,If,go_to_record,new_record,new_child_record,delete_record,show_message,"
                     "export,sort,end_loop,else");
}

TEST_F(ScriptBuilderStateTest, MovesAndDeletesKeepLevelsAndSelection) {
  Insert({u"loop", u"set_variable", u"end_loop"});
  // The indent is four blanks per level. The line function receives one step and not its
  // neighbours, so the level has to be up to date in the step after each change of order.
  EXPECT_EQ(Lines(), (std::vector<std::string>{"1. Loop", "2.     Set Variable [$var = 0]", "3. End Loop"}));
  // The first step can't go up and the last can't go down. Positions outside the list, here 3 and
  // -1, are refused with 0 too.
  EXPECT_EQ(ScriptBuilder_MoveStepUp(&state, 0), 0);
  EXPECT_EQ(ScriptBuilder_MoveStepDown(&state, 2), 0);
  EXPECT_EQ(ScriptBuilder_MoveStepUp(&state, 3), 0);
  EXPECT_EQ(ScriptBuilder_MoveStepDown(&state, -1), 0);
  // Moving the step above the loop takes it out of the block, so it loses its indent, and the
  // selection goes with it from 1 to 0.
  EXPECT_EQ(ScriptBuilder_MoveStepUp(&state, 1), 1);
  EXPECT_EQ(state.steps.selected, 0);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"1. Set Variable [$var = 0]", "2. Loop", "3. End Loop"}));
  EXPECT_EQ(ScriptBuilder_MoveStepDown(&state, 0), 1);
  EXPECT_EQ(state.steps.selected, 1);
  // Back between loop and end_loop, the step regains its level.
  EXPECT_EQ(Lines()[1], "2.     Set Variable [$var = 0]");
  // Deleting the last step selects the new last; the only step leaves no selection.
  EXPECT_EQ(ScriptBuilder_DeleteStep(&state, 3), 0);
  EXPECT_EQ(ScriptBuilder_DeleteStep(&state, 2), 1);
  EXPECT_EQ(state.steps.selected, 1);
  // Removing the loop itself drops its former body to the top level, which the unindented line
  // below confirms.
  EXPECT_EQ(ScriptBuilder_DeleteStep(&state, 0), 1);
  EXPECT_EQ(state.steps.selected, 0);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"1. Set Variable [$var = 0]"}));
  EXPECT_EQ(ScriptBuilder_DeleteStep(&state, 0), 1);
  EXPECT_EQ(state.steps.selected, -1);
  EXPECT_EQ(ScriptBuilder_DeleteStep(&state, -1), 0);
}

TEST_F(ScriptBuilderStateTest, ValidationNamesTheStepAndClearsOnceFixed) {
  Insert({u"set_variable", u"else"});
  // The stale text and the 7 show that validation overwrites both slots instead of leaving old
  // contents in place.
  std::u16string message = u"stale";
  int64_t position = 7;
  EXPECT_EQ(ScriptBuilder_Validate(&state, &message, &position), 0);
  // The message and the position count from 0, while the list line numbers the same step 2.
  EXPECT_EQ(U8(message), "Malformed action tree: 'else' at node 1 without preceding 'if'");
  EXPECT_EQ(position, 1);
  EXPECT_EQ(state.errorPosition, 1);
  EXPECT_EQ(Lines()[1], "2. Else  << [ERROR: Malformed action tree: 'else' at node 1 without preceding 'if']");
  // Without slots the state keeps the generic text and no position.
  EXPECT_EQ(ScriptBuilder_Validate(&state, nullptr, nullptr), 0);
  EXPECT_EQ(U8(state.errorText), "Validation failed");
  EXPECT_EQ(state.errorPosition, -1);
  ASSERT_EQ(ScriptBuilder_DeleteStep(&state, 1), 1);
  // Success resets what a failure had set: the message becomes empty, the position -1, and the
  // state's error text goes, so the marker disappears from the list.
  EXPECT_EQ(ScriptBuilder_Validate(&state, &message, &position), 1);
  EXPECT_TRUE(message.empty());
  EXPECT_EQ(position, -1);
  EXPECT_TRUE(state.errorText.empty());
  EXPECT_EQ(Lines(), (std::vector<std::string>{"1. Set Variable [$var = 0]"}));
}

TEST_F(ScriptBuilderStateTest, SaveRevertAndTheUnsavedCheck) {
  std::u16string status;
  // Name and binding are passed in because they are compared as currently typed, not as the state
  // holds them. An untouched new script counts as unchanged although it was never stored, while a
  // different name alone counts as a change.
  EXPECT_FALSE(ScriptBuilder_HasUnsavedChanges(state, u"New Script", u""));
  EXPECT_TRUE(ScriptBuilder_HasUnsavedChanges(state, u"Other", u""));
  EXPECT_EQ(ScriptBuilder_Revert(&state), 0);  // never saved
  Insert({u"loop"});
  EXPECT_TRUE(ScriptBuilder_HasUnsavedChanges(state, u"New Script", u""));
  // Save validates before it writes, so a malformed tree leaves the table empty. The status says
  // step 1, counted from 1, and the quoted message says node 0 for the same step.
  EXPECT_EQ(ScriptBuilder_Save(&state, u"New Script", u"", &status), 0);
  EXPECT_EQ(U8(status), "Cannot save: syntax error at step 1: Malformed action tree: unclosed 'loop' at node 0");
  EXPECT_EQ(Stored("count(*)"), "0");

  Insert({u"end_loop"});
  // Name and binding are trimmed before they are stored, and the state takes over the trimmed
  // texts.
  ASSERT_EQ(ScriptBuilder_Save(&state, u"  Nightly  ", u" on_open ", &status), 1) << U8(status);
  // A copy, not a reference, so that it can show the later save kept the id.
  const std::u16string id = state.scriptId;
  // rfind with start 0 looks at the very beginning only, which makes this a prefix test.
  EXPECT_EQ(U8(id).rfind("scr_", 0), 0u);
  EXPECT_EQ(U8(state.scriptName), "Nightly");
  EXPECT_EQ(U8(state.triggerBinding), "on_open");
  // The status quotes the stored modified_at, so the two can be compared without knowing the time.
  EXPECT_EQ(U8(status), "Saved successfully at " + Stored("modified_at"));
  EXPECT_FALSE(ScriptBuilder_HasUnsavedChanges(state, u"Nightly", u"on_open"));
  Insert({u"show_all"});
  // A script that already has an id is updated in place: the same id, still one row, and a new
  // body.
  ASSERT_EQ(ScriptBuilder_Save(&state, u"Nightly", u"on_open", &status), 1);
  EXPECT_EQ(state.scriptId, id);
  EXPECT_EQ(Stored("count(*)"), "1");
  EXPECT_NE(Stored("body").find("show_all"), std::string::npos);

  // Edits, then Revert: the saved steps, name and binding come back.
  ASSERT_EQ(ScriptBuilder_DeleteStep(&state, 0), 1);
  // The name is changed in memory only, so finding the saved row must not depend on the state's
  // current name.
  state.scriptName = u"Changed";
  EXPECT_EQ(ScriptBuilder_Revert(&state), 1);
  EXPECT_EQ(Types(), "loop,end_loop,show_all");
  EXPECT_EQ(U8(state.scriptName), "Nightly");
  EXPECT_EQ(U8(state.triggerBinding), "on_open");

  // A second new script under a name in use fails with the database's message.
  ScriptBuilderState other;
  ScriptBuilder_Load(&other, file.db, u"Nightly");
  EXPECT_EQ(other.scriptId, id);
  EXPECT_EQ(Types(), "loop,end_loop,show_all");
  ScriptBuilderState fresh;
  // Loading an unknown name keeps that name but leaves the id empty, which marks the script as new
  // for the Save below.
  ScriptBuilder_Load(&fresh, file.db, u"Not There");
  EXPECT_EQ(U8(fresh.scriptName), "Not There");
  EXPECT_TRUE(fresh.scriptId.empty());
  // With no id this is an insert, not an update of the existing Nightly, so the unique script_name
  // stops it and the row count stays 1.
  EXPECT_EQ(ScriptBuilder_Save(&fresh, u"Nightly", u"", &status), 0);
  EXPECT_EQ(U8(status), "Save Error: Failed to save script: UNIQUE constraint failed: _dbb_scripts.script_name");
  EXPECT_EQ(Stored("count(*)"), "1");
}

TEST_F(ScriptBuilderStateTest, TheInspectorEditsTheMembersEachKindWrites) {
  // Some rows pin down how Apply treats its input: " Paris " keeps its blanks because it is data,
  // " desc " is trimmed and becomes direction 2, " 1" becomes true, and "12" is written as a
  // number. The last row needs the delimiter j because its text contains a closing parenthesis
  // followed by a quote.
  const struct {
    const char16_t* type;
    const char* firstLabel;
    const char* secondLabel;
    bool secondEnabled;
    const char16_t* first;
    const char16_t* second;
    const char* json;  // the step's members after Apply, without id and type
  } cases[] = {
      {u"set_variable", "Variable Name:", "Value Expression:", true, u"$n", u"1 + 2",
       R"("name":"$n","expr":"1 + 2")"},
      {u"if", "Condition Expression:", "(Expression evaluated as boolean)", false, u"a > 1", u"ignored",
       R"("condition":"a > 1")"},
      {u"perform_script", "Script Name:", "Parameter Expr:", true, u"Other", u"$x",
       R"("script":"Other","param_expr":"$x")"},
      {u"set_field", "Field Name:", "Value:", true, u"city", u" Paris ", R"("field":"city","value":" Paris ")"},
      {u"go_to_record", "Target (first/next/prev/last):", "Record ID (if by_id):", true, u"by_id", u"12",
       R"("target":"by_id","record_id":12)"},
      {u"confirm", "Message Text:", "Dialog Title:", true, u"Sure?", u"Ask", R"("message":"Sure?","title":"Ask")"},
      {u"clear_field", "Field Name:", "", false, u"notes", u"", R"("field":"notes")"},
      {u"sort", "Field Name:", "Direction (ASC/DESC):", true, u"name", u" desc ", R"("field":"name","direction":2)"},
      {u"goto_layout", "Layout Name:", "", false, u"Invoices", u"", R"("layout":"Invoices")"},
      {u"export", "Format (csv/json):", "File Path:", true, u"json", u"/tmp/out.json",
       R"("format":"json","path":"/tmp/out.json")"},
      {u"last_error", "Target Variable:", "", false, u"$err", u"", R"("target":"$err")"},
      {u"delete_record", "Ask first (1/0):", "", false, u"0", u"", R"("prompt":false)"},
      {u"new_child_record", "Ask first (1/0):", "", false, u" 1", u"", R"("prompt":true)"},
      {u"Run_JavaScript", "Value / Parameter:", "Expression / Formula:", true, u"v", u"log(1)",
       R"j("code":"log(1)")j"},
  };
  for (const auto& c : cases) {
    // Reloading empties the list, so the inserted step is the whole JSON array and its members end
    // with "}]".
    ScriptBuilder_Load(&state, file.db, u"");
    ASSERT_EQ(ScriptBuilder_InsertStep(&state, c.type, -1), 1);
    const ScriptInspectorView view = ScriptBuilder_InspectorView(ScriptBuilder_SelectedStep(&state));
    EXPECT_EQ(U8(view.header), "Action: " + U8(c.type));
    EXPECT_EQ(U8(view.firstLabel), c.firstLabel) << U8(c.type);
    EXPECT_EQ(U8(view.secondLabel), c.secondLabel) << U8(c.type);
    EXPECT_TRUE(view.firstEnabled);
    EXPECT_EQ(view.secondEnabled, c.secondEnabled) << U8(c.type);
    // Text for a disabled second box is dropped: the "if" case passes "ignored", and only the
    // condition is written.
    ASSERT_EQ(ScriptBuilder_ApplyInspector(&state, c.first, c.second), 1);
    const std::string json = U8(ActionTree_ToJson(state.steps.steps.empty() ? ActionStepList{} : state.steps));
    // The generated id comes first and can't be predicted, so the text is cut at the type. The
    // search from index 1 then skips the leading comma and finds the one after the type, which
    // leaves for example "name":"$n","expr":"1 + 2"}].
    const std::string members = json.substr(json.find(",\"type\""));
    EXPECT_EQ(members.substr(members.find(',', 1) + 1), std::string(c.json) + "}]") << U8(c.type);
  }
  // What the inspector shows reads back what was applied.
  const ScriptInspectorView sort = [&] {
    ScriptBuilder_Load(&state, file.db, u"");
    ScriptBuilder_InsertStep(&state, u"sort", -1);
    ScriptBuilder_ApplyInspector(&state, u"name", u"DESC");
    return ScriptBuilder_InspectorView(ScriptBuilder_SelectedStep(&state));
  }();
  EXPECT_EQ(U8(sort.secondText), "DESC");
  EXPECT_EQ(U8(ActionTree_ToText(state.steps.steps[0])), "Sort Records [name DESC]");
  // A null step, as with no selection, gives a view with a header but both boxes disabled.
  const ScriptInspectorView none = ScriptBuilder_InspectorView(nullptr);
  EXPECT_EQ(U8(none.header), "No step selected");
  EXPECT_FALSE(none.hasStep || none.firstEnabled || none.secondEnabled);
  // A step still exists here, but without a selection Apply has no target and returns 0.
  state.steps.selected = -1;
  EXPECT_EQ(ScriptBuilder_ApplyInspector(&state, u"x", u"y"), 0);
}

}  // namespace
