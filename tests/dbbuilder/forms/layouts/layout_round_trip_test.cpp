// Layout definitions through a real _dbb_layouts row: what the designer writes, what it keeps of
// what it read, and how it refuses stored texts it cannot use.
#include <gtest/gtest.h>

#include <functional>

#include "dbbuilder/forms/designer/designer_table.h"
#include "dbbuilder/forms/layouts/layout_json.h"
#include "dbbuilder/forms/layouts/layout_json_copy.h"
#include "dbbuilder/forms/layouts/layout_load.h"
#include "dbbuilder/forms/layouts/layout_save.h"
#include "tests/dbbuilder/forms/designer/designer_fixture.h"

namespace DesignerTest {
namespace {

using Json = nlohmann::ordered_json;

// Store and StoredText go to the row directly, past the designer, so a test can put in any text
// and see exactly what SaveLayout wrote. LoadLayoutJson and SaveLayout then work on designer_,
// whose kind selects the row.
class LayoutRoundTrip : public DesignerFixture {
 protected:
  void SetUp() override {
    DesignerFixture::SetUp();
    OpenDb("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT);", u"t");
  }
  // The text is not checked here, so broken JSON can be stored on purpose. A failed ASSERT leaves
  // only this helper, not the calling test.
  void Store(const std::string& json, const std::u16string& kind = u"form") {
    ASSERT_TRUE(SaveDbbLayout(designer_.db, u"t", u"t Form", kind, Utf8ToUtf16(json)));
  }
  std::string StoredText(const std::u16string& kind = u"form") { return U8(GetLayoutJson(designer_.db, u"t", kind)); }
  // Parsing throws on bad JSON, so a damaged row ends the test at once.
  Json Stored(const std::u16string& kind = u"form") { return Json::parse(StoredText(kind)); }
  // Load what is stored, save it back unchanged, and parse the result.
  Json RoundTrip(const std::string& json, const std::u16string& kind = u"form") {
    Store(json, kind);
    // Must be set before the load, which looks for the row under this kind.
    designer_.kind = kind;
    EXPECT_EQ(LoadLayoutJson(&designer_), 1) << U8(designer_.error_text);
    EXPECT_EQ(SaveLayout(&designer_), 1) << U8(designer_.error_text);
    // Read under the designer's kind rather than the argument, because a load may replace it with
    // the one named in the text.
    return Stored(designer_.kind);
  }
};

// Every value under the widgets: integers only, never true or false.
void ExpectNoBooleansOrFractions(const Json& value, const std::string& where) {
  EXPECT_FALSE(value.is_boolean()) << where;
  EXPECT_FALSE(value.is_number_float()) << where;
  // Scalars end the recursion. The path names object keys and shows array elements as [], for
  // instance w_2/triggers/on_enter.
  if (value.is_structured())
    for (auto it = value.begin(); it != value.end(); ++it)
      ExpectNoBooleansOrFractions(it.value(), where + "/" + (value.is_object() ? it.key() : std::string("[]")));
}

TEST_F(LayoutRoundTrip, AFormWidgetKeepsWhatTheDesignerDoesNotModel) {
  const Json root = RoundTrip(R"({"kind":"form","width":640,"height":480,"widgets":[
      {"id":"w_1","type":"static_text","template":"Hello","x":10},
      {"id":"w_2","type":"button","label":"Go","text":"Run","anchor_right":true,"action_tree":[{"step":"beep"}],
       "triggers":{"on_enter":[]}}]})");
  EXPECT_EQ(root["version"], 1);
  EXPECT_EQ(root["kind"], "form");
  EXPECT_EQ(root["width"], 640);
  const Json& w1 = root["widgets"][0];
  EXPECT_EQ(w1["template"], "Hello");
  // The source has only "template"; the save writes its text under both names.
  EXPECT_EQ(w1["raw_template"], "Hello");
  EXPECT_EQ(w1["type"], "static_text");
  const Json& w2 = root["widgets"][1];
  EXPECT_EQ(w2["label"], "Go");
  EXPECT_EQ(w2["text"], "Run");
  // A stored true does not count as the integer 1, so the flag is written as 0.
  EXPECT_EQ(w2["anchor_right"], 0);
  EXPECT_EQ(w2["action_tree"], Json::parse(R"([{"step":"beep"}])"));
  EXPECT_EQ(w2["triggers"], Json::parse(R"({"on_enter":[]})"));
  for (const Json& w : root["widgets"]) {
    // Neither source widget has rules, yet the array is written for both, and a form widget never
    // names a band.
    EXPECT_TRUE(w.contains("conditional_format_rules"));
    EXPECT_TRUE(w["conditional_format_rules"].is_array());
    EXPECT_FALSE(w.contains("band"));
    ExpectNoBooleansOrFractions(w, U8(Utf8ToUtf16(w["id"].get<std::string>())));
  }
  EXPECT_EQ(designer_.layout_exists, 1);
  EXPECT_EQ(designer_.dirty, 0);
}

