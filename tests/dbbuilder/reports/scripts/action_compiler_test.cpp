// The action-tree compiler as exact text: one table of (tree, debug, output) for what compiles,
// one of (tree, message, node) for what stops, and the hostile inputs (names spliced into code,
// control characters in literals, deep nesting, numbers beyond the 64-bit range).
#include "dbbuilder/reports/scripts/action_compiler.h"

#include <gtest/gtest.h>

#include <limits>

#include "dbbuilder/reports/scripts/js_literals.h"
#include "tests/dbbuilder/reports/scripts/script_test_text.h"

using namespace ScriptTest;
using namespace std::string_literals;

namespace {

// One row of the table: the tree is compiled with the given debug flag and must succeed with
// exactly the expected text, line ends included.
struct GoldenCase {
  // Type names match whatever their case, padding or word separator: " Set_Field ", "setfield" and
  // "set_field" all give db.setField.
  const char* tree;
  // With 1, a dbb_debug.step call carries the node's own id, or its position when it has none. The
  // call sits where the script stays valid: before an if, inside the braces of an else or a loop,
  // and after the closing brace of an endif. An else at node 2 gives "} else {" and then
  // dbb_debug.step(2), because a call between the brace and the else would be a syntax error.
  // Inside a loop the call runs again on each turn.
  int debug;
  const char* expected;
};

// A non-blank string in expr is trimmed and spliced in as code, so "  $a + 1  " wins over value 9.
// A blank expr, or a number in its place, falls through to value, which is written as a literal.
// Record ids are truncated and held to the 64-bit range: 7.8 gives 7 and 1e300 gives
// 9223372036854775807. An id of -1e300 or the text "42" does not select by_id, so with no target
// the result is "first". An id of 42 beats the target "next".
const GoldenCase kGolden[] = {
    // Empty trees.
    {"", 0, ""},
    {"    ", 0, ""},
    {"[]", 0, ""},
    {"[ ]", 0, ""},
    {"\n[]\n", 0, ""},
    // A single object is a tree of one node; a single-quoted text reads on the retry.
    {R"~({"type":"show_all"})~", 0, "db.showAll();\n"},
    {R"~([{'type':'show_all'}])~", 0, "db.showAll();\n"},
    // Debug ids: position, string, truncated number, other types as the literal of their literal.
    {R"~([1, 2, {"type":"show_all"}])~", 1,
     "dbb_debug.step(0);\nthrow new Error(\"unsupported action: 1\");\n"
     "dbb_debug.step(1);\nthrow new Error(\"unsupported action: 2\");\n"
     "dbb_debug.step(2);\ndb.showAll();\n"},
    {R"~([{"id":"step_7","type":"show_all"}])~", 1, "dbb_debug.step(\"step_7\");\ndb.showAll();\n"},
    {R"~([{"id":12.9,"type":"show_all"}])~", 1, "dbb_debug.step(12);\ndb.showAll();\n"},
    {R"~([{"id":true,"type":"show_all"}])~", 1, "dbb_debug.step(\"true\");\ndb.showAll();\n"},
    {R"~([{"id":{"a":"b"},"type":"show_all"}])~", 1, "dbb_debug.step(\"{\\\"a\\\": \\\"b\\\"}\");\ndb.showAll();\n"},
    {R"~([{"id":"x\"); evil(); (\"","type":"show_all"}])~", 1,
     "dbb_debug.step(\"x\\\"); evil(); (\\\"\");\ndb.showAll();\n"},
    // The debug lines of an if/else block, and the block lines without them.
    {R"~([{"type":"if","condition":" $n > 1 "},{"type":"set_field","field":"a","value":"1"},{"type":"else"},
        {"type":"set_field","field":"a","value":"2"},{"type":"endif"}])~",
     1,
     "dbb_debug.step(0);\nif ($n > 1) {\ndbb_debug.step(1);\ndb.setField(\"a\", \"1\");\n} else {\n"
     "dbb_debug.step(2);\ndbb_debug.step(3);\ndb.setField(\"a\", \"2\");\n}\ndbb_debug.step(4);\n"},
    {R"~([{"type":"if","expr":"a"},{"type":"Else If","predicate":"b"},{"type":"else_if","condition":false},
        {"type":"elseif","condition":7.9},{"type":"else"},{"type":"END IF"}])~",
     0, "if (a) {\n} else if (b) {\n} else if (false) {\n} else if (7) {\n} else {\n}\n"},
    {R"~([{"type":"if","condition":""},{"type":"endif"},{"type":"if","condition":null},{"type":"end_if"},
        {"type":"if","Condition":"x"},{"type":"endif"}])~",
     0, "if (true) {\n}\nif (true) {\n}\nif (true) {\n}\n"},
    {R"~([{"type":"loop"},{"type":"if","condition":"$i > 3"},{"type":"exit_loop"},{"type":"endif"},{"type":"end_loop"}])~",
     0, "while (true) {\nif ($i > 3) {\nbreak;\n}\n}\n"},
    {R"~([{"type":"loop"},{"type":"break"},{"type":"End Loop"}])~", 1,
     "while (true) {\ndbb_debug.step(0);\ndbb_debug.step(1);\nbreak;\n}\ndbb_debug.step(2);\n"},
    // set_variable and last_error.
    {R"~([{"type":"set_variable"}])~", 0, "var $var = null;\n"},
    {R"~([{"type":"set_variable","name":" total ","value":5}])~", 0, "var $total = 5;\n"},
    {R"~([{"type":"set variable","name":"$$total","value":"five"}])~", 0, "var $$total = \"five\";\n"},
    {R"~([{"type":"setvariable","variable":"x","expr":"  $a + 1  ","value":9}])~", 0, "var $x = $a + 1;\n"},
    {R"~([{"type":"set_variable","name":"x","expr":"  ","value":[1,2.5]}])~", 0, "var $x = [1, 2.5];\n"},
    {R"~([{"type":"set_variable","name":"x","expr":3,"value":true}])~", 0, "var $x = true;\n"},
    {R"~([{"type":"last_error","target":"err"},{"type":"lasterror"},{"type":"get_last_error","name":"$e"}])~", 0,
     "var $err = db.getLastError();\ndb.getLastError();\nvar $e = db.getLastError();\n"},
    // perform_script.
    {R"~([{"type":"perform_script","script":"Tally","param_expr":"$n * 2","parameter":"p"}])~", 0,
     "db.runScript(\"Tally\", $n * 2);\n"},
    {R"~([{"type":"run script","script_name":"Tally","parameter":"p"}])~", 0, "db.runScript(\"Tally\", \"p\");\n"},
    {R"~([{"type":"runscript","name":"Tally","param":{"k":1}}])~", 0, "db.runScript(\"Tally\", {\"k\": 1});\n"},
    {R"~([{"type":"performscript","script":"Tally"}])~", 0, "db.runScript(\"Tally\");\n"},
    // exit_script.
    {R"~([{"type":"exit_script","result":"$total"},{"type":"exitscript","value":4},{"type":"exit script","expr":"  "},
        {"type":"exit_script"}])~",
     0, "return $total;\nreturn 4;\nreturn;\nreturn;\n"},
    // go_to_record.
    {R"~([{"type":"go_to_record","target":"PREVIOUS"},{"type":"gotorecord","to":" Last "},{"type":"goto_record"},
        {"type":"go_to_record","target":"next","record_id":42},{"type":"go_to_record","mode":"by_id"},
        {"type":"go_to_record","rec_id":7.8,"target":5},{"type":"go_to_record","record_id":"42"}])~",
     0,
     "db.goToRecord(\"prev\");\ndb.goToRecord(\"last\");\ndb.goToRecord(\"first\");\n"
     "db.goToRecord(\"by_id\", 42);\ndb.goToRecord(\"by_id\", 0);\ndb.goToRecord(\"by_id\", 7);\n"
     "db.goToRecord(\"first\");\n"},
    {R"~([{"type":"go_to_record","record_id":1e300},{"type":"go_to_record","record_id":-1e300},
        {"type":"go_to_record","record_id":18446744073709551615}])~",
     0,
     "db.goToRecord(\"by_id\", 9223372036854775807);\ndb.goToRecord(\"first\");\n"
     "db.goToRecord(\"by_id\", 9223372036854775807);\n"},
    // Prompts and their defaults.
    {R"~([{"type":"delete_record"},{"type":"new_record"},{"type":"newchildrecord"},{"type":"newrecord","prompt":1},
        {"type":"deleterecord","prompt":"no"},{"type":"new_child_record","prompt":"yes"},
        {"type":"delete_record","prompt":false},{"type":"duplicate_record"}])~",
     0,
     "db.deleteRecord(true);\ndb.newRecord(false);\ndb.newChildRecord(false);\ndb.newRecord(true);\n"
     "db.deleteRecord(true);\ndb.newChildRecord(false);\ndb.deleteRecord(false);\ndb.duplicateRecord();\n"},
    // set_field values always reach the host as strings; clear_field.
    {R"~([{"type":"set_field","field":"f","value":3.9},{"type":"setfield","field_name":"f","value":true},
        {"type":"set_field","field":"f","value":null},{"type":"set_field","field":"f","value":"a\"b\nc\\d"},
        {"type":" Set_Field ","field":"f"},{"type":"clear_field","field":"g"},{"type":"clearfield"}])~",
     0,
     "db.setField(\"f\", \"3\");\ndb.setField(\"f\", \"1\");\ndb.setField(\"f\", \"\");\n"
     "db.setField(\"f\", \"a\\\"b\\nc\\\\d\");\ndb.setField(\"f\", \"\");\ndb.clearField(\"g\");\ndb.clearField(\"\");\n"},
    // find, sort, layouts, messages, export.
    {R"~([{"type":"find","predicate":"age > ?","params":[18, "x"]},{"type":"find","predicate":"a","params":"no"}])~", 0,
     "db.find(\"age > ?\", [18, \"x\"]);\ndb.find(\"a\");\n"},
    {R"~([{"type":"sort","field":"n","direction":"DESC"},{"type":"sort","column":"n","direction":"descending"},
        {"type":"sort","col_name":"n","direction":0},{"type":"sort","field":"n"},{"type":"sort","field":"n","dir":2.7},
        {"type":"sort","field":"n","direction":null}])~",
     0,
     "db.sort(\"n\", 2);\ndb.sort(\"n\", 1);\ndb.sort(\"n\", 0);\ndb.sort(\"n\", 1);\ndb.sort(\"n\", 2);\n"
     "db.sort(\"n\", 1);\n"},
    {R"~([{"type":"goto_layout","layout":"Main"},{"type":"gotolayout","layout_name":"List"}])~", 0,
     "db.goToLayout(\"Main\");\ndb.goToLayout(\"List\");\n"},
    {R"~([{"type":"show_message","message":"Hi"},{"type":"showmessage","text":"Hi","title":""},
        {"type":"confirm","message":"Sure?"},{"type":"confirm","message":"Sure?","title":7}])~",
     0,
     "app.showMessage(\"Hi\", \"Message\");\napp.showMessage(\"Hi\", \"\");\napp.confirm(\"Sure?\", \"Confirm\");\n"
     "app.confirm(\"Sure?\", \"Confirm\");\n"},
    {R"~([{"type":"export","format":"JSON","path":"/tmp/o.json"},{"type":"export","format":"xml","target":"/tmp/o"},
        {"type":"export"}])~",
     0, "db.export(\"json\", \"/tmp/o.json\");\ndb.export(\"csv\", \"/tmp/o\");\ndb.export(\"csv\", \"\");\n"},
    // run_javascript's four endings.
    {R"~([{"type":"run_javascript","code":"a()"},{"type":"js","script":"b();"},{"type":"javascript","source":"c()\n"},
        {"type":"runjavascript","code":""}])~",
     0, "a();\nb();\nc()\n\n;\n"},
    // Nodes that compile to a throw.
    {R"~([5, {"x":1}, {"type":"fly"}, {"type":3}])~", 0,
     "throw new Error(\"unsupported action: 5\");\n"
     "throw new Error(\"unsupported action: missing type: {\\\"x\\\": 1}\");\n"
     "throw new Error(\"unsupported action: {\\\"type\\\": \\\"fly\\\"}\");\n"
     "throw new Error(\"unsupported action: missing type: {\\\"type\\\": 3}\");\n"},
};

