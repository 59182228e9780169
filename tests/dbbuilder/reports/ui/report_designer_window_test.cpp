// The Report Designer window on the offscreen platform, driven through its gadgets: its size
// rule and title, groups through the buttons and the band list, Band Properties, the Page Setup
// alert, Save with its boxes (and a write that fails), the stored report it opens, the questions
// before replacing a label sheet or unreadable text, and Close with unsaved edits.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <sys/wait.h>
#include <unistd.h>

#include "core/text/text_utf.h"
#include "dbbuilder/data/meta/meta_rows.h"
#include "dbbuilder/reports/json/report_json_reader.h"
#include "dbbuilder/reports/json/report_json_writer.h"
#include "dbbuilder/reports/paper/paper_sizes.h"
#include "dbbuilder/reports/designer/report_designer_context.h"
#include "dbbuilder/reports/ui/designer/report_designer_canvas.h"
#include "dbbuilder/reports/ui/designer/report_designer_window.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/ui_requesters.h"
#include "platform/ui/gadgets/ui_scroll_area.h"
#include "platform/ui/input/ui_simulate.h"
#include "platform/ui/windows/ui_windows.h"
#include "tests/dbbuilder/data/dbb_test_files.h"
#include "tests/dbbuilder/ui/dialogs/dialog_script.h"

using namespace Dbb;
using DbbTest::U8;
using DialogTest::Do;
using DialogTest::InDialog;

namespace {

// The id doubles as the label, and y and height are fixed, so tests vary only x and width, the two
// values that decide whether a widget crosses the right margin.
ReportWidget Widget(const char16_t* id, double x, double width) {
  ReportWidget w;
  w.id = id;
  w.type = kWidgetStaticText;
  w.type_name = u"static_text";
  w.x = x;
  w.y = 2;
  w.width = width;
  w.height = 12;
  w.label = id;
  return w;
}

// A stored report with two groups and widgets in several bands.
ReportDefinition StoredReport() {
  // Gives the title, both group headers and the detail band widgets, while both footers stay
  // empty, so opening and saving it exercises filled and empty bands alike.
  ReportDefinition d;
  NewReportDefinition(&d, u"orders", u"Regional sales");
  d.has_title = 1;
  d.title_band.height = 30;
  d.title_band.widgets = {Widget(u"heading", 0, 200)};
  // Level 0 groups by region and level 1 by city. Headers and footers are both appended in level
  // order, so the footers are not mirrored: region comes before city on either side of the detail
  // band.
  for (int level = 0; level < 2; ++level) {
    ReportBand header;
    header.kind = kBandGroupHeader;
    header.name = u"group_header";
    header.group_field = level ? u"city" : u"region";
    header.group_level = level;
    header.sort_direction = u"ASC";
    header.height = 22;
    header.widgets = {Widget(level ? u"city_label" : u"region_label", 10, 100)};
    // Copying the header gives the footer the same group field and level, which is what pairs the
    // two. The sort direction and the widgets belong to the header only and are cleared from the
    // copy.
    ReportBand footer = header;
    footer.kind = kBandGroupFooter;
    footer.name = u"group_footer";
    footer.sort_direction.clear();
    footer.widgets.clear();
    footer.height = 20;
    d.group_header_bands.push_back(header);
    d.group_footer_bands.push_back(footer);
  }
  // The right edges are 300 + 100 = 400 and 380 + 120 = 500, the furthest right in this report.
  // The Page Setup test depends on these two numbers.
  d.detail_band.widgets = {Widget(u"qty", 300, 100), Widget(u"price", 380, 120)};
  return d;
}

// DBB_ReportDesigner runs its own loop and returns only when the window closes, so each test
// prepares a DialogScript first, lets its steps act on the open window, and checks the collected
// values after the call. Message boxes are answered by the requester hook instead of a user.
class ReportDesignerWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The paper sizes are a global list that outlives the fixture, so TearDown empties it again
    // before the next test registers them.
    RegisterPaperSizes();
    owner = Ui::OpenWindow(Ui::Any, 0, 0, 800, 600, u"DB Builder", 0);
    ASSERT_GE(owner, 0);
    // Each box is recorded before it is answered, and answers are used up from the front in the
    // order the boxes appear. With the queue empty the answer is Ok, so an unexpected box does not
    // block the test but still shows up in calls.
    Ui::SetRequesterHook([this](const Ui::RequesterCall& call) {
      calls.push_back(call);
      Ui::RequesterAnswer a;
      a.answer = Ui::Answer_Ok;
      if (!answers.empty()) {
        a.answer = answers.front();
        answers.pop_front();
      }
      return a;
    });
  }
  void TearDown() override {
    // Both hooks are global. The requester hook holds this fixture's pointer, so it has to be
    // removed before the object is destroyed.
    Ui::SetModalIdleHook({});
    Ui::SetRequesterHook({});
    if (Ui::IsWindow(owner)) Ui::CloseWindow(owner);
    PaperSizes.clear();
  }
  // The context of the designer that is now open. Use it inside script steps only, since it is
  // tied to the running window.
  static ReportDesignerContext* C() { return DBB_ReportDesigner_Running(); }
  static void Press(int gadget) { Ui::SimulateMouse(gadget, Ui::Mouse_Click, 5, 5); }
  // Reads the texts from the list gadget rather than from the definition, so a list that was not
  // refilled after a change is noticed.
  static std::vector<std::string> ListLines() {
    std::vector<std::string> lines;
    const int list = C()->band_list;
    for (int64_t row = 0; row < Ui::VirtualListRowCount(list); ++row)
      lines.push_back(U8(Ui::VirtualListCellText(list, row, 0)));
    return lines;
  }
  // Selects by kind alone, without table or layout name, which works because the tests keep a
  // single report row in the file.
  std::string StoredText() { return DbbTest::QueryText(file.db, "SELECT layout_def_json FROM _dbb_layouts WHERE kind = 'report'"); }
  // Joins title and text as "title: text", so one comparison checks the number, order and wording
  // of the boxes.
  std::vector<std::string> Titles() const {
    std::vector<std::string> titles;
    for (const Ui::RequesterCall& call : calls) titles.push_back(U8(call.title) + ": " + U8(call.text));
    return titles;
  }
  // googletest builds a new fixture object for each test, so every test starts with its own
  // database holding an empty orders table.
  DbbTest::TestDb file{"CREATE TABLE orders(id INTEGER PRIMARY KEY, region TEXT, city TEXT, qty REAL);"};
  int owner = -1;
  std::vector<Ui::RequesterCall> calls;
  // Answers for the coming boxes, first one first. A test has to count each box here, including
  // those that only report something and take Ok.
  std::deque<int> answers;
};

