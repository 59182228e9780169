// The list-layout view of a DB Builder window, offscreen through the runtime: reading layouts,
// what a paint shows (pixels of a grab against the view's colours), hit tests, clicks with the
// layout script runner filled with a recorder, keys and the wheel, the window's switch between
// the list, the form and the grid, what is logged while it repaints, and the global variables.
#include <algorithm>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dbbuilder/data/dbb_log.h"
#include "dbbuilder/data/expr/expr_context.h"
#include "dbbuilder/data/meta/meta_rows.h"
#include "dbbuilder/data/foundset/found_set.h"
#include "dbbuilder/data/foundset/found_set_count.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/data/sql/db_statement.h"
#include "dbbuilder/ui/form/edit/form_find.h"
#include "dbbuilder/ui/list/list_layout_geometry.h"
#include "dbbuilder/ui/list/list_layout_view.h"
#include "dbbuilder/ui/slots/dbb_ui_slots.h"
#include "dbbuilder/data/script_trust.h"
#include "dbbuilder/ui/window/dbb_commands.h"
#include "dbbuilder/ui/window/dbb_list_view.h"
#include "dbbuilder/ui/window/dbb_toolbar_row.h"
#include "dbbuilder/ui/window/dbb_view_modes.h"
#include "platform/ui/input/ui_keys.h"
#include "tests/dbbuilder/dbb_log_lines.h"
#include "tests/dbbuilder/ui/grid/dbb_grid_fixture.h"

namespace {

using namespace Dbb;

// 100 people; every third is done ('Yes'), qty = id.
constexpr char16_t kTables[] =
    u"CREATE TABLE people(id INTEGER PRIMARY KEY, name TEXT, qty INT, done TEXT);"
    u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100)"
    u" INSERT INTO people SELECT i, 'P' || i, i, CASE WHEN i % 3 = 0 THEN ' Yes' ELSE '0' END FROM n;"
    u"CREATE TABLE notes(id INTEGER PRIMARY KEY, body TEXT);"
    u"INSERT INTO notes VALUES (1, 'a'), (2, 'b');";

// Header 40, body 30, footer 40; in layout order, b_under comes before b_over, which covers it.
constexpr char kLayout[] = R"({
  "header_band": {"height": 40, "widgets": [
    {"id": "h_field", "type": "field", "x": 10, "y": 5, "width": 150, "height": 24},
    {"id": "h_go", "type": "button", "x": 400, "y": 5, "width": 100, "height": 24, "action_tree": "HEAD"}]},
  "body_band": {"height": 30, "action_tree": "BAND", "widgets": [
    {"id": "b_name", "type": "text", "binding": "people.name", "x": 0, "y": 0, "width": 200, "height": 30},
    {"id": "b_qty", "type": "text", "column": "QTY", "x": 210, "y": 0, "width": 100, "height": 30,
     "conditional_formats": [{"expression": "qty > 5", "fillColor": "#1E90FF"}]},
    {"id": "b_done", "type": "checkbox", "field": "done", "x": 320, "y": 0, "width": 20, "height": 30},
    {"id": "b_go", "type": "Button", "x": 400, "y": 5, "width": 100, "height": 20, "action_tree": "GO"},
    {"id": "b_under", "type": "text", "x": 600, "y": 0, "width": 100, "height": 30},
    {"id": "b_over", "type": "text", "x": 650, "y": 0, "width": 100, "height": 30},
    {"id": "b_missing", "type": "text", "binding": "nope", "x": 760, "y": 0, "width": 100, "height": 30}]},
  "footer_band": {"height": 40, "widgets": [
    {"id": "f_total", "type": "static_text", "x": 10, "y": 10, "width": 300, "height": 20,
     "raw_template": "Who: <<$$who>>"}]}
})";

// Doubles each single quote so the text can stand inside an SQL string literal: it's becomes
// it''s. Every byte is widened to one UTF-16 unit with no UTF-8 decoding, so only ASCII text comes
// through unchanged.
std::u16string Sql(const std::string& text) {
  std::u16string out;
  for (char c : text) {
    if (c == '\'') out += u'\'';
    out += char16_t(static_cast<unsigned char>(c));
  }
  return out;
}

// The first value joins table and kind, such as peoplelist, so a table can have a list row and a
// form row side by side. The statement ends in a semicolon, which lets callers append several rows
// to kTables. The last value is the date text that decides which layout of a table is the newest.
std::u16string LayoutRow(const std::string& table, const std::string& json, const std::string& kind = "list",
                         const std::string& at = "2026-01-02") {
  return u"INSERT INTO _dbb_layouts VALUES ('" + Sql(table + kind) + u"', '" + Sql(table) + u"', 'L', '" +
         Sql(kind) + u"', '" + Sql(json) + u"', '" + Sql(at) + u"');";
}

// One run of the layout script runner. The script tells which widget's or band's action ran, and
// the row, counted from 0, tells on which record.
struct Call {
  std::u16string script;
  int64_t row;
};