// EXPECT is used throughout the loop so that one failing row does not hide the rest; the tree text
// in each message tells which row it was.
TEST(ActionCompiler, GoldenOutputs) {
  for (const GoldenCase& g : kGolden) {
    const Compiled c = Compile(g.tree, g.debug);
    // Success does not mean that each node was understood. A node of unknown or missing type
    // compiles to a throw, so the script fails when it reaches that node, and the compiler still
    // returns 1.
    EXPECT_EQ(c.result, 1) << g.tree << "\n" << c.error;
    EXPECT_EQ(c.out, g.expected) << g.tree;
    EXPECT_EQ(c.error, "") << g.tree;
    // The node is -1 whenever no single node is to blame, which includes success.
    EXPECT_EQ(c.node, -1) << g.tree;
  }
}

// One tree that must be refused, with the whole message and the node it blames.
struct ErrorCase {
  const char* tree;
  const char* message;
  // Zero-based position in the top-level array, or -1 when the document as a whole is at fault.
  int node;
};

// An else, elseif or closing node is judged by the innermost open block: in loop, if, end_loop the
// open block is the if, so end_loop fails although a loop is open outside it. An else or elseif
// takes the place of the if it continues, so if, elseif, elseif is reported as an unclosed
// 'elseif' at node 2, not as an 'if' at node 0. exit_loop is different: it needs a loop somewhere
// around it, and may stand inside an if within that loop. Messages use one fixed spelling, so "End
// If" is reported as 'endif'.
const ErrorCase kErrors[] = {
    {R"~([{"type":"if"},{"type":"else"},{"type":"else"}])~", "Malformed action tree: 'else' at node 2 without preceding 'if'", 2},
    {R"~([{"type":"if"},{"type":"else"},{"type":"elseif"}])~", "Malformed action tree: 'elseif' at node 2 without preceding 'if'", 2},
    {R"~([{"type":"loop"},{"type":"if"},{"type":"end_loop"}])~", "Malformed action tree: 'end_loop' at node 2 without preceding 'loop'", 2},
    {R"~([{"type":"endif"}])~", "Malformed action tree: 'endif' at node 0 without preceding 'if'", 0},
    {R"~([{"type":"loop"},{"type":"End If"},{"type":"end_loop"}])~", "Malformed action tree: 'endif' at node 1 without preceding 'if'", 1},
    {R"~([{"type":"if"},{"type":"exit_loop"},{"type":"endif"}])~", "Malformed action tree: 'exit_loop' at node 1 outside of any loop", 1},
    {R"~([{"type":"else"}])~", "Malformed action tree: 'else' at node 0 without preceding 'if'", 0},
    {R"~([{"type":"if"},{"type":"loop"}])~", "Malformed action tree: unclosed 'loop' at node 1", 1},
    {R"~([{"type":"if"},{"type":"else"}])~", "Malformed action tree: unclosed 'else' at node 1", 1},
    {R"~([{"type":"if"},{"type":"elseif"},{"type":"elseif"}])~", "Malformed action tree: unclosed 'elseif' at node 2", 2},
    // Names that are spliced into the code must be identifiers.
    {R"~([{"type":"show_all"},{"type":"set_variable","name":"a = 1; app.showMessage(\"x\"); //","value":1}])~",
     "Invalid variable name '$a = 1; app.showMessage(\"x\"); //' at node 1", 1},
    {R"~([{"type":"set_variable","name":"my total"}])~", "Invalid variable name '$my total' at node 0", 0},
    {R"~([{"type":"set_variable","name":"x-y"}])~", "Invalid variable name '$x-y' at node 0", 0},
    {R"~([{"type":"set_variable","name":"x\u2028y"}])~", "Invalid variable name '$x\xE2\x80\xA8y' at node 0", 0},
    {R"~([{"type":"last_error","target":"e;evil()"}])~", "Invalid variable name '$e;evil()' at node 0", 0},
    // Documents that are not trees.
    {"5", "Action tree must be a JSON array", -1},
    {R"~("[]")~", "Action tree must be a JSON array", -1},
};