TEST_F(ReportDesignerWindowTest, SizeFollowsTheWorkArea) {
  // The window takes the work area less 20 in width and 40 in height, held between 640 x 400 and
  // 960 x 680. For 800 x 600 that gives 780 x 560; for 600 x 400 the result would be 580 x 360, so
  // the minimum wins even though it is wider than the work area. A work area of 0 x 0 gives the
  // full size.
  const struct {
    int workW, workH, w, h;
  } cases[] = {{1280, 720, 960, 680}, {800, 600, 780, 560}, {600, 400, 640, 400}, {0, 0, 960, 680}};
  for (const auto& c : cases) {
    int w = 0, h = 0;
    DBB_ReportDesigner_WindowSize(c.workW, c.workH, &w, &h);
    EXPECT_EQ(w, c.w) << c.workW;
    EXPECT_EQ(h, c.h) << c.workH;
  }
}

TEST_F(ReportDesignerWindowTest, GroupsThroughTheButtonsAndSaveUnderTheDefaultName) {
  // Filled by the steps while the window is open and compared after it has closed, because the
  // gadgets can be read only during the run.
  std::string title, nameShown, tableShown;
  bool ownerDisabled = false;
  std::vector<std::string> afterTwo, afterNothingSelected, afterDetail, afterRemove;
  int64_t levelLeft = -1;
  // A step presses at most one button, and the next step reads the result. That gives the window's
  // loop its turn to handle the click before anything looks at the list.
  DialogTest::DialogScript script({
      Do([&](int w) {
        title = U8(Ui::GetWindowTitle(w));
        ownerDisabled = !Ui::IsWindowEnabled(owner);
        nameShown = U8(Ui::GetGadgetText(C()->name_field));
        tableShown = U8(Ui::GetGadgetText(C()->table_box));
        Press(C()->add_group_button);
      }),
      Do([&](int) { Press(C()->add_group_button); }),
      Do([&](int) {
        afterTwo = ListLines();
        Press(C()->remove_group_button);  // nothing selected
      }),
      Do([&](int) {
        afterNothingSelected = ListLines();
        // The two group headers take rows 0 and 1, so the detail band is row 2. Removing a group
        // while it is selected must change nothing.
        Ui::SetGadgetState(C()->band_list, 2);  // detail
        Press(C()->remove_group_button);
      }),
      Do([&](int) {
        afterDetail = ListLines();
        // Both groups were added as NewGroup, so without different names the list could not show
        // which of them was removed. Header and footer are renamed together to keep the pair
        // matched.
        C()->definition.group_header_bands[1].group_field = u"city";  // tell the levels apart
        C()->definition.group_footer_bands[1].group_field = u"city";
        // The names were written straight into the definition, past the window's own handlers, so
        // the list rows have to be rebuilt here.
        DBB_ReportDesigner_BuildBandRows(C());
        Ui::SetGadgetState(C()->band_list, 0);  // the level-0 header
        Press(C()->remove_group_button);
      }),
      Do([&](int) {
        afterRemove = ListLines();
        // The city group started at level 1. Once the region-side group is gone it must move up to
        // level 0, leaving no gap in the levels.
        levelLeft = C()->definition.group_header_bands[0].group_level;
        EXPECT_EQ(Ui::GetGadgetState(C()->band_list), -1);  // no line selected after a refill
        Press(C()->save_button);
      }),
      Do([&](int) { Press(C()->close_button); }),
  });
  EXPECT_EQ(DBB_ReportDesigner(owner, file.db, u"orders", u""), 1);
  EXPECT_TRUE(script.AllRun());
  EXPECT_EQ(title, "Report Designer");
  EXPECT_TRUE(ownerDisabled);
  EXPECT_TRUE(Ui::IsWindowEnabled(owner));
  EXPECT_EQ(nameShown, "");
  EXPECT_EQ(tableShown, "orders");
  const std::vector<std::string> two = {"group_header (NewGroup)", "group_header (NewGroup)", "detail",
                                        "group_footer (NewGroup)", "group_footer (NewGroup)"};
  EXPECT_EQ(afterTwo, two);
  EXPECT_EQ(afterNothingSelected, two);
  EXPECT_EQ(afterDetail, two);
  // Selecting the header alone is enough: its footer goes with it, and the other group keeps both
  // of its bands.
  EXPECT_EQ(afterRemove, (std::vector<std::string>{"group_header (city)", "detail", "group_footer (city)"}));
  EXPECT_EQ(levelLeft, 0);
  // Saved once, and Close asked nothing after it.
  EXPECT_EQ(Titles(), (std::vector<std::string>{"Saved: Report definition saved successfully."}));
  // The name field was left empty, so the name is made from the table name. The same name must
  // reach both the row's layout_name and the JSON text, which is parsed below.
  EXPECT_EQ(DbbTest::QueryText(file.db, "SELECT layout_name FROM _dbb_layouts WHERE kind = 'report'"),
            "orders Report");
  ReportDefinition read;
  std::u16string error;
  ASSERT_EQ(ParseReportJson(Utf8ToUtf16(StoredText()), &read, &error), 1) << U8(error);
  EXPECT_EQ(U8(read.name), "orders Report");
  // Stops the test on a wrong count, since the next line indexes the first element.
  ASSERT_EQ(read.group_header_bands.size(), 1u);
  EXPECT_EQ(U8(read.group_header_bands[0].group_field), "city");
}