class ListLayout : public DbbGridTest::DbbGridFixture {
 protected:
  void SetUp() override {
    DbbGridFixture::SetUp();
    // LogCount reads the whole log file, so lines left from an earlier test would be added to this
    // one's counts.
    std::filesystem::remove(DbbLogPath());
    // Puts "js:" before the action's text and reports success with 1, so a test can tell from a
    // script alone which action it came from: the action_tree GO reaches the runner as js:GO.
    G_DbbScriptSlots.compileActionTreeToJS = [](const std::u16string& json, std::u16string* js, std::u16string*,
                                                int64_t, int64_t*) {
      *js = u"js:" + json;
      return int64_t(1);
    };
    DBB_Layout_SetScriptRunner([this](DbbListLayoutView* v, const std::u16string& script, int64_t row) {
      EXPECT_EQ(v, list());
      calls_.push_back({script, row});
    });
  }
  void TearDown() override {
    DbbGridFixture::TearDown();
    // The slots are emptied only after the base fixture has torn down, so their functions can
    // still be called during that step and must not refer to locals of the test body.
    G_DbbScriptSlots = {};
    G_DbbGlobalsSlots = {};
    std::filesystem::remove(DbbLogPath());
  }
  // A window on people with the list layout given, in the form view (so showing the list).
  void OpenList(const std::string& layout = kLayout) {
    ASSERT_TRUE(OpenWindow(kTables + LayoutRow("people", layout)));
    DbbScriptTrustAllow(G_DbbDatabase);  // the actions these tests click run
    SwitchDbbTable(u"people", session());
    SetDbbViewMode(1, session());
    Pump();
    ASSERT_TRUE(list()->Loaded);
  }
  DbbListLayoutView* list() const { return session()->list_view; }
  // Read from the canvas on each call, so positions counted from the bottom follow its real size.
  // With kLayout the footer starts at H() - 40.
  int H() const { return Ui::GadgetHeight(canvas()); }
  // A red mark in the corner: still there after an event means nothing was repainted.
  void Mark() {
    ASSERT_TRUE(Ui::StartDrawingCanvas(canvas()));
    Ui::Box(0, 0, 4, 4, Ui::Rgb(255, 0, 0));
    Ui::StopDrawing();
  }
  // Pixel (1, 1) lies inside the 4 by 4 box that Mark() draws. The grabbed image has to be freed
  // here, since the caller gets only the answer.
  bool Marked() {
    const int shot = Grab();
    const bool marked = Pixel(shot, 1, 1) == Ui::Rgb(255, 0, 0);
    Ui::FreeImage(shot);
    return marked;
  }
  void Click(int x, int y) {
    Mouse(Ui::Mouse_Press, x, y);
    Mouse(Ui::Mouse_Release, x, y);
  }
  // The top of a body band under kLayout's 40 pixel header, with bands of 30: BodyY(3) is 130. The
  // argument counts bands on the screen and not records; with TopRow at 95, band 7 shows row 102.
  static int BodyY(int64_t band) { return int(40 + 30 * band); }
  // Counts lines that contain the text, so a line holding it twice still counts once.
  static size_t LogCount(const std::string& needle) {
    const std::vector<std::string> lines = DbbTest::DbbLogLines();
    return size_t(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& l) { return l.find(needle) != std::string::npos; }));
  }

  std::vector<Call> calls_;
  // loads_ and listeners_ are members because the globals slots keep references to them, and those
  // slots stay filled until after the base fixture's teardown, when a local of the test body would
  // be gone.
  int loads_ = 0;
  std::vector<std::pair<DbbGlobalsListener, void*>> listeners_;
};

TEST_F(ListLayout, RefusedTextsLeaveTheViewAsItWasOrEmptiedWithoutABody) {
  OpenList();
  DbbListLayoutView* v = list();
  // None of these texts gives a JSON object, and each is refused before the old layout is touched:
  // the seven body widgets of kLayout are still there after every round.
  for (const char16_t* text : {u"", u"  \n ", u"not json", u"{\"body_band\": ", u"null"}) {
    EXPECT_EQ(DBB_ParseLayout(v, v->Source, nullptr, text), 0) << Utf16ToUtf8(text);
    EXPECT_EQ(v->BodyWidgets.size(), 7u) << "untouched";
  }
  // This text is valid JSON, but its body_band is a number. The refusal comes after the old layout
  // was dropped and the new header read, so the header has its one widget while body and footer
  // are empty. A result of 0 therefore does not mean that the view is unchanged.
  const std::u16string noBody = uR"({"header_band": {"height": 0, "widgets": [{"type": "text"}]}, "body_band": 3})";
  EXPECT_EQ(DBB_ParseLayout(v, v->Source, nullptr, noBody), 0);
  EXPECT_TRUE(v->BodyWidgets.empty());
  EXPECT_TRUE(v->FooterWidgets.empty());
  EXPECT_TRUE(v->BodyAction.empty());
  EXPECT_EQ(v->HasHeader, 1);
  EXPECT_EQ(v->HeaderWidgets.size(), 1u);
  EXPECT_EQ(v->Loaded, 1) << "a refusal keeps the flag";
  DBB_ListClearLayout(v);
  EXPECT_EQ(v->Loaded, 0);
  EXPECT_EQ(v->HeaderWidgets.size(), 0u);

  // A stored text of a million empty widgets: the band keeps the first ten thousand.
  std::u16string many = u"{\"body_band\": {\"widgets\": [{}";
  // Starts at 1 because the opening text already holds the first {}, which makes exactly 1,000,000
  // entries. Going over the limit is no refusal: the parse still returns 1.
  for (int i = 1; i < 1000000; ++i) many += u",{}";
  many += u"]}}";
  ASSERT_EQ(DBB_ParseLayout(v, v->Source, nullptr, many), 1);
  EXPECT_EQ(v->BodyWidgets.size(), 10000u);
}