TEST_F(LayoutRoundTrip, TheReferenceScanFindsTheFieldIdAsWritten) {
  const std::u16string id = EnsureFieldId(designer_.db, u"t", u"name");
  Store(R"({"widgets":[{"id":"w_1","type":"field","field_id":")" + U8(id) + R"(","column":"old"}]})");
  ASSERT_EQ(LoadLayoutJson(&designer_), 1);
  // The field id decides: the stored column "old" gives way to the field's present name.
  EXPECT_EQ(designer_.widgets[0].column, u"name");
  ASSERT_EQ(SaveLayout(&designer_), 1);
  const std::string text = StoredText();
  // Searched as raw text, including the space after the colon, because a scan for this spelling
  // would miss a more compact dump.
  EXPECT_NE(text.find("\"field_id\": \"" + U8(id) + "\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"column\": \"name\""), std::string::npos) << text;
}

TEST_F(LayoutRoundTrip, AListWritesItsBandsAndWarnsOfAWidgetOutsideItsBand) {
  MakeList();
  designer_.layout_name = u"t List";
  // The header is off, yet header_band is still written below because w_1 sits in it.
  designer_.has_header = 0;
  Add(u"w_1", 0, 0, 50, 20, 0, 0, 0, 0, u"header");
  // A widget without a band goes to the body and is written without a "band" member.
  Add(u"w_2", 0, 4, 50, 20, 0, 0, 0, 0, u"");
  Add(u"w_3", 0, 10, 50, 30, 0, 0, 0, 0, u"body");
  Add(u"w_4", 0, 10, 50, 30, 0, 0, 0, 0, u"form");  // no band of a list: checked, not written
  designer_.widgets[2].column = u"name";
  ASSERT_EQ(SaveLayout(&designer_), 1);
  // Both w_3 and w_4 reach down to 10 + 30 = 40, past the body height of 32, and the warning names
  // the later one. A warning does not stop the save.
  EXPECT_EQ(U8(designer_.warning_text), "Warning: Widget 'w_4' exceeds band bounds in band 'form'.");
  designer_.widgets.pop_back();
  ASSERT_EQ(SaveLayout(&designer_), 1);
  EXPECT_EQ(U8(designer_.warning_text), "Warning: Widget 'w_3' exceeds band bounds in band 'body'.");
  const Json root = Stored(u"list");
  EXPECT_EQ(root["kind"], "list");
  EXPECT_FALSE(root.contains("widgets"));
  ASSERT_TRUE(root.contains("header_band"));
  EXPECT_EQ(root["header_band"]["height"], 40);
  EXPECT_EQ(root["header_band"]["widgets"][0]["band"], "header");
  const Json& body = root["body_band"];
  EXPECT_EQ(body["height"], 32);
  ASSERT_EQ(body["widgets"].size(), 2u);
  EXPECT_FALSE(body["widgets"][0].contains("band"));
  EXPECT_EQ(body["widgets"][1]["band"], "body");
  // A list writes the column as "column_name", where a form writes "column".
  EXPECT_EQ(body["widgets"][1]["column_name"], "name");
  EXPECT_FALSE(root.contains("footer_band"));
}

TEST_F(LayoutRoundTrip, AListWithoutABodyHeightIsRefusedAndNothingIsStored) {
  MakeList();
  designer_.body_height = 0;
  Add(u"w_1", 0, 0, 50, 20, 0, 0, 0, 0, u"body");
  EXPECT_EQ(SaveLayout(&designer_), 0);
  EXPECT_EQ(U8(designer_.error_text), "List layout requires a valid body_band with height > 0");
  // The height is checked before anything is written, so no row appears.
  EXPECT_EQ(DbbTest::QueryInt(designer_.db, "SELECT COUNT(*) FROM _dbb_layouts"), 0);
}