TEST_F(ReportDesignerWindowTest, StoredReportOpensAsItWasAndSavesTheSameText) {
  const ReportDefinition stored = StoredReport();
  const std::u16string text = WriteReportJson(&stored);
  // Written directly to the table, not through the window, so the text to compare with does not
  // depend on the designer's Save.
  ASSERT_TRUE(SaveDbbLayout(file.db, u"orders", u"Regional sales", u"report", text));
  std::string nameShown, title;
  std::vector<std::string> lines;
  size_t detailWidgets = 0;
  DialogTest::DialogScript script({
      Do([&](int w) {
        title = U8(Ui::GetWindowTitle(w));
        nameShown = U8(Ui::GetGadgetText(C()->name_field));
        lines = ListLines();
        detailWidgets = C()->definition.detail_band.widgets.size();
        Press(C()->save_button);
      }),
      Do([&](int) { Press(C()->close_button); }),
  });
  EXPECT_EQ(DBB_ReportDesigner(owner, file.db, u"orders", u""), 1);
  EXPECT_TRUE(script.AllRun());
  EXPECT_EQ(title, "Report Designer");
  EXPECT_EQ(nameShown, "Regional sales");
  // The list runs down the page: title, headers by level, detail, then footers in stored order.
  EXPECT_EQ(lines, (std::vector<std::string>{"title", "group_header (region)", "group_header (city)", "detail",
                                             "group_footer (region)", "group_footer (city)"}));
  EXPECT_EQ(detailWidgets, 2u);
  // The whole text must match character for character, so anything lost, reordered or given a
  // different default between opening and saving fails here.
  EXPECT_EQ(StoredText(), U8(text));
  EXPECT_EQ(Titles(), (std::vector<std::string>{"Saved: Report definition saved successfully."}));
}

