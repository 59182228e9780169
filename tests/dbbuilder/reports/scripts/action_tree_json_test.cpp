// The builder's action-tree document: reading (with its defaults and failures), writing back
// through a read, and the display levels.
#include "dbbuilder/reports/scripts/action_tree_json.h"

#include <gtest/gtest.h>

#include "dbbuilder/reports/scripts/action_tree_parse.h"
#include "tests/dbbuilder/reports/scripts/script_test_text.h"

using namespace Dbb;
using namespace ScriptTest;

// The tables name only the fields a case sets; the rest keep their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

// Reads into a list that already has content, so each caller also checks that old steps do not
// survive. The result and error pointers may be null when a case does not need them.
ActionStepList Read(const std::string& json, int* result = nullptr, std::string* error = nullptr) {
  ActionStepList list;
  list.steps.resize(3);  // whatever it held before is replaced
  // A valid position among the three old steps, so the -1 or 0 seen after a read must have been
  // written by it.
  list.selected = 2;
  std::u16string message = u"stale";
  const int r = ActionTree_FromJson(&list, U16(json), &message);
  if (result) *result = r;
  if (error) *error = U8(message);
  return list;
}

// Read, then written back.
std::string RoundTrip(const std::string& json) { return U8(ActionTree_ToJson(Read(json))); }