TEST_F(LayoutRoundTrip, StoredKindWinsAndUnmodelledRootAndBandMembersSurvive) {
  const Json root = RoundTrip(R"({"kind":"LIST","on-open":"Start","body_band":{"height":50,"action_tree":[{"step":"open"}],
      "widgets":[{"id":"w_7","column_name":"name"}]},"footer_band":{"widgets":[]}})",
                              u"list");
  // The stored "LIST" is matched without regard to case and kept in lower case.
  EXPECT_EQ(designer_.kind, u"list");
  EXPECT_EQ(designer_.body_height, 50);
  EXPECT_EQ(designer_.has_header, 0);
  EXPECT_EQ(designer_.has_footer, 1);
  // The footer band has no height in the text, so it gets 40, and the save writes that out.
  EXPECT_EQ(designer_.footer_height, 40);
  EXPECT_EQ(root["on-open"], "Start");
  EXPECT_EQ(root["kind"], "list");
  EXPECT_EQ(root["body_band"]["action_tree"], Json::parse(R"([{"step":"open"}])"));
  EXPECT_EQ(root["body_band"]["widgets"][0]["column_name"], "name");
  EXPECT_EQ(root["footer_band"]["height"], 40);
}

TEST_F(LayoutRoundTrip, AStoredOnOpenSurvivesTenMoves) {
  Store(R"({"kind":"form","on-open":[{"step":"beep"}],"canvas_w":900,"canvas_h":700,
            "widgets":[{"id":"w_1","x":40,"y":40,"width":50,"height":20}]})");
  // Choosing the table also loads its stored layout, which is where the widget comes from.
  SetDesignerTable(&designer_, u"t");
  ASSERT_EQ(designer_.widgets.size(), 1u);
  for (int i = 0; i < 10; ++i) {
    // The press follows the widget's centre: 40 + 50 / 2 = 65 at first, then 10 further each
    // round, at y 40 + 20 / 2 = 50.
    Down(65 + 10 * i, 50);  // the middle, away from the handles
    Move(75 + 10 * i, 50, kDesignerAlt);
    Up(75 + 10 * i, 50);
  }
  EXPECT_EQ(designer_.widgets[0].x, 140);
  // The test never calls SaveLayout, so the moves themselves stored the layout, and on-open had to
  // survive each of those saves.
  const Json root = Stored();
  EXPECT_EQ(root["on-open"], Json::parse(R"([{"step":"beep"}])"));
  EXPECT_EQ(root["canvas_w"], 900);
  EXPECT_EQ(root["widgets"][0]["x"], 140);
  EXPECT_EQ(steps_.size(), 10u);
}

TEST_F(LayoutRoundTrip, MissingAndRepeatedIdsGetTheNextFreeOne) {
  const Json root = RoundTrip(R"({"widgets":[{"x":1},{"id":"w_2"},{"x":3},{"id":"w_2"},{"id":"w_1","x":5}]})");
  std::vector<std::string> ids;
  for (const Json& w : root["widgets"]) ids.push_back(w["id"]);
  // The ids in use are gathered before new ones are given out; otherwise the first widget would
  // take w_1, which the last one holds. With w_1 and w_2 taken, the gaps get w_3 and w_4, and the
  // second w_2 becomes w_5.
  EXPECT_EQ(ids, (std::vector<std::string>{"w_3", "w_2", "w_4", "w_5", "w_1"}));
}

TEST_F(LayoutRoundTrip, AKeptTextIsWrittenOverAndOneThatNoLongerParsesIsLeftOut) {
  // Modelled members overwrite the kept ones in place: "label" survives at the front, "bad"
  // becomes 1 and "old" becomes "a". The text is assigned in the same statement because a further
  // Add may move the widgets and leave the reference dangling.
  Add(u"a", 1, 2, 30, 20).raw_json = u"{\"label\":\"L\",\"x\":\"bad\",\"id\":\"old\"}";
  Add(u"b", 1, 2, 30, 20).raw_json = u"{\"label\":";
  ASSERT_EQ(SaveLayout(&designer_), 1);
  const Json root = Stored();
  EXPECT_EQ(root["widgets"][0].dump().substr(0, 30), R"({"label":"L","x":1,"id":"a","t)");
  EXPECT_FALSE(root["widgets"][1].contains("label"));
  EXPECT_EQ(root["widgets"][1]["x"], 1);
}