TEST_F(ReportDesignerWindowTest, AFailedWriteSaysSoAndCloseAsksAboutTheEdits) {
  const ReportDefinition stored = StoredReport();
  const std::u16string text = WriteReportJson(&stored);
  ASSERT_TRUE(SaveDbbLayout(file.db, u"orders", u"Regional sales", u"report", text));
  // Created after the stored report is in place, because from here on writes to the layouts table
  // are refused. Reading still works, as the StoredText call at the end of the test needs.
  const DbbTest::OwnWriteFault fault(u"_dbb_layouts");
  int failureFlags = 0;
  bool stayed = false;
  // Ok goes to the failure box, Cancel to the first question on closing and No to the second.
  answers = {Ui::Answer_Ok, Ui::Answer_Cancel, Ui::Answer_No};
  DialogTest::DialogScript script({
      Do([&](int) { Press(C()->add_group_button); }),
      Do([&](int) { Press(C()->save_button); }),
      Do([&](int) {
        // calls.back() on an empty vector is undefined, so a missing failure box leaves the flags
        // at 0 and the icon check below reports it.
        if (!calls.empty()) failureFlags = calls.back().flags;
        Press(C()->close_button);  // asks; Cancel stays
      }),
      Do([&](int w) {
        stayed = Ui::IsWindow(w) && C() != nullptr;
        // The window's own close request must lead to the same question as the Close button.
        Ui::SimulateCloseRequest(w);  // asks; No closes
      }),
  });
  EXPECT_EQ(DBB_ReportDesigner(owner, file.db, u"orders", u""), 1);
  EXPECT_TRUE(script.AllRun());
  EXPECT_TRUE(stayed);
  // The failed save must leave the edits marked as unsaved; otherwise Close would ask nothing and
  // only the first line would appear.
  EXPECT_EQ(Titles(), (std::vector<std::string>{
                          "Report Designer: Failed to save the report: not authorized",
                          "Report Designer: Save changes to the report of table 'orders'?",
                          "Report Designer: Save changes to the report of table 'orders'?"}));
  EXPECT_TRUE(failureFlags & Ui::Msg_IconError);
  EXPECT_EQ(StoredText(), U8(text));
}

