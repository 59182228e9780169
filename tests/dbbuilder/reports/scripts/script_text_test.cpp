// The step lines, the numbered step-list line and the JavaScript preview.
#include "dbbuilder/reports/scripts/script_text.h"

#include <gtest/gtest.h>

#include "dbbuilder/reports/scripts/action_compiler.h"
#include "dbbuilder/reports/scripts/action_tree_json.h"
#include "tests/dbbuilder/reports/scripts/script_test_text.h"

using namespace Dbb;
using namespace ScriptTest;

// The tables name only the fields a case sets; the rest keep their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

// Each case builds an ActionStep by hand and compares the one line ActionTree_ToText makes of it.
// The type is matched without regard to case (If, NEW_RECORD), and some spellings without the
// underscore pass too (endloop, exitloop). A type that is not recognised, such as setvariable or
// "else if" with a blank, comes back as its own text, without its arguments.
TEST(ScriptText, StepLines) {
  const struct {
    // Designated initializers have to follow the order in which ActionStep declares its fields, so
    // a new case lists them as the others do: name, expr, value, then field.
    ActionStep step;
    // The expected line in UTF-8. Set Variable prefers expr over value, so 5 wins over 0, and
    // value shows when expr is empty. Sort reads directions 0 and 1 as ASC and 2 as DESC. Each
    // level indents by four blanks, so level 2 gives eight. JavaScript is cut to 30 code points,
    // not UTF-16 units: 29 emoji and the x stay, though they take 59 units.
    const char* line;
  } cases[] = {
      {{.type = u"If", .expr = u"$n > 1"}, "If ($n > 1)"},
      {{.type = u"else"}, "Else"},
      {{.type = u"else_if", .expr = u"x"}, "Else If (x)"},
      {{.type = u"end_if"}, "End If"},
      {{.type = u"endloop"}, "End Loop"},
      {{.type = u"exitloop"}, "Exit Loop"},
      {{.type = u"set_variable", .name = u"$x", .expr = u"5", .value = u"0"}, "Set Variable [$x = 5]"},
      {{.type = u"set_variable", .name = u"$x", .value = u"0"}, "Set Variable [$x = 0]"},
      {{.type = u"perform_script", .name = u"Tally"}, "Perform Script [Tally]"},
      {{.type = u"exit_script", .expr = u"1"}, "Exit Script [1]"},
      {{.type = u"last_error", .name = u"e"}, "Get Last Error [e]"},
      {{.type = u"run_javascript", .expr = u"0123456789012345678901234567890123456789"},
       "JavaScript: 012345678901234567890123456789"},
      {{.type = u"run_javascript", .expr = u"\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600"
                                           u"\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600"
                                           u"\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600"
                                           u"\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600"
                                           u"\U0001F600x\U0001F600y"},
       "JavaScript: \xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80"
       "\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80"
       "\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80"
       "\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80"
       "\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80x"},
      {{.type = u"go_to_record", .target = u"next"}, "Go to Record [next]"},
      {{.type = u"NEW_RECORD"}, "New Record"},
      {{.type = u"new_child_record"}, "New Child Record"},
      {{.type = u"duplicate_record"}, "Duplicate Record"},
      {{.type = u"delete_record"}, "Delete Record"},
      {{.type = u"set_field", .value = u"v", .field = u"f"}, "Set Field [f = v]"},
      {{.type = u"clear_field", .field = u"f"}, "Clear Field [f]"},
      {{.type = u"find", .expr = u"a = 1"}, "Find Records [a = 1]"},
      {{.type = u"show_all"}, "Show All Records"},
      {{.type = u"sort", .field = u"f", .direction = 0}, "Sort Records [f ASC]"},
      {{.type = u"sort", .field = u"f", .direction = 1}, "Sort Records [f ASC]"},
      {{.type = u"sort", .field = u"f", .direction = 2}, "Sort Records [f DESC]"},
      {{.type = u"goto_layout", .layout = u"Main"}, "Go to Layout [Main]"},
      {{.type = u"show_message", .message = u"Hi"}, "Show Custom Dialog [Hi]"},
      {{.type = u"confirm", .message = u"Sure?"}, "Confirm Dialog [Sure?]"},
      {{.type = u"export", .format = u"csv", .path = u"/tmp/o.csv"}, "Export Records [csv -> /tmp/o.csv]"},
      {{.type = u"setvariable", .name = u"x"}, "setvariable"},
      {{.type = u"else if"}, "else if"},
      {{.type = u"loop", .level = 2}, "        Loop"},
  };
  // The type is printed on a mismatch, since the loop alone does not tell which row failed.
  for (const auto& c : cases) EXPECT_EQ(U8(ActionTree_ToText(c.step)), c.line) << U8(c.step.type);
}

TEST(ScriptText, StepListLines) {
  ActionStepList list;
  // Reading the JSON succeeds although the if and the loop are not closed; block structure is
  // checked at compilation, as the Preview test shows. Reading also sets the levels: the loop
  // inside the if gets level 1.
  ASSERT_EQ(ActionTree_FromJson(&list, u"[{\"type\":\"if\"},{\"type\":\"find\"},{\"type\":\"loop\"}]", nullptr), 1);
  // The index counts from 0 and the printed number from 1, so index 2 gives "3.". Five blanks
  // follow: one separator and four for level 1. An error index of -1 means no step is marked.
  EXPECT_EQ(U8(ActionTree_StepListLine(list.steps[2], 2, -1, u"")), "3.     Loop");
  // The error text is appended when the error index equals the step's own index, here 2 and 2.
  EXPECT_EQ(U8(ActionTree_StepListLine(list.steps[2], 2, 2, u"Malformed action tree: unclosed 'loop' at node 2")),
            "3.     Loop  << [ERROR: Malformed action tree: unclosed 'loop' at node 2]");
  // The error belongs to step 2, so step 0 stays unmarked. An If without an expression keeps its
  // empty parentheses.
  EXPECT_EQ(U8(ActionTree_StepListLine(list.steps[0], 0, 2, u"x")), "1. If ()");
}

TEST(ScriptText, Preview) {
  EXPECT_EQ(U8(ActionTree_PreviewJs(ActionStepList{}, 0)), "// (Empty script - no steps)");
  ActionStepList list;
  ASSERT_EQ(ActionTree_FromJson(&list, u"[{\"id\":\"s1\",\"type\":\"show_all\"},{\"id\":\"s2\",\"type\":\"loop\"}]", nullptr), 1);
  // A failed compilation is returned as JavaScript comment lines instead of code. The node number
  // counts from 0, so the second step is node 1.
  EXPECT_EQ(U8(ActionTree_PreviewJs(list, 0)), "// Compilation error:\n// Malformed action tree: unclosed 'loop' at node 1");
  // Dropping the unclosed loop leaves show_all alone, which compiles.
  list.steps.pop_back();
  EXPECT_EQ(U8(ActionTree_PreviewJs(list, 0)), "db.showAll();\n");
  // With the last argument 1, a dbb_debug.step call carrying the step's id goes before the step's
  // own code.
  EXPECT_EQ(U8(ActionTree_PreviewJs(list, 1)), "dbb_debug.step(\"s1\");\ndb.showAll();\n");
}

}  // namespace