TEST_F(LayoutRoundTrip, PortalColumnsAreWrittenTrimmedWithoutBlankParts) {
  Add(u"p", 0, 0, 200, 100).type = u"portal";
  // Split at the commas and trimmed, this gives name, an empty part that is dropped, and qty.
  designer_.widgets[0].visible_columns = u" name , ,  qty ";
  designer_.widgets[0].sort_direction = u"ASC";
  designer_.widgets[0].row_height = 24;
  ASSERT_EQ(SaveLayout(&designer_), 1);
  const Json p = Stored()["widgets"][0];
  EXPECT_EQ(p["visible_columns"], Json::parse(R"(["name","qty"])"));
  EXPECT_EQ(p["allow_add"], 0);
  EXPECT_EQ(p["row_height"], 24);
  EXPECT_FALSE(p.contains("column"));
}

TEST_F(LayoutRoundTrip, StoredTextsItCannotUseAreRefusedWithASentence) {
  struct Case {
    std::string json;
    std::u16string kind;
    int64_t loaded;
    std::string error;
    // Tells whether the widgets from before survive. Syntax, root type and depth are checked
    // before the model is touched, while the missing or zero-height body band is found only after
    // it was emptied.
    bool model_kept;
  } cases[] = {
      {"{\"widgets\": [", u"form", 0, "The stored layout is not valid JSON.", true},
      {"[1, 2]", u"form", 0, "The stored layout is not a JSON object.", true},
      {std::string(300, '[') + std::string(300, ']'), u"form", 0,
       "The stored layout is nested too deeply (more than 200 levels).", true},
      {R"({"kind":"list"})", u"list", 0, "List layout missing required body_band", false},
      {R"({"kind":"list","body_band":{"height":0}})", u"list", 0, "List layout requires body_band height > 0", false},
      {R"({"widgets":[1,"x",{"id":"ok"}]})", u"form", 1, "", false},
  };
  for (const Case& c : cases) {
    designer_.widgets.clear();
    // A marker widget: finding it afterwards means the load left the model alone.
    Add(u"keep", 0, 0, 10, 10);
    // The cases use two kinds, so a row left from an earlier case is removed first.
    DbbTest::Exec(file_->path, "DELETE FROM _dbb_layouts;");
    Store(c.json, c.kind);
    designer_.kind = c.kind;
    EXPECT_EQ(LoadLayoutJson(&designer_), c.loaded) << c.json.substr(0, 40);
    EXPECT_EQ(U8(designer_.error_text), c.error);
    EXPECT_EQ(!designer_.widgets.empty() && designer_.widgets[0].id == u"keep", c.model_kept) << c.json.substr(0, 40);
  }
  EXPECT_EQ(designer_.widgets.size(), 1u);  // the last case: only the object element
  DbbTest::Exec(file_->path, "DELETE FROM _dbb_layouts;");
  EXPECT_EQ(LoadLayoutJson(&designer_), 0);  // nothing stored
  designer_.db = nullptr;
  EXPECT_EQ(LoadLayoutJson(&designer_), 0);
  EXPECT_EQ(SaveLayout(&designer_), 0);
}

TEST_F(LayoutRoundTrip, AListLoadRecreatesTheBandCanvasesOnlyInAnExistingContainer) {
  int created = 0;
  designer_.calls.create_band_canvases = [&created](DbbLayoutDesigner*) { ++created; };
  Store(R"({"kind":"list","body_band":{"height":30,"widgets":[]}})", u"list");
  designer_.kind = u"list";
  ASSERT_EQ(LoadLayoutJson(&designer_), 1);
  EXPECT_EQ(created, 0);  // no container
  // Any nonzero container will do here, since only the callback and gadget_exists look at it in
  // this test.
  designer_.container = 5;
  ASSERT_EQ(LoadLayoutJson(&designer_), 1);
  EXPECT_EQ(created, 1);
  // The container number is still set but its gadget is reported gone, so the load succeeds
  // without making canvases.
  designer_.calls.gadget_exists = [](int64_t) { return false; };
  ASSERT_EQ(LoadLayoutJson(&designer_), 1);
  EXPECT_EQ(created, 1);
}