TEST_F(ReportDesignerWindowTest, SaveAsksBeforeReplacingALabelSheetOrUnreadableText) {
  ReportDefinition sheet;
  NewReportDefinition(&sheet, u"orders", u"Address labels");
  // The enabled grid is what makes this stored report a label sheet, which the designer treats
  // differently from a banded report.
  sheet.label_grid.enabled = 1;
  sheet.label_grid.columns = 3;
  sheet.label_grid.rows = 10;
  sheet.label_grid.cell_width = 189;
  sheet.label_grid.cell_height = 72;
  const std::u16string sheetText = WriteReportJson(&sheet);
  ASSERT_TRUE(SaveDbbLayout(file.db, u"orders", u"Address labels", u"report", sheetText));
  // No and Yes answer the two replace questions; the last Ok is for the box that confirms the
  // save.
  answers = {Ui::Answer_No, Ui::Answer_Yes, Ui::Answer_Ok};
  std::string nameShown;
  DialogTest::DialogScript script({
      Do([&](int) {
        nameShown = U8(Ui::GetGadgetText(C()->name_field));
        Press(C()->save_button);  // No: kept
      }),
      Do([&](int) { Press(C()->save_button); }),  // Yes: replaced
      Do([&](int) { Press(C()->close_button); }),
  });
  EXPECT_EQ(DBB_ReportDesigner(owner, file.db, u"orders", u""), 1);
  EXPECT_TRUE(script.AllRun());
  // The sheet's name is not taken over: the designer starts with an empty report instead of
  // loading the labels.
  EXPECT_EQ(nameShown, "");
  EXPECT_EQ(Titles(), (std::vector<std::string>{
                          "Report Designer: Replace the label layout of table 'orders' with this report?",
                          "Report Designer: Replace the label layout of table 'orders' with this report?",
                          "Saved: Report definition saved successfully."}));
  ReportDefinition read;
  ASSERT_EQ(ParseReportJson(Utf8ToUtf16(StoredText()), &read, nullptr), 1);
  EXPECT_EQ(read.label_grid.enabled, 0);

  // Text that does not read: a warning on opening, and Save asks before it replaces the row.
  DbbTest::Exec(file.path, "UPDATE _dbb_layouts SET layout_def_json = '{\"kind\": \"form\"}' WHERE kind = 'report';");
  calls.clear();
  // Ok closes the warning shown on opening, and No declines the replacement.
  answers = {Ui::Answer_Ok, Ui::Answer_No};
  DialogTest::DialogScript again({
      Do([&](int) { Press(C()->save_button); }),
      Do([&](int) { Press(C()->close_button); }),
  });
  EXPECT_EQ(DBB_ReportDesigner(owner, file.db, u"orders", u""), 1);
  EXPECT_TRUE(again.AllRun());
  // Exactly two boxes: declining the save does not count as an edit, so Close asks nothing.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(U8(calls[0].text), "The stored report of table 'orders' could not be read: Layout kind must be 'report'");
  EXPECT_TRUE(calls[0].flags & Ui::Msg_IconWarning);
  EXPECT_EQ(U8(calls[1].text), "The stored report of table 'orders' could not be read. Replace it with this report?");
  EXPECT_EQ(StoredText(), "{\"kind\": \"form\"}");
}