TEST(ActionTreeJson, EmptyTextsAndFailures) {
  // Blank text and an empty array mean the same: a successful read with no steps and nothing
  // selected.
  for (const char* empty : {"", "   ", "[]", "\n[]\n", "[ ]"}) {
    int result = 0;
    std::string error = "x";
    const ActionStepList list = Read(empty, &result, &error);
    EXPECT_EQ(result, 1) << empty;
    EXPECT_EQ(error, "") << empty;
    EXPECT_TRUE(list.steps.empty()) << empty;
    EXPECT_EQ(list.selected, -1) << empty;
  }
  // A single object is refused here, while the compiler accepts it as a tree of one node.
  const struct {
    const char* json;
    const char* error;  // the whole text, or its start when it ends in ": "
  } failures[] = {
      {R"~({"type":"find"})~", "Action tree must be a JSON array"},
      {"5", "Action tree must be a JSON array"},
      {R"~([{"type":}])~", "Invalid JSON: "},
      {R"~([{"type":"show_message","message":"it's"},])~", "Invalid JSON: "},
  };
  for (const auto& f : failures) {
    // Starts at the opposite of the expected result, so a read that never set it would be noticed.
    int result = 1;
    std::string error;
    const ActionStepList list = Read(f.json, &result, &error);
    EXPECT_EQ(result, 0) << f.json;
    EXPECT_EQ(error.rfind(f.error, 0), 0u) << f.json << " gave " << error;
    // Messages listed in full are compared again as a whole, because the prefix test above would
    // also accept extra text after them.
    if (std::string(f.error).back() != ' ') {
      EXPECT_EQ(error, f.error);
    }
    // A failed read empties the list as well; the three steps from before must not stay behind as
    // if they had been read.
    EXPECT_TRUE(list.steps.empty()) << f.json;
    EXPECT_EQ(list.selected, -1) << f.json;
  }
  std::string error;
  Read(std::string(1000000, '['), nullptr, &error);
  EXPECT_EQ(error, "Invalid JSON: nesting deeper than 256 levels");
  std::string many = "[{}";
  // One step is already in the text, so this loop ends one past the limit, at 100001.
  for (size_t i = 0; i < kActionTreeMaxSteps; ++i) many += ",{}";
  EXPECT_TRUE(Read(many + "]", nullptr, &error).steps.empty());
  EXPECT_EQ(error, "Action tree has more than 100000 steps");
  ActionStepList list;
  EXPECT_EQ(ActionTree_FromJson(&list, u"[1", nullptr), 0);  // no error slot
}

TEST(ActionTreeJson, StepsIdsAndTypes) {
  int result = 0;
  // The bare 1 is not an object and is skipped, but it keeps its place in the count: the find step
  // is named step_1 after its array position, although it is the first step in the list. The
  // numeric id 7 is not taken as an id either, so the last step becomes step_3.
  const ActionStepList list =
      Read(R"~([1, {"type":"find","predicate":"a = 1"}, {"id":"s9"}, {"id":7,"type":"SET_FIELD","field":"f","value":"v"}])~",
           &result);
  ASSERT_EQ(result, 1);
  ASSERT_EQ(list.steps.size(), 3u);
  // A read that yields steps selects the first one.
  EXPECT_EQ(list.selected, 0);
  EXPECT_EQ(list.steps[0].id, u"step_1");
  EXPECT_EQ(list.steps[0].type, u"find");
  EXPECT_EQ(list.steps[0].expr, u"a = 1");
  EXPECT_EQ(list.steps[1].id, u"s9");
  // A missing type is replaced by a placeholder name, while a given type keeps its spelling, as
  // SET_FIELD shows.
  EXPECT_EQ(list.steps[1].type, u"unknown");
  EXPECT_EQ(list.steps[2].id, u"step_3");
  EXPECT_EQ(list.steps[2].type, u"SET_FIELD");
  EXPECT_EQ(list.steps[2].value, u"v");
  // For set_field the value is also put in expr, the field that the writer prefers when the two
  // differ.
  EXPECT_EQ(list.steps[2].expr, u"v");
  // A single-quoted array reads on the retry.
  EXPECT_EQ(Read("[{'id':'a','type':'show_all'}]").steps.at(0).id, u"a");
}

TEST(ActionTreeJson, FieldReadings) {
  const ActionStepList list = Read(R"~([
      {"type":"set_variable","name":"a","value":3.9}, {"type":"set_variable","value":true},
      {"type":"set_variable","value":null}, {"type":"set_variable","value":"s"}, {"type":"set_variable"},
      {"type":"go_to_record","target":"next","record_id":"12"}, {"type":"go_to_record","record_id":1e300},
      {"type":"sort","field":"n"}, {"type":"sort","direction":"desc"}, {"type":"sort","direction":2.5},
      {"type":"new_record","prompt":true}, {"type":"delete_record","prompt":1},
      {"type":"if","expr":"x"}, {"type":"elseif","condition":5,"expr":"y"}])~");
  ASSERT_EQ(list.steps.size(), 14u);
  // The values of the first five steps: 3.9 is truncated, true becomes 1, null becomes 0, text is
  // kept and a missing value is empty.
  const char16_t* values[] = {u"3", u"1", u"0", u"s", u""};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(list.steps[i].value, values[i]) << i;
  EXPECT_EQ(list.steps[0].name, u"a");
  EXPECT_EQ(list.steps[5].target, u"next");
  // For go_to_record the value holds the record id. The text "12" is not a number, so it reads as
  // 0, while 1e300 in the next step is held to the largest 64-bit integer.
  EXPECT_EQ(list.steps[5].value, u"0");
  EXPECT_EQ(list.steps[6].value, u"9223372036854775807");
  // A missing direction defaults to 1, a text gives 0 and the number 2.5 is truncated to 2.
  EXPECT_EQ(list.steps[7].direction, 1);
  EXPECT_EQ(list.steps[8].direction, 0);
  EXPECT_EQ(list.steps[9].direction, 2);
  EXPECT_EQ(list.steps[10].prompt, 1);
  EXPECT_EQ(list.steps[11].prompt, 0);  // only JSON true asks
  EXPECT_EQ(list.steps[12].expr, u"x");
  EXPECT_EQ(list.steps[13].expr, u"");  // "condition" is present, so "expr" is not read
}