TEST_F(ListLayout, WidgetFieldsKeysAliasesAndDefaults) {
  OpenList();
  DbbListLayoutView* v = list();
  const std::u16string text = uR"({
    "header_band": {"height": 0},
    "body_band": {"height": 0, "actions": {"actions": [1, 2.0, "x"]}, "widgets": [
      {"type": "TEXT", "column_name": "orders.total.x", "x": 5.9, "y": -2, "text": "T", "label": "L",
       "hide_when": "qty >", "template": "<<1>>", "actions": {"a": 1},
       "conditional_format_rules": [
         {"condition_expr": "1", "condition": "2", "fill_color": "#1E90FF", "text_color": "abc"},
         {"condition": "1", "fill_color": "1E90FF", "textColor": 255},
         {"fill_color": {"r": 1}}, 7]},
      {"id": 5, "column": 7, "label_text": "A", "label_x": 3, "hide_when_expr": "qty > 1"},
      "not an object"]},
    "footer_band": {"height": -5}})";
  ASSERT_EQ(DBB_ParseLayout(v, v->Source, nullptr, text), 1);
  EXPECT_EQ(v->HasHeader, 1);
  EXPECT_EQ(v->HeaderHeight, 0) << "a header of height 0 is kept";
  // A height of 0 is treated differently in each band: the body falls back to 32, while the header
  // keeps its 0. The footer's -5 is raised to 0.
  EXPECT_EQ(v->BodyHeight, 32);
  EXPECT_EQ(v->HasFooter, 1);
  EXPECT_EQ(v->FooterHeight, 0);
  // The band's actions object has an inner "actions" entry, and only that inner array is compiled.
  // The widget's {"a": 1} further down has no such entry and is compiled whole.
  EXPECT_EQ(v->BodyAction, u"js:[1,2,\"x\"]") << "a whole real is written as an integer";
  // Two of the three entries are kept: the plain string in the widgets array is skipped without
  // failing the parse.
  ASSERT_EQ(v->BodyWidgets.size(), 2u);
  const DbbListWidget& a = v->BodyWidgets[0];
  EXPECT_EQ(a.Type, u"text");
  // Of orders.total.x the second part is taken, so the table name in front and anything after the
  // column are dropped.
  EXPECT_EQ(a.Binding, u"total");
  EXPECT_EQ(a.Band, u"body");
  // A real is cut off and not rounded: 5.9 gives 5. A negative position such as the -2 for Y is
  // kept as it is.
  EXPECT_EQ(a.X, 5);
  EXPECT_EQ(a.Y, -2);
  EXPECT_EQ(a.Width, 120);
  EXPECT_EQ(a.Height, 24);
  EXPECT_EQ(a.LabelX, 5);
  // When a widget has both keys, "text" wins over "label". In the same way condition_expr wins
  // over condition in the first rule below.
  EXPECT_EQ(a.Label, u"T");
  EXPECT_EQ(a.Template, u"<<1>>");
  EXPECT_EQ(a.HideWhen, u"qty >");
  EXPECT_EQ(a.HideWhenExpr, nullptr) << "a compile error is not reported and leaves no expression";
  EXPECT_EQ(a.ActionScript, u"js:{\"a\":1}");
  ASSERT_EQ(a.Rules.size(), 3u);
  EXPECT_EQ(a.Rules[0].condition_text, u"1");
  // Colours hold red in the lowest byte, so #1E90FF is stored as 0xFF901E, which is 16748574, and
  // not as 0x1E90FF.
  EXPECT_EQ(a.Rules[0].fill_color, 0x1E | (0x90 << 8) | (0xFF << 16));
  EXPECT_EQ(a.Rules[1].fill_color, a.Rules[0].fill_color) << "with and without '#'";
  EXPECT_EQ(a.Rules[0].text_color, 0) << "'abc' is read as a decimal number";
  EXPECT_EQ(a.Rules[1].text_color, 255);
  // An object is no colour, and -1 stands for "no fill", since 0 is a real colour (black). This
  // rule has no condition text either, so nothing was compiled for it.
  EXPECT_EQ(a.Rules[2].fill_color, -1);
  EXPECT_EQ(a.Rules[2].condition, nullptr);
  const DbbListWidget& b = v->BodyWidgets[1];
  // The id in the text is the number 5, not a string, so the widget gets a made-up one: w_
  // followed by a number from 0 to 99999. Searching backwards from position 0 finds the prefix
  // only at the very start.
  EXPECT_EQ(b.Id.rfind(u"w_", 0), 0u);
  const int64_t n = std::stoll(Utf16ToUtf8(b.Id.substr(2)));
  EXPECT_TRUE(n >= 0 && n <= 99999) << Utf16ToUtf8(b.Id);
  EXPECT_EQ(b.Binding, u"") << "a binding must be a string";
  EXPECT_EQ(b.Label, u"A");
  EXPECT_EQ(b.LabelX, 3);
  EXPECT_NE(b.HideWhenExpr, nullptr);
}