TEST_F(ReportDesignerWindowTest, PageSetupFlagsWidgetsThatLeaveThePage) {
  const ReportDefinition stored = StoredReport();
  ASSERT_TRUE(SaveDbbLayout(file.db, u"orders", u"Regional sales", u"report", WriteReportJson(&stored)));
  // Builds the step that waits for the dialog, fills its fourth text field (index 3, counted from
  // 0) and confirms. The pointer is captured by value and refers to a string literal, so it stays
  // valid when the step runs later.
  const auto setRightMargin = [](const char16_t* margin) {
    return InDialog(u"Page Setup", [margin](int w) {
      Ui::SetGadgetText(DialogTest::NthGadget(w, Ui::Gadget_String, 3), margin);
      DialogTest::Click(w, u"OK");
    });
  };
  int64_t flaggedPrice = 0;
  std::string title;
  DialogTest::DialogScript script({
      Do([&](int w) {
        title = U8(Ui::GetWindowTitle(w));
        Press(C()->page_setup_button);
      }),
      setRightMargin(u"40"),  // 519 printable: qty (300 + 100) and price (380 + 120) still fit
      Do([&](int) { Press(C()->page_setup_button); }),
      setRightMargin(u"200"),  // 359: both leave
      Do([&](int) {
        flaggedPrice = DBB_ReportDesigner_IsFlagged(C(), u"price");
        Press(C()->close_button);
      }),
  });
  // Only two boxes are expected: the alert after the second Page Setup, then the question on
  // closing, where No drops the changed page.
  answers = {Ui::Answer_Ok, Ui::Answer_No};
  EXPECT_EQ(DBB_ReportDesigner(owner, file.db, u"orders", u"Q1"), 1);
  EXPECT_TRUE(script.AllRun());
  // The last argument ends up in the window title; the stored report's own name does not.
  EXPECT_EQ(title, "Report Designer - Q1");
  EXPECT_EQ(flaggedPrice, 1);
  // One alert: the first Page Setup, which left every widget inside, showed none.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(U8(calls[0].title), "Page Setup Alert");
  EXPECT_EQ(U8(calls[1].title), "Report Designer");  // Close asking about the new page
  // Two of the five widgets count: right edges 400 and 500 lie beyond 359, while the heading ends
  // at 200 and both group labels at 110.
  EXPECT_EQ(U8(calls[0].text),
            "2 widget(s) now extend outside the printable area and have been flagged with a warning badge.");
  EXPECT_TRUE(calls[0].flags & Ui::Msg_IconWarning);
}

TEST_F(ReportDesignerWindowTest, BandPropertiesAndTheNameFieldGoIntoTheSavedReport) {
  std::string dialogTitle;
  double detailHeight = 0;
  DialogTest::DialogScript script({
      Do([&](int) { Ui::SimulateMouse(C()->band_list, Ui::Mouse_DoubleClick, 20, 3); }),  // the detail line
      InDialog(u"Band Properties - detail",
               [&](int w) {
                 dialogTitle = U8(Ui::GetWindowTitle(w));
                 // A height of 2.5 is below what the dialog accepts and comes back as 4, both in
                 // the open definition and in the saved text.
                 Ui::SetGadgetText(DialogTest::NthGadget(w, Ui::Gadget_String, 0), u"2.5");
                 DialogTest::Click(w, u"OK");
               }),
      Do([&](int) {
        detailHeight = C()->definition.detail_band.height;
        // The name is read from the field when Save is handled and loses its outer spaces; no
        // separate confirmation is needed.
        Ui::SetGadgetText(C()->name_field, u"  Sales by region ");
        Press(C()->save_button);
      }),
      Do([&](int) { Press(C()->close_button); }),
  });
  EXPECT_EQ(DBB_ReportDesigner(owner, file.db, u"orders", u""), 1);
  EXPECT_TRUE(script.AllRun());
  EXPECT_EQ(dialogTitle, "Band Properties - detail");
  EXPECT_EQ(detailHeight, 4);
  EXPECT_EQ(DbbTest::QueryText(file.db, "SELECT layout_name FROM _dbb_layouts WHERE kind = 'report'"),
            "Sales by region");
  ReportDefinition read;
  ASSERT_EQ(ParseReportJson(Utf8ToUtf16(StoredText()), &read, nullptr), 1);
  EXPECT_EQ(U8(read.name), "Sales by region");
  EXPECT_EQ(read.detail_band.height, 4);
}