TEST(ActionTreeJson, WrittenBack) {
  // Just the fields that belong to a step's type are written, so the unknown type weird loses its
  // code. An empty condition or title is dropped, while an empty field, path or target is kept
  // where the step needs it. record_id appears only if the input had one: "x" comes back as 0. A
  // set_variable with an expr loses its value, and a numeric value comes back as text, 3.9 as "3".
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {R"~([{"id":"a","type":"SET_FIELD","field":"f","value":"v"}])~", R"~([{"id":"a","type":"SET_FIELD","field":"f","value":"v"}])~"},
      {R"~([{"id":"a","type":"set_field","field":"f","value":"v","expr":"e"}])~",
       R"~([{"id":"a","type":"set_field","field":"f","value":"e"}])~"},
      {R"~([{"id":"a","type":"set_field","expr":"e"}])~", R"~([{"id":"a","type":"set_field","field":"","value":"e"}])~"},
      {R"~([{"id":"a","type":"set_variable","name":"n","value":3.9}])~", R"~([{"id":"a","type":"set_variable","name":"n","value":"3"}])~"},
      {R"~([{"id":"a","type":"set_variable","name":"n","expr":"1+1","value":3}])~",
       R"~([{"id":"a","type":"set_variable","name":"n","expr":"1+1"}])~"},
      {R"~([{"id":"a","type":"go_to_record","record_id":"x"}])~", R"~([{"id":"a","type":"go_to_record","target":"","record_id":0}])~"},
      {R"~([{"id":"a","type":"go_to_record","target":"first"}])~", R"~([{"id":"a","type":"go_to_record","target":"first"}])~"},
      {R"~([{"id":"a","type":"sort","field":"n","direction":"up"}])~", R"~([{"id":"a","type":"sort","field":"n","direction":0}])~"},
      {R"~([{"id":"a","type":"sort"}])~", R"~([{"id":"a","type":"sort","field":"","direction":1}])~"},
      {R"~([{"id":"a","type":"js","code":"x()"}])~", R"~([{"id":"a","type":"js","code":"x()"}])~"},
      {R"~([{"id":"a","type":"newrecord","prompt":true}])~", R"~([{"id":"a","type":"newrecord","prompt":true}])~"},
      {R"~([{"id":"a","type":"new_record"}])~", R"~([{"id":"a","type":"new_record","prompt":false}])~"},
      {R"~([{"id":"a","type":"perform_script","script":"s","parameter":"p"}])~",
       R"~([{"id":"a","type":"perform_script","script":"s","parameter":"p"}])~"},
      {R"~([{"id":"a","type":"if","condition":""},{"id":"b","type":"endif","condition":"x"}])~",
       R"~([{"id":"a","type":"if"},{"id":"b","type":"endif"}])~"},
      {R"~([{"id":"a","type":"show_message","message":"m","title":""},{"id":"b","type":"confirm","message":"m","title":"t"}])~",
       R"~([{"id":"a","type":"show_message","message":"m"},{"id":"b","type":"confirm","message":"m","title":"t"}])~"},
      {R"~([{"id":"a","type":"export","format":"csv"},{"id":"b","type":"last_error"},{"id":"c","type":"exit_script","result":"1"}])~",
       R"~([{"id":"a","type":"export","format":"csv","path":""},{"id":"b","type":"last_error"},{"id":"c","type":"exit_script","result":"1"}])~"},
      {R"~([{"type":"weird","code":"x"}])~", R"~([{"id":"step_0","type":"weird"}])~"},
      {R"~([{"id":"a","type":"find","predicate":"q\"\u2028é"}])~", "[{\"id\":\"a\",\"type\":\"find\",\"predicate\":\"q\\\"\xE2\x80\xA8\xC3\xA9\"}]"},
  };
  // Compares exact text, so the order of the keys and the lack of spaces are part of what is
  // checked.
  for (const auto& c : cases) EXPECT_EQ(RoundTrip(c.in), c.out) << c.in;
  EXPECT_EQ(ActionTree_ToJson(ActionStepList{}), u"[]");
}

// Builds steps that have nothing but a type, since the levels depend on the types and their order
// alone.
std::vector<int64_t> Levels(std::initializer_list<const char16_t*> types) {
  ActionStepList list;
  for (const char16_t* t : types) list.steps.push_back(ActionStep{.type = t});
  ActionTree_ComputeLevels(&list);
  std::vector<int64_t> levels;
  for (const ActionStep& s : list.steps) levels.push_back(s.level);
  return levels;
}

TEST(ActionTreeJson, Levels) {
  using L = std::vector<int64_t>;
  // An else is shown level with its if, and the steps after it are indented again.
  EXPECT_EQ(Levels({u"if", u"set_field", u"else", u"set_field", u"endif"}), (L{0, 1, 0, 1, 0}));
  // A closing step with nothing open stays at 0; the level never goes negative here.
  EXPECT_EQ(Levels({u"endif", u"find"}), (L{0, 0}));
  EXPECT_EQ(Levels({u"loop", u"if", u"exit_loop", u"endif", u"end_loop"}), (L{0, 1, 2, 1, 0}));
  // Closing steps are not matched to the kind of block they close. End Loop ends the block opened
  // by IF and brings the level from 1 to 0, and the end if after it finds nothing open and stays
  // at 0. The compiler refuses such a tree, but the levels must still be usable for showing it.
  EXPECT_EQ(Levels({u"IF", u"Else If", u"show_all", u"End Loop", u"end if", u"find"}), (L{0, 0, 1, 0, 0, 0}));
}

}  // namespace