TEST_F(ListLayout, PaintsBandsStripesSelectionFormatsChecksAndTexts) {
  OpenList();
  DbbListLayoutView* v = list();
  const DbbListColors& k = v->Colors;
  // Most band checks read x = 900, to the right of every widget in kLayout (the last one ends at
  // 860), so they see the band's own colours and no field.
  int shot = Grab();
  EXPECT_EQ(Pixel(shot, 900, 5), k.BandBack);
  EXPECT_EQ(Pixel(shot, 900, 39), k.BandLine);
  EXPECT_EQ(Pixel(shot, 900, BodyY(0) + 10), Ui::Rgb(45, 60, 85)) << "the selected row";
  EXPECT_EQ(Pixel(shot, 900, BodyY(1) + 10), k.OddRowBack);
  EXPECT_EQ(Pixel(shot, 900, BodyY(2) + 10), k.Background);
  EXPECT_EQ(Pixel(shot, 900, BodyY(1) - 1), k.BandLine);
  EXPECT_EQ(Pixel(shot, 900, H() - 20), k.BandBack);
  // The footer's line is its top pixel row, while the header and the body bands have theirs at the
  // bottom: row 39 for the header, row 69 for the first band.
  EXPECT_EQ(Pixel(shot, 900, H() - 40), k.BandLine);
  // qty > 5 from row 5 (qty 6): the rule's fill; before it the field's own.
  EXPECT_EQ(Pixel(shot, 210 + 97, BodyY(4) + 27), Ui::Rgb(38, 38, 38));
  EXPECT_EQ(Pixel(shot, 210 + 97, BodyY(5) + 27), 0x1E | (0x90 << 8) | (0xFF << 16));
  // done ' Yes' on row 2 (id 3): ticked; row 1 is not.
  const int box = (30 - 14) / 2;
  // The tick box is 14 pixels wide and high, centred in the 30 pixel band, so box is 8. Adding 7
  // to both corners reads its middle: x = 327 and, for band 2, y = 100 + 8 + 7 = 115.
  EXPECT_EQ(Pixel(shot, 327, BodyY(2) + box + 7), Ui::Rgb(80, 160, 255));
  EXPECT_EQ(Pixel(shot, 327, BodyY(1) + box + 7), Ui::Rgb(38, 38, 38));
  // The button starts at x = 400 and, in band 0, at y = 45. The pixel at 402, 47 is therefore its
  // face, and the one at 400, 47 its left border.
  EXPECT_EQ(Pixel(shot, 402, BodyY(0) + 7), Ui::Rgb(52, 56, 64)) << "a type 'Button' is drawn as a button";
  EXPECT_EQ(Pixel(shot, 400, BodyY(0) + 7), Ui::Rgb(85, 95, 110));
  Ui::FreeImage(shot);

  // Row -1 is passed for header and footer widgets, which belong to no record. An empty binding
  // and a binding that matches no column give different texts, so a layout mistake can be told
  // apart on the screen.
  EXPECT_EQ(DBB_ListFieldText(v, v->HeaderWidgets[0], -1, nullptr), u"[Unbound Field]");
  EXPECT_EQ(DBB_ListFieldText(v, v->BodyWidgets[6], 0, nullptr), u"[Unresolved: nope]");
  EXPECT_EQ(DBB_ListFieldText(v, v->BodyWidgets[0], 3, nullptr), u"P4") << "'people.name' binds name";
  EXPECT_EQ(DBB_ListFieldText(v, v->BodyWidgets[1], 3, nullptr), u"4") << "'QTY' finds qty";

  // Scrolled down: the first band shows TopRow.
  v->TopRow = 90;
  // Writing the fields directly neither clamps nor paints, hence the explicit draw. Record 91 then
  // appears in band 91 - 90 = 1.
  v->SelectedRow = 91;
  DBB_DrawLayout(v);
  shot = Grab();
  EXPECT_EQ(Pixel(shot, 900, BodyY(1) + 10), Ui::Rgb(45, 60, 85));
  EXPECT_EQ(Pixel(shot, 900, BodyY(10) + 10), k.Background) << "nothing below the last record";
  Ui::FreeImage(shot);
}

TEST_F(ListLayout, BandGeometryAtTheEdges) {
  // Only a body band: it starts at the top, and every band of the canvas counts.
  OpenList(R"({"body_band": {"height": 30}})");
  DbbListLayoutView* v = list();
  // The division rounds down, so a band cut off by the bottom edge is not counted as visible.
  EXPECT_EQ(DBB_ListVisibleRowCount(v), H() / 30);
  int shot = Grab();
  EXPECT_EQ(Pixel(shot, 500, 10), Ui::Rgb(45, 60, 85));
  EXPECT_EQ(Pixel(shot, 500, 29), v->Colors.BandLine);
  Ui::FreeImage(shot);

  // A footer taller than the canvas below the header: the first band still shows, the footer's
  // top stays at the header's bottom.
  const std::u16string tall = uR"({"header_band": {"height": 40}, "body_band": {"height": 30},
    "footer_band": {"height": 5000}})";
  ASSERT_EQ(DBB_ParseLayout(v, v->Source, nullptr, tall), 1);
  // Header and footer leave no room at all here, yet the count does not go below 1. Page keys and
  // scrolling work with this number, so 0 or a negative value would upset them.
  EXPECT_EQ(DBB_ListVisibleRowCount(v), 1);
  DBB_DrawLayout(v);
  shot = Grab();
  EXPECT_EQ(Pixel(shot, 500, 20), v->Colors.BandBack);
  EXPECT_EQ(Pixel(shot, 500, 39), v->Colors.BandLine);
  EXPECT_EQ(Pixel(shot, 500, 40), v->Colors.BandLine) << "the footer's line right below the header";
  EXPECT_EQ(Pixel(shot, 500, 200), v->Colors.BandBack);
  Ui::FreeImage(shot);
}