// The canvas follows the bands: the scroll area's inner size grows with it, so the lowest band
// can be reached. Also times a redraw of 8 groups and 200 widgets (printed, not judged here).
TEST_F(ReportDesignerWindowTest, ScrollAreaFollowsTheCanvasAndRedrawIsTimed) {
  int innerHeight = 0, canvasHeight = 0, innerWidth = 0, canvasWidth = 0;
  // Starts far above any real time, so the first run always replaces it.
  double bestMs = 1e9;
  int imageWidth = 0;
  DialogTest::DialogScript script({
      Do([&](int) {
        ReportDesignerContext* c = C();
        for (int i = 0; i < 8; ++i) DBB_ReportDesigner_AddGroup(c, u"g", u"ASC", 0, 1, -1);
        // Eight headers of 60 make 480, and the detail band set to 80 below brings that to 560
        // before any footer is counted, which makes the canvas tall enough for the height check.
        for (ReportBand& band : c->definition.group_header_bands) band.height = 60;
        for (int i = 0; i < 200; ++i) {
          // Odd numbers put 100 widgets into the detail band. Even ones give i % 8 of 0, 2, 4 or
          // 6, so four of the eight headers receive 25 widgets each and the others stay empty.
          ReportBand& band = i % 2 ? c->definition.detail_band : c->definition.group_header_bands[size_t(i % 8)];
          band.widgets.push_back(Widget(i % 2 ? u"d" : u"h", (i * 37) % 500, 40));
        }
        c->definition.detail_band.height = 80;
        // Bands were changed directly, so the rows are rebuilt first. The sizes are read right
        // after this call, so canvas and scroll area must already agree without waiting for
        // another event.
        DBB_ReportDesigner_BuildBandRows(c);
        innerHeight = Ui::ScrollAreaInnerHeight(c->host);
        innerWidth = Ui::ScrollAreaInnerWidth(c->host);
        canvasHeight = Ui::GadgetHeight(c->canvas);
        canvasWidth = Ui::GadgetWidth(c->canvas);
        // The shortest of five runs is kept because other work on the machine can only make a run
        // longer.
        for (int run = 0; run < 5; ++run) {
          const auto start = std::chrono::steady_clock::now();
          DBB_ReportDesigner_Draw(c);
          const double ms =
              std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
          bestMs = std::min(bestMs, ms);
        }
        // The image width is in device pixels while the gadget width is in DIPs, so the printed
        // line shows which scale the run really used.
        const int image = Ui::GrabGadgetImage(c->canvas, Ui::Any);
        imageWidth = Ui::ImageWidth(image);
        Ui::FreeImage(image);
        // The groups and widgets count as edits; clearing the flag lets Close finish without a
        // question.
        c->modified = false;
        Press(c->close_button);
      }),
  });
  EXPECT_EQ(DBB_ReportDesigner(owner, file.db, u"orders", u""), 1);
  EXPECT_TRUE(script.AllRun());
  EXPECT_GT(canvasHeight, 600);
  EXPECT_EQ(innerHeight, canvasHeight);
  EXPECT_EQ(innerWidth, canvasWidth);
  std::printf("designer canvas redraw, 8 groups and 200 widgets: best of 5 %.2f ms (canvas %d x %d DIPs, image %d px wide)\n",
              bestMs, canvasWidth, canvasHeight, imageWidth);
}

}  // namespace

namespace {

// The redraw timing again at device pixel ratio 2, in a child run of this program.
TEST(ReportDesignerScaled, RedrawIsTimedAtTwiceTheDeviceScale) {
  // The filter given to the child already leaves this test out. The variable is a second stop, so
  // a child that did reach this point would not start a further one.
  if (std::getenv("QUORVEX_DESIGNER_CHILD_SCALE")) GTEST_SKIP() << "the child run";
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Qt reads the scale factor when the application starts, so a running program cannot switch
    // and a new process is needed. Setting the variables after fork leaves the parent's
    // environment unchanged.
    setenv("QT_SCALE_FACTOR", "2", 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("QUORVEX_DESIGNER_CHILD_SCALE", "2", 1);
    // On Linux /proc/self/exe leads to the running program, so the child is this same test binary
    // wherever it was started from. execl returns only if it fails.
    execl("/proc/self/exe", "designer-child",
          "--gtest_filter=ReportDesignerWindowTest.ScrollAreaFollowsTheCanvasAndRedrawIsTimed", nullptr);
    // _exit skips the exit handlers and the flushing of buffers copied from the parent, which
    // would otherwise run twice. The status 127 then fails the check in the parent.
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // The exit status has a meaning only after a normal exit; a child ended by a signal stops the
  // test here.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the run at ratio 2 failed (its output is above)";
}

}  // namespace