TEST(ActionCompiler, BlockFaultsAndBadDocuments) {
  for (const ErrorCase& e : kErrors) {
    const Compiled c = Compile(e.tree);
    EXPECT_EQ(c.result, 0) << e.tree;
    EXPECT_EQ(c.error, e.message) << e.tree;
    EXPECT_EQ(c.node, e.node) << e.tree;
    // Nothing compiled before the fault is handed out: the row with show_all at node 0 and a bad
    // variable name at node 1 must not leave db.showAll() in the output.
    EXPECT_EQ(c.out, "") << e.tree;
  }
  const Compiled bad = Compile(R"~([{"type":}])~");
  EXPECT_EQ(bad.result, 0);
  // Searching from position 0 with rfind tests the start of the text only. What follows the prefix
  // is the parser's own wording, so the test does not depend on it.
  EXPECT_EQ(bad.error.rfind("Invalid JSON: ", 0), 0u) << bad.error;
  EXPECT_EQ(bad.node, -1);
  // The quote retry turns an apostrophe inside a string into a quote as well: still not JSON.
  const Compiled overflow = Compile(R"~([{"type":"go_to_record","record_id":1e400}])~");
  // 1e400 does not fit a double and is refused while parsing. 1e300 does fit, so in the golden
  // table it reaches the compiler, which brings it down to the 64-bit range.
  EXPECT_EQ(overflow.error.rfind("Invalid JSON: ", 0), 0u) << overflow.error;
  // The dangling comma makes the first read fail; the retry then turns it's into a string that
  // ends too early, so the text is refused either way.
  const Compiled apostrophe = Compile(R"~([{"type":"show_message","message":"it's"}, ])~");
  EXPECT_EQ(apostrophe.error.rfind("Invalid JSON: ", 0), 0u) << apostrophe.error;
}

TEST(ActionCompiler, SlotsAndValidation) {
  // Starting values that no call here would produce, so that a slot left alone can be told from a
  // slot written.
  std::u16string error = u"old";
  int node = 99;
  // Without an output slot the call stops before it looks at the tree: it writes the error but
  // leaves node at 99.
  EXPECT_EQ(Dbb::DBB_CompileActionTreeToJS(u"[]", nullptr, &error, 0, &node), 0);
  EXPECT_EQ(error, u"Output string pointer is null");
  EXPECT_EQ(node, 99);
  std::u16string out = u"stale";
  // The error and node slots are optional even when the tree is faulty, and the output slot is
  // still emptied, so stale text cannot be taken for a script.
  EXPECT_EQ(Dbb::DBB_CompileActionTreeToJS(u"[{\"type\":\"endif\"}]", &out, nullptr, 1, nullptr), 0);
  EXPECT_EQ(out, u"");
  // Validation needs no output slot. On success it also writes both other slots: error still held
  // the null pointer message and node still held 99.
  EXPECT_EQ(Dbb::DBB_ValidateActionTree(u"[{\"type\":\"if\"},{\"type\":\"endif\"}]", &error, &node), 1);
  EXPECT_EQ(error, u"");
  EXPECT_EQ(node, -1);
  // An unclosed block is blamed on the node that opened it, here node 0, and not on the last node
  // of the tree.
  EXPECT_EQ(Dbb::DBB_ValidateActionTree(u"[{\"type\":\"loop\"},{\"type\":\"show_all\"}]", &error, &node), 0);
  EXPECT_EQ(error, u"Malformed action tree: unclosed 'loop' at node 0");
  EXPECT_EQ(node, 0);
}

TEST(ActionCompiler, NestingIsBoundedWhereTheTreeIsParsed) {
  // None of the million brackets is closed, yet the message is about depth: the limit stops the
  // read at the 257th bracket, long before the end of the text is reached.
  const Compiled deep = Compile(std::string(1000000, '['));
  EXPECT_EQ(deep.result, 0);
  EXPECT_EQ(deep.error, "Invalid JSON: nesting deeper than 256 levels");
  EXPECT_EQ(deep.node, -1);
  // Closed, too: the limit is on depth, not on well-formedness.
  EXPECT_EQ(Compile(std::string(257, '[') + std::string(257, ']')).error, "Invalid JSON: nesting deeper than 256 levels");
  // 256 levels are fine: the node at level 2 holds the other 255, written back as its literal.
  const Compiled ok = Compile(std::string(256, '[') + std::string(256, ']'));
  EXPECT_EQ(ok.result, 1) << ok.error;
  // The outermost bracket pair is the tree itself and its one element is an unsupported node, so
  // 256 - 1 = 255 pairs appear in the message.
  EXPECT_EQ(ok.out, "throw new Error(\"unsupported action: " + std::string(255, '[') + std::string(255, ']') + "\");\n");
}

TEST(ActionCompiler, StepCountIsBounded) {
  std::string steps = "[0";
  // The text already holds one step, so counting from 1 brings it to exactly kActionTreeMaxSteps,
  // the largest count accepted.
  for (size_t i = 1; i < Dbb::kActionTreeMaxSteps; ++i) steps += ",0";
  // The zeros are unsupported actions that compile to throws, which is enough for a result of 1;
  // only the count matters here.
  EXPECT_EQ(Compile(steps + "]").result, 1);
  // One more step makes 100001. The fault belongs to the tree as a whole, so no node is named.
  const Compiled over = Compile(steps + ",0]");
  EXPECT_EQ(over.result, 0);
  EXPECT_EQ(over.error, "Action tree has more than 100000 steps");
  EXPECT_EQ(over.node, -1);
  // Members of a single node are not steps.
  std::string wide = R"~({"type":"show_all","list":[0)~";
  // Counting from 0 gives the list one element more than the step limit, so this would fail if
  // nested members were counted.
  for (size_t i = 0; i < Dbb::kActionTreeMaxSteps; ++i) wide += ",0";
  EXPECT_EQ(Compile(wide + "]}").out, "db.showAll();\n");
}

TEST(ActionCompiler, OverlongTextIsRefused) {
  // The two brackets take the text two characters past the limit. Its content is just an empty
  // array, which compiles when short, so length is the only reason left to refuse it.
  const std::string tree = "[" + std::string(Dbb::kActionTreeMaxLength, ' ') + "]";
  const Compiled c = Compile(tree);
  EXPECT_EQ(c.result, 0);
  EXPECT_EQ(c.error, "Invalid JSON: the action tree is longer than 4194304 characters");
}

TEST(JsLiterals, EscapesLeaveNothingRaw) {
  // The s suffix keeps the whole length; without it the string would end at the embedded zero
  // character. The letter after a hex escape must not be a hex digit, or it would become part of
  // the escape: g and i are fine where a to f would not be.
  const std::u16string text = u"a\\b\"c\nd\re\tf\x01g\0h\x1fi\u2028j\u2029k'l\u00e9\U0001F600"s;
  // U+2028 and U+2029 are escaped because JavaScript counts them as line terminators. The
  // apostrophe stays as it is, since the literals are double-quoted, and other non-ASCII text
  // passes through unchanged.
  EXPECT_EQ(U8(Dbb::DBB_JsEscapeString(text)),
            "a\\\\b\\\"c\\nd\\re\\tf\\u0001g\\u0000h\\u001fi\\u2028j\\u2029k'l\xC3\xA9\xF0\x9F\x98\x80");
  // The argument is an integer flag, and a nonzero value such as 2 counts as true, not just 1.
  EXPECT_EQ(Dbb::DBB_JsBoolText(2), u"true");
  EXPECT_EQ(Dbb::DBB_JsBoolText(0), u"false");
}

TEST(JsLiterals, JsonValues) {
  const struct {
    const char* json;
    // Fractions are rounded to ten decimals and trailing zeros dropped, so 1.23456789012345 gives
    // 1.2345678901, and 1E-11 gives 0 with no minus sign left on its negative.
    // 18446744073709551615 comes out ending in 616 because the nearest double is 2 to the power of
    // 64, while the lowest signed 64-bit number keeps all its digits.
    const char* literal;
  } cases[] = {
      {"null", "null"},
      {"true", "true"},
      {"2.5", "2.5"},
      {"0.1", "0.1"},
      {"1E-11", "0"},
      {"-1E-11", "0"},
      {"-3.0", "-3"},
      {"1.23456789012345", "1.2345678901"},
      {"1e20", "100000000000000000000"},
      {"-9223372036854775808", "-9223372036854775808"},
      {"18446744073709551615", "18446744073709551616"},
      {"\"a\\u0000\"", "\"a\\u0000\""},
      {"[]", "[]"},
      {"{}", "{}"},
      {R"~([1, [true, null], {"k\"": "v\n", "n": {}}])~", R"~([1, [true, null], {"k\"": "v\n", "n": {}}])~"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(U8(Dbb::DBB_JsonToJsLiteral(Dbb::ActionJson::parse(c.json))), c.literal) << c.json;
  // Values built in code may hold what no JSON text can (the parser refuses 1e400).
  EXPECT_EQ(Dbb::DBB_JsonToJsLiteral(Dbb::ActionJson(-std::numeric_limits<double>::infinity())), u"-Infinity");
  // A value built in code may be deeper than any parsed one: the writer has no recursion.
  Dbb::ActionJson deep = Dbb::ActionJson::array();
  // Points at the innermost array. Each array gets a single child, so no later insertion moves an
  // element that inner has already passed through.
  Dbb::ActionJson* inner = &deep;
  for (int i = 0; i < 100000; ++i) inner = &inner->emplace_back(Dbb::ActionJson::array());
  const std::u16string literal = Dbb::DBB_JsonToJsLiteral(deep);
  // The outer array and the 100000 nested ones make 100001 levels, with two brackets each and no
  // separators: 200002 characters.
  EXPECT_EQ(literal.size(), 200002u);
}

}  // namespace