TEST_F(ListLayout, HitTestsZonesFirstWidgetAndEdges) {
  OpenList();
  DbbListLayoutView* v = list();
  // The zone is 0 for the header, 1 for the body and 2 for the footer. Outside the body the
  // expected row is -1, and a band hit beside its widgets gives an empty id.
  struct Case {
    int x, y, zone;
    int64_t row;
    const char16_t *id, *band;
  } cases[] = {
      {450, 10, 0, -1, u"h_go", u"header"},
      {900, 10, 0, -1, u"", u"header"},
      {675, BodyY(0) + 15, 1, 0, u"b_under", u"body"},  // under b_over, first in layout order
      {500, BodyY(2) + 25, 1, 2, u"b_go", u"body"},     // right and bottom edges
      {501, BodyY(2) + 25, 1, 2, u"", u"body"},
      {450, BodyY(2) + 26, 1, 2, u"", u"body"},
      {50, H() - 10, 2, -1, u"f_total", u"footer"},  // its bottom edge
  };
  for (const Case& c : cases) {
    // Row and id start with values that no case expects, so a hit test that leaves an output
    // unwritten fails, for instance when it does not set -1 in the header.
    int64_t row = 99;
    std::u16string id = u"?", band;
    int ox = 0, oy = 0;
    EXPECT_EQ(DBB_ListHitTest(v, c.x, c.y, &row, &id, &ox, &oy, &band), c.zone) << c.x << "," << c.y;
    EXPECT_EQ(row, c.row) << c.x << "," << c.y;
    EXPECT_EQ(id, c.id) << c.x << "," << c.y;
    EXPECT_EQ(band, c.band) << c.x << "," << c.y;
  }
  // Each output may be null when the caller wants only the zone.
  EXPECT_EQ(DBB_ListHitTest(v, 1, BodyY(0) + 1, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
  v->TopRow = 95;
  int64_t row = 0;
  // The row is TopRow plus the band, 95 + 7 = 102, with no check against the 100 records. Callers
  // must compare it with the row count before they use it.
  EXPECT_EQ(DBB_ListHitTest(v, 50, BodyY(7), &row, nullptr, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(row, 102) << "a row past the records is reported all the same";
}

TEST_F(ListLayout, ClicksSelectAndRunTheWidgetsActionOrTheBands) {
  OpenList();
  DbbListLayoutView* v = list();
  Click(450, BodyY(3) + 10);
  EXPECT_EQ(v->SelectedRow, 3);
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_EQ(calls_[0].script, u"js:GO") << "the button's action, not the band's";
  EXPECT_EQ(calls_[0].row, 3);
  EXPECT_EQ(session()->grid->CurRow, 3) << "the grid follows";
  EXPECT_EQ(Counter(), u"4 of 100");
  Click(50, BodyY(2) + 10);
  ASSERT_EQ(calls_.size(), 2u);
  EXPECT_EQ(calls_[1].script, u"js:BAND");
  EXPECT_EQ(calls_[1].row, 2);
  Click(450, 10);  // the header's button acts on the selected record
  ASSERT_EQ(calls_.size(), 3u);
  EXPECT_EQ(calls_[2].script, u"js:HEAD");
  EXPECT_EQ(calls_[2].row, 2);

  // Below the last record: nothing is selected and nothing runs.
  v->TopRow = 95;
  DBB_DrawLayout(v);
  Mark();
  // Band 8 with TopRow 95 would be row 103, past the last row, 99. The mark staying in place shows
  // that such a click does not even repaint.
  Click(50, BodyY(8) + 10);
  EXPECT_EQ(v->SelectedRow, 2);
  EXPECT_EQ(calls_.size(), 3u);
  EXPECT_TRUE(Marked());

  // Without a runner a click only selects.
  DBB_Layout_SetScriptRunner({});
  // Band 1 with TopRow 95 is row 96. The selection changes although no runner is there to take the
  // button's action.
  Click(450, BodyY(1) + 10);
  EXPECT_EQ(v->SelectedRow, 96);
  EXPECT_EQ(calls_.size(), 3u);
}

TEST_F(ListLayout, ARefusedDatabaseRunsNoActionAndSaysSoOnce) {
  OpenList();
  // OpenList() allowed this database's scripts. That has to be withdrawn so that the first click
  // asks again.
  DbbScriptTrustForget(G_DbbDatabase);
  int asked = 0;
  std::vector<std::u16string> boxes;
  G_DbbAskYesNo = [&](const std::u16string&, const std::u16string&) {
    ++asked;
    return false;
  };
  G_DbbMessageBox = [&](const std::u16string&, const std::u16string& text, int) { boxes.push_back(text); };
  // The first click asks, gets No and shows the message. The second one finds the refusal
  // remembered, so it neither asks nor shows the message again.
  Click(450, BodyY(3) + 10);
  Click(50, BodyY(2) + 10);
  EXPECT_EQ(list()->SelectedRow, 2);  // the clicks still select
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(boxes, (std::vector<std::u16string>{u"Scripts of this database are disabled."}));
}

TEST_F(ListLayout, KeysMoveTheSelectionAndTheWheelScrollsThreeRowsANotch) {
  OpenList();
  DbbListLayoutView* v = list();
  const int64_t vis = DBB_ListVisibleRowCount(v);
  EXPECT_EQ(vis, (H() - 80) / 30);
  Mark();
  Key(Ui::VK_Up);
  EXPECT_EQ(v->SelectedRow, 0);
  EXPECT_TRUE(Marked()) << "Up on the first record does not repaint";
  Key(Ui::VK_Down);
  EXPECT_EQ(v->SelectedRow, 1);
  EXPECT_FALSE(Marked());
  // Each step starts from the state the one before left. A page is vis rows, and TopRow moves only
  // as far as the selection needs. With vis = 10, Page Down from row 1 selects 11 and sets TopRow
  // to 2, so row 11 is the last one visible; Page Up goes back to row 1 and scrolls up just to it.
  const struct {
    int key;
    int64_t selected, top;
  } steps[] = {
      {Ui::VK_Next, 1 + vis, 2},     {Ui::VK_Prior, 1, 1},    {Ui::VK_Prior, 0, 0}, {Ui::VK_End, 99, 100 - vis},
      {Ui::VK_Home, 0, 0},           {Ui::VK_Next, vis, 1},
  };
  for (const auto& s : steps) {
    Key(s.key);
    EXPECT_EQ(v->SelectedRow, s.selected) << s.key;
    EXPECT_EQ(v->TopRow, s.top) << s.key;
  }
  Key(Ui::VK_End);
  Mark();
  Key(Ui::VK_Down);
  EXPECT_EQ(v->SelectedRow, 99);
  EXPECT_TRUE(Marked()) << "Down on the last record does not repaint";
  Key(Ui::VK_Next);
  EXPECT_EQ(v->SelectedRow, 99);

  // End left the list at the bottom, so it is set back to the top first. A notch is 120 and three
  // rows: -240 scrolls down 6, and 120 scrolls back to 3. 480 would go up 12 rows and stops at 0;
  // the last one asks for 300 rows and stops at 100 - vis, with the last record at the bottom.
  v->TopRow = 0;
  Wheel(-240);
  EXPECT_EQ(v->TopRow, 6);
  Wheel(120);
  EXPECT_EQ(v->TopRow, 3);
  Wheel(480);
  EXPECT_EQ(v->TopRow, 0);
  Wheel(-120 * 100);
  EXPECT_EQ(v->TopRow, 100 - vis);
}

TEST_F(ListLayout, TheFormViewShowsTheListOnlyForATableWhoseNewestLayoutIsAList) {
  ASSERT_TRUE(OpenWindow(kTables + LayoutRow("people", kLayout) +
                         LayoutRow("notes", kLayout) + LayoutRow("notes", "{}", "form", "2026-03-01")));
  SwitchDbbTable(u"people", session());
  // Set while the grid is still shown, because the switch of the view hands the current row over
  // to the list. Two Down keys then take the list from 4 to 6, the row the grid must have after
  // switching back.
  session()->grid->CurRow = 4;
  SetDbbViewMode(1, session());
  EXPECT_TRUE(DbbListShown(session()));
  EXPECT_TRUE(Ui::IsGadgetVisible(canvas()));
  EXPECT_FALSE(Ui::IsGadgetVisible(int(session()->form_container)));
  EXPECT_EQ(list()->SelectedRow, 4) << "the grid's row";
  EXPECT_EQ(Counter(), u"5 of 100");
  Key(Ui::VK_Down);
  Key(Ui::VK_Down);
  SetDbbViewMode(0, session());
  EXPECT_EQ(session()->grid->CurRow, 6) << "and back";
  SetDbbViewMode(1, session());
  // notes has a list layout, but its newest layout is a form.
  SwitchDbbTable(u"notes", session());
  EXPECT_EQ(list()->Loaded, 0);
  EXPECT_FALSE(Ui::IsGadgetVisible(canvas()));
  EXPECT_TRUE(Ui::IsGadgetVisible(int(session()->form_container)));
  SwitchDbbTable(u"people", session());
  EXPECT_EQ(list()->Loaded, 1);
  EXPECT_TRUE(Ui::IsGadgetVisible(canvas()));

  // What the designer stored is what the list shows when the designer is left.
  Key(Ui::VK_Down);
  Key(Ui::VK_Down);
  SetDbbViewMode(2, session());
  // The layout is saved while the designer is shown, so the list can only have the height 50 and
  // no widgets if leaving the designer reads the stored layout again.
  ASSERT_TRUE(SaveDbbLayout(G_DbbDatabase, u"people", u"L", u"list", uR"({"body_band": {"height": 50}})"));
  SetDbbViewMode(1, session());
  EXPECT_TRUE(DbbListShown(session()));
  EXPECT_EQ(list()->BodyHeight, 50);
  EXPECT_TRUE(list()->BodyWidgets.empty());
  EXPECT_EQ(list()->SelectedRow, 2) << "the record it showed before";
}

TEST_F(ListLayout, RecordCommandsActOnTheSelectedRecord) {
  OpenList();
  DbbListLayoutView* v = list();
  Key(Ui::VK_Down);
  Key(Ui::VK_Down);
  // The answer is set before the command, since deleting asks for confirmation while the command
  // runs.
  Answer(Ui::Answer_Yes);
  HandleDbbWindowEvent(1003, session());
  Pump();
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_NE(Messages()[0].text.find(u"record 3?"), std::u16string::npos) << Utf16ToUtf8(Messages()[0].text);
  EXPECT_EQ(Stored(u"SELECT count(*) FROM people"), u"99");
  EXPECT_EQ(Stored(u"SELECT count(*) FROM people WHERE id = 3"), u"0");
  EXPECT_TRUE(DbbListShown(session()));
  // The selection keeps its position and not its record: row 2 was id 3 and now shows id 4, so its
  // name reads P4.
  EXPECT_EQ(v->SelectedRow, 2);
  EXPECT_EQ(DBB_ListFieldText(v, v->BodyWidgets[0], 2, nullptr), u"P4");
  HandleDbbWindowEvent(1001, session());  // a new record: pending at the end, selected
  Pump();
  EXPECT_EQ(v->SelectedRow, 99);
  // 99 stored records and the pending one make 100 rows. The new one is row 99, and the list
  // scrolls until it is the last visible band.
  EXPECT_EQ(v->TopRow, 100 - DBB_ListVisibleRowCount(v));
  EXPECT_EQ(Counter(), u"100 of 100");
}

TEST_F(ListLayout, FindModeFromTheListEditsRequestsInTheFormAndReturnsToTheList) {
  OpenList();
  Key(Ui::VK_Down);
  Key(Ui::VK_Down);
  DbbForm* form = session()->form;
  const auto field = [&](const std::u16string& column) {
    for (int64_t i = 0; i < form->field_count; ++i)
      if (form->fields[size_t(i)].column_name == column) return form->fields[size_t(i)].gadget;
    ADD_FAILURE() << "no field " << Utf16ToUtf8(column);
    return -1;
  };
  // Starts a find from the list and checks the state each time. The form remembers in
  // find_from_list where the find began, and that decides which view comes back when it ends.
  const auto enterFind = [&] {
    HandleDbbWindowEvent(1006, session());
    PumpEvents();
    ASSERT_EQ(DBB_Form_IsFindMode(form), 1);
    EXPECT_EQ(form->find_from_list, 1);
    EXPECT_FALSE(Ui::IsGadgetVisible(canvas()));
    EXPECT_TRUE(Ui::IsGadgetVisible(int(session()->form_container))) << "requests are edited in the form";
    EXPECT_EQ(Counter(), u"Find Request 1 of 1");
  };
  enterFind();
  // Esc in a field: back to the list on the record it showed, every record still found.
  Ui::SimulateKey(int(window()), field(u"name"), Ui::VK_Escape);
  Pump();
  EXPECT_EQ(DBB_Form_IsFindMode(form), 0);
  EXPECT_TRUE(DbbListShown(session()));
  EXPECT_TRUE(Ui::IsGadgetVisible(canvas()));
  EXPECT_FALSE(Ui::IsGadgetVisible(int(session()->form_container)));
  EXPECT_EQ(list()->SelectedRow, 2);
  EXPECT_EQ(Counter(), u"3 of 100");

  // Enter: the find starts without the window waiting for its count; the list comes back at its
  // first row and paints once the count arrived.
  Key(Ui::VK_Down);
  enterFind();
  const int qty = field(u"qty");
  Ui::SetGadgetText(qty, u">95");
  {
    // With the database locked, the count cannot finish, so the checks inside this block do not
    // depend on thread timing. The lock must be released before the Pump() below, after which the
    // count is expected to be done.
    DbLock hold(G_DbbDatabase);  // the count thread waits at its first statement
    G_FoundSetBlockingWaits = 0;
    Ui::SimulateKey(int(window()), qty, Ui::VK_Return);
    PumpEvents();
    EXPECT_EQ(G_FoundSetBlockingWaits.load(), 0) << "the find waited for its count";
    EXPECT_TRUE(DbbTableSource_IsCounting(session()->source));
    EXPECT_EQ(DBB_Form_IsFindMode(form), 0);
    EXPECT_TRUE(Ui::IsGadgetVisible(canvas()));
  }
  Pump();
  EXPECT_FALSE(DbbTableSource_IsCounting(session()->source));
  // qty equals id, so > 95 finds ids 96 to 100: five rows, the first one P96.
  EXPECT_EQ(DbbTableSource_RowCount(session()->source), 5);
  EXPECT_EQ(list()->SelectedRow, 0);
  EXPECT_EQ(list()->TopRow, 0);
  EXPECT_EQ(DBB_ListFieldText(list(), list()->BodyWidgets[0], 0, nullptr), u"P96");
  EXPECT_EQ(Counter(), u"1 of 5 (found) / 100 (total)");

  // Enter through the window's command (the focus outside a field) ends the find the same way.
  enterFind();
  Ui::SetGadgetText(field(u"qty"), u"<3");
  HandleDbbWindowEvent(kDbbCommandEnter, session());
  Pump();
  EXPECT_TRUE(DbbListShown(session()));
  EXPECT_EQ(DbbTableSource_RowCount(session()->source), 2);
  EXPECT_EQ(Counter(), u"1 of 2 (found) / 100 (total)");
}

TEST_F(ListLayout, ABrokenRuleIsLoggedOncePerParseHoweverOftenItPaints) {
  OpenList(R"({"body_band": {"height": 30, "widgets": [
    {"id": "a", "type": "text", "conditional_format_rules": [{"condition": "qty >"}, {"condition": "1/0 = 1"}]},
    {"id": "b", "type": "text", "conditional_format_rules": [{"condition": "qty >"}]}]}})");
  // Each paint starts one record further down, so the rules meet new records all the time. The log
  // must still not grow with paints or with records.
  for (int i = 0; i < 20; ++i) {
    list()->TopRow = i;
    DBB_DrawLayout(list());
  }
  EXPECT_EQ(LogCount("Conditional format rule syntax error: qty >"), 2u) << "once for each widget";
  // 1/0 = 1 compiles and fails only when it is worked out for a record, so it is logged as an
  // evaluation error and not as a syntax error.
  EXPECT_EQ(LogCount("Conditional format rule evaluation error: "), 1u);
  ASSERT_EQ(DBB_ParseLayout(list(), list()->Source, nullptr, GetLayoutJson(G_DbbDatabase, u"people", u"list")), 1);
  DBB_DrawLayout(list());
  // The log is not emptied in between: two lines from the first parse and two from the second make
  // 4.
  EXPECT_EQ(LogCount("Conditional format rule syntax error: qty >"), 4u) << "a new parse writes them again";
}

TEST_F(ListLayout, GlobalsLoadOncePerDatabaseAndTheirChangesRepaintAShownList) {
  int& loads = loads_;
  auto& listeners = listeners_;
  // The slots are filled before OpenList(), because the globals are loaded and the listeners added
  // while the window opens its database.
  G_DbbGlobalsSlots.loadPersistentGlobals = [&loads](sqlite3*) { ++loads; };
  G_DbbGlobalsSlots.resolveGlobalForExpr = [](ExprContext* c) { ExprSetVarText(c, u"who", u"Zed"); };
  G_DbbGlobalsSlots.addGlobalsListener = [&listeners](DbbGlobalsListener l, void* d) { listeners.push_back({l, d}); };
  G_DbbGlobalsSlots.removeGlobalsListener = [&listeners](DbbGlobalsListener, void* d) {
    std::erase_if(listeners, [d](const auto& e) { return e.second == d; });
  };
  OpenList();
  EXPECT_EQ(loads, 1) << "when the database became current";
  for (int i = 0; i < 5; ++i) DBB_DrawLayout(list());
  Key(Ui::VK_Down);
  EXPECT_EQ(loads, 1) << "painting only reads them";
  // The form registers a listener of its own; the list's is the one with the view as its data.
  auto mine = std::find_if(listeners.begin(), listeners.end(), [&](const auto& e) { return e.second == list(); });
  ASSERT_NE(mine, listeners.end());
  const DbbGlobalsListener listener = mine->first;
  ExprContext c;
  G_DbbGlobalsSlots.resolveGlobalForExpr(&c);
  // A widget built by hand with the footer's template. The context holds who = Zed, so Who:
  // <<$$who>> comes out as Who: Zed.
  DbbListWidget footer;
  footer.Type = u"text";
  footer.Template = list()->FooterWidgets[0].Template;
  EXPECT_EQ(DBB_ListFieldText(list(), footer, -1, &c), u"Who: Zed");

  Mark();
  listener(u"who", list());
  EXPECT_FALSE(Marked()) << "a change repaints the shown list";
  // Grid and list draw on the same canvas, so the listener has to check that the list is shown;
  // otherwise a changed global would paint the list over the grid.
  SetDbbViewMode(0, session());
  Mark();
  listener(u"who", list());
  EXPECT_TRUE(Marked()) << "the grid's canvas is left alone";
  // The address is kept because list() goes through the session, which closing ends. Afterwards it
  // is only compared and never followed.
  DbbListLayoutView* view = list();
  CloseAllDbbWindows(0);
  EXPECT_TRUE(std::none_of(listeners.begin(), listeners.end(), [&](const auto& e) { return e.second == view; }));
}

}  // namespace