TEST_F(LayoutRoundTrip, CutAndRetypedTextsLoadOrAreRefusedAndWhatLoadsSavesAgain) {
  const std::string good =
      R"({"kind":"list","on-open":"x","header_band":{"height":40,"widgets":[{"id":"h","type":"static_text"}]},)"
      R"("body_band":{"height":32,"widgets":[{"id":"w_1","column_name":"name","conditional_format_rules":)"
      R"([{"condition":"a","bold":true}],"on_enter":[{"step":"beep"}],"type":"portal","visible_columns":["a"]}]}})";
  // Every cut of the text, and the text with each member value replaced by values of other types.
  std::vector<std::string> texts;
  // Takes the prefixes of length 0, 3, 6 and so on; the empty one is skipped further down.
  for (size_t n = 0; n < good.size(); n += 3) texts.push_back(good.substr(0, n));
  for (const char* swap : {"null", "true", "-1e308", "\"s\"", "[]", "{}", "18446744073709551616"}) {
    std::string text = good;
    for (size_t at = text.find(':'); at != std::string::npos; at = text.find(':', at + 1)) {
      std::string variant = text;
      const size_t end = variant.find_first_of(",}", at + 1);
      // Only scalar values are swapped. If a bracket opens before the next comma or closing brace,
      // the value is an array or object and is passed over; "height":40 does qualify and becomes,
      // say, "height":null. Each variant starts from the unchanged text, so it has one swap.
      if (end == std::string::npos || variant.find_first_of("[{", at + 1) < end) continue;
      variant.replace(at + 1, end - at - 1, swap);
      texts.push_back(variant);
    }
  }
  for (const std::string& text : texts) {
    DbbTest::Exec(file_->path, "DELETE FROM _dbb_layouts;");
    if (text.empty()) continue;
    Store(text, u"list");
    designer_.kind = u"list";
    if (LoadLayoutJson(&designer_) == 1) {
      // A swapped height can load and still leave no usable body, and a list without one is
      // refused on saving, so the expected result depends on body_height.
      EXPECT_EQ(SaveLayout(&designer_), designer_.body_height > 0 ? 1 : 0) << text;
      EXPECT_TRUE(nlohmann::ordered_json::accept(StoredText(u"list"))) << text;
    } else {
      EXPECT_FALSE(designer_.error_text.empty()) << text;
    }
  }
}

TEST(LayoutJsonLimits, ATooLargeTextIsRefusedBeforeItIsRead) {
  LayoutJson out;
  std::u16string error;
  // One unit over the limit and nothing but spaces, which is no valid JSON either. Getting the
  // size message shows that the length is checked first.
  EXPECT_EQ(ParseLayoutText(std::u16string(size_t(kLayoutTextMaxUnits) + 1, u' '), &out, &error), 0);
  EXPECT_EQ(U8(error), "The stored layout is too large to open (more than 32 Mi characters).");
  // Brackets inside strings do not count toward the nesting.
  const std::string deepInString = "{\"a\": \"" + std::string(500, '[') + "\\\"\"}";
  // The escaped quote does not end the string, so the depth count has to follow escapes as well as
  // quotes.
  EXPECT_EQ(ParseLayoutText(Utf8ToUtf16(deepInString), &out, &error), 1) << U8(error);
  const std::string exactly200 = std::string(200, '[') + std::string(200, ']');
  // The limit is inclusive: 200 levels pass. An array root is accepted at this stage; the demand
  // for an object comes later, in the load.
  EXPECT_EQ(ParseLayoutText(Utf8ToUtf16(exactly200), &out, &error), 1);
}

TEST(LayoutJsonCopy, WholeNumbersBecomeIntegersAndOrderIsKept) {
  const Json source = Json::parse(R"({"b":2.0,"a":[2.5,true,null,"s",{"z":-3.0,"y":1e30}],"c":18446744073709551615})");
  Json copy;
  // 2.0 and -3.0 turn into 2 and -3, while 2.5 has a fraction and stays. 1e30 is whole but too
  // large for a 64-bit integer, so it remains a floating-point number; 18446744073709551615 just
  // fits as unsigned and is kept exactly.
  JsonCopyValue(source, &copy);
  EXPECT_EQ(copy.dump(), R"({"b":2,"a":[2.5,true,null,"s",{"z":-3,"y":1e+30}],"c":18446744073709551615})");
  EXPECT_TRUE(copy["b"].is_number_integer());
}

}  // namespace
}  // namespace DesignerTest