namespace {

// A table counted on a thread of its own (held back here): the list paints the first page of it
// at once, without waiting for the count, and its bands take clicks and keys; the rest comes
// once the count's event came.
TEST_F(ListLayout, ATableBeingCountedShowsItsFirstRows) {
  ASSERT_TRUE(OpenWindow(u""));
  const std::thread::id windowThread = std::this_thread::get_id();
  std::mutex gate;
  std::unique_lock<std::mutex> held(gate);
  // Holds back only threads other than the window's. The window thread itself owns the gate and
  // would block on its own lock if it had to wait here.
  G_FoundSetCountStartForTest = [&] {
    if (std::this_thread::get_id() != windowThread) {
      std::lock_guard<std::mutex> wait(gate);
    }
  };
  // Also runs when a failed ASSERT leaves the test early. It opens the gate first, so that a
  // waiting count thread can go on, and then removes the hook. Being declared after gate and held,
  // it is destroyed before them.
  struct Reset {
    std::unique_lock<std::mutex>& held;
    ~Reset() {
      if (held.owns_lock()) held.unlock();
      G_FoundSetCountStartForTest = {};
    }
  } reset{held};
  const std::u16string big =
      u"CREATE TABLE people(id INTEGER PRIMARY KEY, name TEXT, qty INT, done TEXT);"
      u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)"
      u" INSERT INTO people SELECT i, 'P' || i, i, '0' FROM n;";
  ASSERT_TRUE(DbbOpenDatabase(MakeDatabase("big.sqlite", big + LayoutRow("people", kLayout)), session()));
  PumpEvents();
  // Set to zero just before the switch to the list, so that only waits caused by showing and
  // painting it are counted.
  G_FoundSetBlockingWaits = 0;
  SetDbbViewMode(1, session());
  PumpEvents();
  DbbListLayoutView* v = list();
  ASSERT_TRUE(DbbListShown(session()));
  ASSERT_TRUE(DbbTableSource_IsCounting(session()->source));
  const DbbListColors& k = v->Colors;
  int shot = Grab();
  EXPECT_EQ(Pixel(shot, 900, BodyY(0) + 10), Ui::Rgb(45, 60, 85)) << "the selected first record";
  EXPECT_EQ(Pixel(shot, 900, BodyY(1) + 10), k.OddRowBack);
  EXPECT_EQ(Pixel(shot, 900, BodyY(2) + 10), k.Background);
  Ui::FreeImage(shot);
  EXPECT_EQ(DBB_ListFieldText(v, v->BodyWidgets[0], 3, nullptr), u"P4");
  EXPECT_EQ(G_FoundSetBlockingWaits.load(), 0) << "the paint waited for the count";
  // The bands drawn take a click and Down meanwhile, and the counter says the count runs.
  EXPECT_EQ(Counter(), u"Record 1 of \u2026");
  Ui::SimulateMouse(canvas(), Ui::Mouse_Press, 50, BodyY(2) + 10);
  Ui::SimulateMouse(canvas(), Ui::Mouse_Release, 50, BodyY(2) + 10);
  PumpEvents();
  EXPECT_EQ(v->SelectedRow, 2);
  EXPECT_EQ(Counter(), u"Record 3 of \u2026");
  Ui::SimulateKey(int(window()), canvas(), Ui::VK_Down);
  PumpEvents();
  EXPECT_EQ(v->SelectedRow, 3);
  EXPECT_EQ(Counter(), u"Record 4 of \u2026");
  // Proves that the click, the key and the counter texts above were handled while the total was
  // still unknown.
  ASSERT_TRUE(DbbTableSource_IsCounting(session()->source)) << "all of it during the count";

  // Lets the count thread run to its end. The selection made meanwhile has to survive the arrival
  // of the total: row 3 is then shown as 4 of 2000.
  held.unlock();
  Pump();
  EXPECT_FALSE(DbbTableSource_IsCounting(session()->source));
  EXPECT_EQ(DbbTableSource_RowCount(session()->source), 2000);
  EXPECT_EQ(Counter(), u"4 of 2000");
  EXPECT_EQ(DBB_ListFieldText(v, v->BodyWidgets[0], 1999, nullptr), u"P2000");
}

}  // namespace
