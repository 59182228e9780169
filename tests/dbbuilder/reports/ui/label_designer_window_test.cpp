// The Label Designer window on the offscreen platform, driven through its gadgets: its size rule
// and layout, the preset list and the custom grid, the add buttons and the inspector, Save with
// its boxes (default name, a failed write, replacing a report), reopening a stored sheet, Close
// with unsaved edits, the Preview boxes and the New Label Layout question.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "core/text/text_utf.h"
#include "core/work/worker_registry.h"
#include "dbbuilder/data/dbb_prompts.h"
#include "dbbuilder/data/foundset/found_set_count.h"
#include "dbbuilder/data/meta/meta_rows.h"
#include "dbbuilder/reports/json/report_json_reader.h"
#include "dbbuilder/reports/json/report_json_writer.h"
#include "dbbuilder/reports/paper/label_templates.h"
#include "dbbuilder/reports/paper/paper_sizes.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/reports/pdf/report_pdf.h"
#include "dbbuilder/reports/preview/report_preview.h"
#include "dbbuilder/reports/ui/preview/preview_window.h"
#include "dbbuilder/reports/ui/labels/label_designer_window.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/ui_requesters.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/input/ui_simulate.h"
#include "platform/ui/windows/ui_windows.h"
#include "tests/dbbuilder/data/dbb_test_files.h"
#include "tests/dbbuilder/data/statement_trace.h"
#include "tests/dbbuilder/reports/render/report_fixture.h"
#include "tests/dbbuilder/ui/dialogs/dialog_script.h"

using namespace Dbb;
using DbbTest::U8;
using DialogTest::Do;

namespace {

// Runs the designer's modal loop on a scripted user. A DialogScript feeds steps to the open
// window, the requester hook records each message box and answers it from a queue, and the checks
// mostly run after DBB_LabelDesigner has returned. As the window is gone by then, steps copy what
// they see into locals of the test.
class LabelDesignerWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Paper sizes and label templates live in global lists, which TearDown empties again, so each
    // test starts with one fresh registration.
    RegisterPaperSizes();
    RegisterLabelTemplates();
    owner = Ui::OpenWindow(Ui::Any, 0, 0, 800, 600, u"DB Builder", 0);
    ASSERT_GE(owner, 0);
    // Stands in for the message boxes, which would otherwise wait for a user. The hook captures
    // this, so TearDown has to remove it before the fixture goes away.
    Ui::SetRequesterHook([this](const Ui::RequesterCall& call) {
      calls.push_back(call);
      Ui::RequesterAnswer a;
      a.answer = Ui::Answer_Ok;
      // Answers are used up in order, one for each box, including boxes that merely inform. A test
      // that lists answers therefore needs an entry for those too; once the list is empty, the
      // answer is Ok.
      if (!answers.empty()) {
        a.answer = answers.front();
        answers.pop_front();
      }
      return a;
    });
  }
  // Googletest calls this even when an ASSERT in SetUp has failed, so nothing here may rely on a
  // complete setup.
  void TearDown() override {
    Ui::SetModalIdleHook({});
    Ui::SetRequesterHook({});
    Ui::SetDisplayScaleForTests(0);
    // Tests store lambdas in these globals that capture their locals by reference, so the globals
    // must not carry over into the next test.
    G_ReportSaveRequester = nullptr;
    G_FoundSetCountStartForTest = nullptr;
    G_DbbPostWindowEvent = nullptr;
    // Workers are stopped while the fixture's members, the database among them, still exist;
    // members are destroyed after TearDown.
    ShutdownWorkers();
    // The owner is still -1, or another invalid number, if opening it failed.
    if (Ui::IsWindow(owner)) Ui::CloseWindow(owner);
    LabelTemplates.clear();
    PaperSizes.clear();
  }
  // The designer that is open now. Steps ask for it each time instead of keeping the pointer,
  // since it is valid for as long as the window is open.
  static LabelDesignerWindow* D() { return DBB_LabelDesigner_Running(); }
  // The click is played through the window's events, so a test reads its effect in a following
  // step and not in the same one.
  static void Press(int gadget) { Ui::SimulateMouse(gadget, Ui::Mouse_Click, 5, 5); }
  // A user's edit: the new text queues the field's change event.
  static void Type(int gadget, const std::u16string& text) { Ui::SetGadgetText(gadget, text); }
  static bool Disabled(int gadget) { return !Ui::IsGadgetEnabled(gadget); }
  std::string StoredText() {
    return DbbTest::QueryText(file.db, "SELECT layout_def_json FROM _dbb_layouts WHERE kind = 'report'");
  }
  std::string StoredName() {
    return DbbTest::QueryText(file.db, "SELECT layout_name FROM _dbb_layouts WHERE kind = 'report'");
  }
  // Joins title and text of each box in the order shown. Comparing the whole list also catches a
  // box too many.
  std::vector<std::string> Titles() const {
    std::vector<std::string> titles;
    for (const Ui::RequesterCall& call : calls) titles.push_back(U8(call.title) + ": " + U8(call.text));
    return titles;
  }
  // The orders table starts empty; tests that need records insert them.
  DbbTest::TestDb file{"CREATE TABLE orders(id INTEGER PRIMARY KEY, name TEXT, city TEXT);"};
  int owner = -1;
  std::vector<Ui::RequesterCall> calls;
  std::deque<int> answers;
};

TEST_F(LabelDesignerWindowTest, SizeAndLayoutFollowTheWindow) {
  const struct {
    // The sizes fit a margin of 20 in width and 40 in height, held between 640 x 400 and 1000 x
    // 700. A work area of 800 x 600 gives 780 x 560; 600 x 400 would leave 580 x 360 and gets the
    // minimum instead, wider than the work area. Without a known work area, 0 x 0, the result is
    // 1000 x 700.
    int workW, workH, w, h;
  } cases[] = {{1280, 720, 1000, 680}, {800, 600, 780, 560}, {600, 400, 640, 400}, {0, 0, 1000, 700}};
  for (const auto& c : cases) {
    int w = 0, h = 0;
    DBB_LabelDesigner_WindowSize(c.workW, c.workH, &w, &h);
    EXPECT_EQ(w, c.w) << c.workW;
    EXPECT_EQ(h, c.h) << c.workH;
  }
  // At both widths the inspector starts 274 to the right of the canvas width: 488 + 274 = 762 and
  // 180 + 274 = 454. The room from there to the window's edge shrinks as well, from 238 to 186.
  EXPECT_EQ(DBB_LabelDesigner_CanvasAreaWidth(1000), 488);
  EXPECT_EQ(DBB_LabelDesigner_InspectorX(1000), 762);
  EXPECT_EQ(DBB_LabelDesigner_CanvasAreaWidth(640), 180);
  EXPECT_EQ(DBB_LabelDesigner_InspectorX(640), 454);
}

TEST_F(LabelDesignerWindowTest, PresetsCustomGridAndTheCanvasFit) {
  std::string title, status5160, statusL7163, statusWide, saveError;
  std::vector<std::string> l7163Fields;
  bool sheetDisabled = false, sheetEnabledAfterCustom = false;
  int canvasW = 0, canvasH = 0;
  std::string percent, zoomAfterSlider;
  // Ok is for the validation box and No for the question on closing.
  answers = {Ui::Answer_Ok, Ui::Answer_No};
  DialogTest::DialogScript script({
      Do([&](int w) {
        title = U8(Ui::GetWindowTitle(w));
        // The opening size depends on the screen, so the window is set to 1000 x 700 and laid out
        // by a direct call. The canvas size and the zoom percentage checked below hold for that
        // size.
        Ui::ResizeWindow(w, Ui::WindowX(w), Ui::WindowY(w), 1000, 700);
        DBB_LabelDesigner_LayoutGadgets(D(), 1000, 700);
        canvasW = D()->c->canvas_width;
        canvasH = D()->c->canvas_height;
        percent = U8(Ui::GetGadgetText(D()->zoom_text));
        status5160 = U8(Ui::GetGadgetText(D()->status_line));
        // Selecting an entry queues the list's change event; the next step finds the fields filled
        // from the new preset.
        Ui::SetGadgetState(D()->preset_list, 1);
      }),
      Do([&](int) {
        for (int g : {D()->cell_width_field, D()->cell_height_field, D()->gutter_x_field, D()->gutter_y_field,
                      D()->sheet_width_field, D()->sheet_height_field})
          l7163Fields.push_back(U8(Ui::GetGadgetText(g)));
        l7163Fields.push_back(std::to_string(Ui::GetGadgetState(D()->columns_spin)) + "x" +
                              std::to_string(Ui::GetGadgetState(D()->rows_spin)));
        // With a preset chosen the sheet size is fixed and its fields are disabled; applying a
        // custom grid enables them again.
        sheetDisabled = Disabled(D()->sheet_width_field);
        statusL7163 = U8(Ui::GetGadgetText(D()->status_line));
        // Back to avery_5160, then 190 typed into Cell Width is checked through Sheet W's change.
        Ui::SetGadgetState(D()->preset_list, 0);
      }),
      Do([&](int) {
        Ui::SetGadgetText(D()->cell_width_field, u"190.00");
        Type(D()->sheet_width_field, u"612");
      }),
      Do([&](int) {
        statusWide = U8(Ui::GetGadgetText(D()->status_line));
        // Text that is no number is read as a cell width of 0. Apply takes it over without a
        // message; it is Save that refuses it.
        Ui::SetGadgetText(D()->cell_width_field, u"abc");
        Ui::SetGadgetText(D()->sheet_width_field, u"0");
        Press(D()->apply_grid_button);
      }),
      Do([&](int) {
        sheetEnabledAfterCustom = !Disabled(D()->sheet_width_field);
        // Moving the slider sets the zoom by hand and so ends fitting to the window, which the
        // flag 0 below shows.
        Ui::SetGadgetState(D()->zoom_slider, 500);
      }),
      Do([&](int) {
        zoomAfterSlider = U8(Ui::GetGadgetText(D()->zoom_text)) + " fit " + std::to_string(D()->c->fit_to_window);
        EXPECT_EQ(D()->c->definition.page_setup.width, 612);  // Sheet W 0 keeps the width
        EXPECT_EQ(D()->c->definition.label_grid.cell_width, 0);
        Press(D()->save_button);  // the cell-size text
      }),
      Do([&](int w) { Ui::SimulateCloseRequest(w); }),  // edits: asks, No closes
  });
  EXPECT_EQ(DBB_LabelDesigner(owner, file.db, u"orders", u"", 1), 1);
  EXPECT_TRUE(script.AllRun());
  EXPECT_EQ(title, "Label Designer");
  EXPECT_EQ(canvasW, 478);
  EXPECT_EQ(canvasH, 589);
  EXPECT_EQ(percent, "228%");
  EXPECT_EQ(status5160, "");  // empty until the first check
  EXPECT_EQ(l7163Fields, (std::vector<std::string>{"280.91", "107.99", "7.10", "0.00", "595.28", "841.89", "2x7"}));
  EXPECT_TRUE(sheetDisabled);
  EXPECT_EQ(statusL7163, "Geometry closes to sheet.");
  // Each of the three columns is one point wider than the preset's 189, so the sum rises from 612
  // to 615 while the sheet stays at 612.
  EXPECT_EQ(statusWide, "Grid geometry (615.0 x 792.0 pt) does not sum to sheet (612.0 x 792.0 pt).");
  EXPECT_TRUE(sheetEnabledAfterCustom);
  EXPECT_EQ(zoomAfterSlider, "500% fit 0");
  EXPECT_EQ(Titles(), (std::vector<std::string>{
                          "Validation Error: Cell width and height must be strictly greater than zero.",
                          "Label Designer: Save changes to the label layout of table 'orders'?"}));
  // Save stopped at the validation and closing was answered with No, so nothing was written.
  EXPECT_EQ(StoredText(), "<none>");
}

TEST_F(LabelDesignerWindowTest, AddButtonsInspectorAndSaveUnderTheDefaultName) {
  std::string idShown, wShown, typeAfter, alignAfter;
  double widthAfter = 0;
  size_t widgetsAfterDelete = 0;
  bool deleteDisabledAfter = false;
  DialogTest::DialogScript script({
      Do([&](int) { Press(D()->add_text); }),
      Do([&](int) { Press(D()->add_field); }),
      Do([&](int) {
        idShown = U8(Ui::GetGadgetText(D()->id_field));
        // The field keeps the 300 that was typed while the widget's own width is held to the
        // label's 189. The next step reads both to show that the text is not rewritten during
        // editing.
        Type(D()->w_field, u"300");
      }),
      Do([&](int) {
        widthAfter = DBB_LabelDesigner_FindWidget(D()->c, D()->c->selected_id)->width;
        wShown = U8(Ui::GetGadgetText(D()->w_field));
        // Both lists are changed in one step, and the following step sees both results: right
        // alignment and the type static_text.
        Ui::SetGadgetState(D()->align_list, 2);
        Ui::SetGadgetState(D()->type_list, 0);
      }),
      Do([&](int) {
        const ReportWidget* w = DBB_LabelDesigner_FindWidget(D()->c, D()->c->selected_id);
        typeAfter = U8(w->type_name);
        alignAfter = U8(w->align);
        // A third widget is added and becomes the selected one, so that Delete has something to
        // remove and the two earlier widgets remain.
        Press(D()->add_line);
      }),
      Do([&](int) { Press(D()->delete_button); }),
      Do([&](int) {
        widgetsAfterDelete = D()->c->definition.detail_band.widgets.size();
        deleteDisabledAfter = Disabled(D()->delete_button);
        // No name was entered, so the layout is saved as the table's name followed by "Labels".
        Press(D()->save_button);
      }),
      Do([&](int) { Press(D()->close_button); }),  // saved: no question
  });
  EXPECT_EQ(DBB_LabelDesigner(owner, file.db, u"orders", u"", 1), 1);
  EXPECT_TRUE(script.AllRun());
  // rfind with position 0 is a test for a prefix. The end of the id is left open; the 2 shows that
  // this is the second widget.
  EXPECT_EQ(idShown.rfind("lbl_widget_2_", 0), 0u) << idShown;
  EXPECT_EQ(widthAfter, 189);
  EXPECT_EQ(wShown, "300");
  EXPECT_EQ(typeAfter, "static_text");
  EXPECT_EQ(alignAfter, "right");
  EXPECT_EQ(widgetsAfterDelete, 2u);
  EXPECT_TRUE(deleteDisabledAfter);
  EXPECT_EQ(Titles(), (std::vector<std::string>{"Saved: Label layout saved successfully."}));
  EXPECT_EQ(StoredName(), "orders Labels");
  ReportDefinition stored;
  // The stored text is parsed back, so the checks cover what a later opening would read and not
  // the designer's memory.
  ASSERT_TRUE(ParseReportJson(Utf8ToUtf16(StoredText()), &stored, nullptr));
  EXPECT_EQ(stored.name, u"orders Labels");
  EXPECT_EQ(stored.label_grid.enabled, 1);
  EXPECT_EQ(stored.detail_band.widgets.size(), 2u);
}

TEST_F(LabelDesignerWindowTest, AStoredSheetReopensAndSavesUnchanged) {
  ReportDefinition sheet;
  NewReportDefinition(&sheet, u"orders", u"Shipping");
  ApplyLabelTemplate(&sheet, u"avery_l7651");
  const std::u16string text = WriteReportJson(&sheet);
  // The sheet is stored by a direct call, so the designer meets it as a saved layout it did not
  // write in this run.
  ASSERT_TRUE(SaveDbbLayout(file.db, u"orders", u"Shipping", u"report", text));
  const std::string before = StoredText();
  std::string nameShown, presetShown, columnsShown;
  DialogTest::DialogScript script({
      Do([&](int) {
        nameShown = U8(Ui::GetGadgetText(D()->name_field));
        presetShown = U8(Ui::GetGadgetText(D()->preset_list));
        columnsShown = std::to_string(Ui::GetGadgetState(D()->columns_spin));
        Press(D()->save_button);
      }),
      Do([&](int w) { Ui::SimulateCloseRequest(w); }),
  });
  // With the last argument 0 the designer opens the layout stored for the table, although no
  // layout name is given.
  EXPECT_EQ(DBB_LabelDesigner(owner, file.db, u"orders", u"", 0), 1);
  EXPECT_TRUE(script.AllRun());
  EXPECT_EQ(nameShown, "Shipping");
  EXPECT_EQ(presetShown, "Avery L7651 (5x13 Mini)");
  EXPECT_EQ(columnsShown, "5");
  EXPECT_EQ(StoredName(), "Shipping");
  const std::string after = StoredText();
  ReportDefinition a, b;
  ASSERT_TRUE(ParseReportJson(Utf8ToUtf16(before), &a, nullptr));
  ASSERT_TRUE(ParseReportJson(Utf8ToUtf16(after), &b, nullptr));
  // Both texts are parsed and written again by the same writer, so the comparison is about content
  // and not about how the stored text was laid out.
  EXPECT_EQ(WriteReportJson(&a), WriteReportJson(&b));
  // Closing asks nothing, since filling the fields from a stored sheet does not count as an edit.
  EXPECT_EQ(Titles(), (std::vector<std::string>{"Saved: Label layout saved successfully."}));
}

TEST_F(LabelDesignerWindowTest, SaveAsksBeforeReplacingAReportAndSaysWhenTheWriteFails) {
  ReportDefinition report;
  NewReportDefinition(&report, u"orders", u"Plain");
  ASSERT_TRUE(SaveDbbLayout(file.db, u"orders", u"Plain", u"report", WriteReportJson(&report)));
  // An ordinary report, not a label sheet, occupies the table's place. Its text is kept to prove
  // at the end that it was not touched.
  const std::string plain = StoredText();
  int failureFlags = 0;
  bool stayed = false;
  // Optional, so that the write failure can be switched on in the middle of the script, after the
  // report has been stored; it then lasts until the test ends.
  std::optional<DbbTest::OwnWriteFault> fault;
  // In order: keep the report, replace it, acknowledge the failure, stay in the designer, close
  // without saving.
  answers = {Ui::Answer_No, Ui::Answer_Yes, Ui::Answer_Ok, Ui::Answer_Cancel, Ui::Answer_No};
  DialogTest::DialogScript script({
      Do([&](int) { Press(D()->save_button); }),  // asks: No keeps the report
      Do([&](int) {
        fault.emplace(u"_dbb_layouts");
        // An edit is needed so that closing has something to ask about. The failed write must not
        // clear it, hence the question in the next step.
        Press(D()->add_rect);
        Press(D()->save_button);  // asks: Yes, then the write fails
      }),
      Do([&](int) {
        // The failure box is the newest call at this moment; Close below adds another one.
        if (!calls.empty()) failureFlags = calls.back().flags;
        Press(D()->close_button);  // asks; Cancel stays
      }),
      Do([&](int w) {
        // The window has to survive Cancel, so this is checked before the second attempt to close
        // it.
        stayed = D() != nullptr && Ui::IsWindow(w);
        Ui::SimulateCloseRequest(w);  // asks; No closes
      }),
  });
  EXPECT_EQ(DBB_LabelDesigner(owner, file.db, u"orders", u"", 0), 1);
  EXPECT_TRUE(script.AllRun());
  EXPECT_TRUE(stayed);
  EXPECT_TRUE(failureFlags & Ui::Msg_IconError);
  EXPECT_EQ(Titles(), (std::vector<std::string>{
                          "Label Designer: Replace the report of table 'orders' with this label layout?",
                          "Label Designer: Replace the report of table 'orders' with this label layout?",
                          "Label Designer: Failed to save the label layout: not authorized",
                          "Label Designer: Save changes to the label layout of table 'orders'?",
                          "Label Designer: Save changes to the label layout of table 'orders'?"}));
  EXPECT_EQ(StoredText(), plain);
}

TEST_F(LabelDesignerWindowTest, PreviewBoxesWithoutTableOrRows) {
  DialogTest::DialogScript script({
      Do([&](int) { Press(D()->preview_button); }),
      Do([&](int) { Press(D()->save_button); }),
      Do([&](int) { Press(D()->close_button); }),
  });
  // Without a database and a table, Preview and Save each show a box, and closing asks nothing.
  EXPECT_EQ(DBB_LabelDesigner(owner, nullptr, u"", u"", 1), 1);
  DialogTest::DialogScript second({
      Do([&](int) { Press(D()->preview_button); }),
      Do([&](int) { Press(D()->close_button); }),
  });
  EXPECT_EQ(DBB_LabelDesigner(owner, file.db, u"orders", u"", 1), 1);
  // The calls of both runs add up in one list: two boxes from the first run and one from the
  // second, whose table exists but is empty.
  EXPECT_EQ(Titles(), (std::vector<std::string>{"Preview: No table bound to this layout.",
                                                "Validation Error: No table bound to this layout.",
                                                "Preview: Table 'orders' contains 0 rows."}));
}

// The sheet the Preview button shows, through the preview window's own pieces (its loop takes no
// test steps): two sheets of 30 cells for 35 records, each record's label in the exported PDF.
TEST_F(LabelDesignerWindowTest, PreviewShowsEveryRecordAsALabel) {
  // One transaction around the inserts spares a commit for each row.
  std::string sql = "BEGIN;";
  for (int i = 1; i <= 35; ++i)
    sql += "INSERT INTO orders(name, city) VALUES ('Customer " + std::to_string(i) + "', 'Town');";
  DbbTest::Exec(file.path, sql + "COMMIT;");
  const std::string pdf = DbbTest::NewFolder() + "/labels.pdf";
  // Takes the place of the file requester and returns the path at once. It captures pdf by
  // reference, so the string has to live until the export is done.
  G_ReportSaveRequester = [&](int64_t, const std::u16string&, const std::u16string&, const std::u16string&) {
    return Utf8ToUtf16(pdf);
  };
  // Made directly with -1 for both ids, because no designer window is opened in this test.
  LabelDesignerContext* c = DBB_LabelDesigner_New(-1, -1, file.db, u"orders", u"");
  DBB_LabelDesigner_AddWidget(c, u"field", 10, 10, 100, 16, u"name");
  // The preview gets the address of this copy, so it stays in scope until the preview is closed.
  const ReportDefinition sheet = DBB_LabelDesigner_PreviewSheet(c);
  DbbTableSource* source = DbbTableSource_New(file.db, u"orders");
  ASSERT_NE(source, nullptr);
  ReportPreview* preview = OpenPreviewWindow(owner, &sheet, source, 1);
  ASSERT_NE(preview, nullptr);
  // 35 records fill one sheet of 30 and put 5 on a second.
  EXPECT_EQ(preview->page_count, 2);
  EXPECT_EQ(ExportReportPdf(preview), 1);
  // Closed in the reverse order of creation: the preview uses the source, so the source is freed
  // after it.
  ClosePreviewWindow(preview);
  DbbTableSource_Free(source);
  DBB_LabelDesigner_Free(c);
  // Cells side by side may share a line of the text.
  const std::string text = ReportTest::CommandOutput("pdftotext '" + pdf + "' - 2>/dev/null");
  // A set, so a record printed twice cannot make up for one that is missing. The pattern takes
  // every digit, which keeps Customer 1 and Customer 12 apart.
  std::set<std::string> names;
  const std::regex name("Customer [0-9]+");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), name); it != std::sregex_iterator(); ++it)
    names.insert(it->str());
  EXPECT_EQ(names.size(), 35u) << text;
  EXPECT_NE(ReportTest::CommandOutput("pdfinfo '" + pdf + "'").find("Pages:           2"), std::string::npos);
}

// The Preview button over a big table: the window thread reads the first sheets' rows and no
// more (a count of every row froze the designer); the count runs on a worker, and its event,
// sent to the designer while the preview's loop runs, brings the other sheets. Until then
// nothing can be printed or exported half.
TEST_F(LabelDesignerWindowTest, PreviewOfABigTableCountsItsRowsOnAWorker) {
  DbbTest::Exec(file.path,
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                "INSERT INTO orders(name, city) SELECT 'Customer ' || i, 'Town' FROM n;");
  // Passes a worker's event into the window queue; without it the result of the count would not
  // reach the designer.
  G_DbbPostWindowEvent = [](int64_t window, int64_t event, int64_t object, int64_t type) {
    Ui::PostEvent(int(event), int(window), int(object), 0, int(type));
  };
  // Atomic because the window thread sets it while the counting worker reads it.
  std::atomic<bool> release{false};
  // Holds the count back until the script has looked at the unfinished preview. The wait ends by
  // itself after 2000 rounds of 5 ms, about ten seconds, so a script that stops early cannot block
  // the worker for good.
  G_FoundSetCountStartForTest = [&release] {
    for (int i = 0; i < 2000 && !release; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  };
  int64_t pagesCounting = 0, pagesCounted = 0;
  // Each flag starts with the opposite of what is expected, so a step that did not run makes the
  // test fail.
  bool printWhileCounting = true, exportWhileCounting = true, printCounted = false;
  std::string statusCounting;
  // Longer than the ten seconds the count can be held, so the count has time to finish before the
  // step gives up.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  std::vector<std::string> statements;
  {
    // Limited to the window thread's id, so that the worker's full count is not mixed into the
    // statements checked at the end.
    Trace trace(file.db, std::this_thread::get_id());
    DialogTest::DialogScript script({
        Do([&](int) { Press(D()->preview_button); }),
        [&](int) {
          ReportPreview* p = RunningReportPreview();
          // Returning false has the script try this step again; the preview's loop may not have
          // started yet.
          if (!p) return false;
          pagesCounting = p->page_count;
          printWhileCounting = Ui::IsGadgetEnabled(int(p->print_button));
          exportWhileCounting = Ui::IsGadgetEnabled(int(p->export_button));
          statusCounting = U8(Ui::GetGadgetText(int(p->status_line)));
          // Set after the readings, so that they show the state before the count arrives.
          release = true;
          return true;
        },
        [&](int) {
          ReportPreview* p = RunningReportPreview();
          // If the preview is already gone, the step counts as done and the script can go on to
          // close the designer.
          if (!p) return true;
          // More pages are the sign that the count has arrived. After the deadline the step goes
          // on anyway, and the page check below reports the failure instead of the test hanging.
          if (p->page_count == pagesCounting && std::chrono::steady_clock::now() < deadline) return false;
          pagesCounted = p->page_count;
          printCounted = Ui::IsGadgetEnabled(int(p->print_button));
          Press(int(p->close_button));
          return true;
        },
        Do([&](int) { Press(D()->close_button); }),
    });
    EXPECT_EQ(DBB_LabelDesigner(owner, file.db, u"orders", u"", 1), 1);
    // Set again in case the step that sets it did not run, so that the worker is not kept waiting
    // while the test winds down.
    release = true;
    EXPECT_TRUE(script.AllRun());
    // Copied out because the trace ends with this block.
    statements = trace.statements;
  }
  // 500 / 30 is 16.7, so 17 sheets; with all rows counted, 2000 / 30 is 66.7, so 67.
  EXPECT_EQ(pagesCounting, 17);  // the first 500 rows, 30 labels a sheet
  EXPECT_FALSE(printWhileCounting);
  EXPECT_FALSE(exportWhileCounting);
  EXPECT_NE(statusCounting.find("Counting records..."), std::string::npos) << statusCounting;
  EXPECT_EQ(pagesCounted, 67);  // 2000 rows
  EXPECT_TRUE(printCounted);
  EXPECT_TRUE(Titles().empty());
  // Without this flag the loop below would also pass if no statement on orders had been traced.
  bool readOrders = false;
  for (const std::string& s : statements)
    if (s.find("FROM \"orders\"") != std::string::npos) {
      readOrders = true;
      // A read of orders with neither WHERE nor LIMIT would go through the whole table on the
      // window thread.
      EXPECT_TRUE(s.find("WHERE") != std::string::npos || s.find("LIMIT") != std::string::npos) << s;
    }
  EXPECT_TRUE(readOrders);
}

TEST_F(LabelDesignerWindowTest, NewLabelLayoutAsksWhenASheetIsStored) {
  ReportDefinition sheet;
  NewReportDefinition(&sheet, u"orders", u"Shipping");
  ApplyLabelTemplate(&sheet, u"avery_l7163");
  ASSERT_TRUE(SaveDbbLayout(file.db, u"orders", u"Shipping", u"report", WriteReportJson(&sheet)));
  std::vector<std::string> presets;
  // Yes opens the stored sheet, No starts a new one with avery_5160, and Cancel opens nothing and
  // returns 0. That is why two steps serve three calls.
  answers = {Ui::Answer_Yes, Ui::Answer_No, Ui::Answer_Cancel};
  DialogTest::DialogScript script({
      Do([&](int) {
        presets.push_back(U8(D()->c->definition.label_grid.preset));
        Press(D()->close_button);
      }),
      Do([&](int) {
        presets.push_back(U8(D()->c->definition.label_grid.preset));
        Press(D()->close_button);
      }),
  });
  EXPECT_EQ(DBB_LabelDesigner_NewLabelLayout(owner, file.db, u"orders"), 1);
  EXPECT_EQ(DBB_LabelDesigner_NewLabelLayout(owner, file.db, u"orders"), 1);
  EXPECT_EQ(DBB_LabelDesigner_NewLabelLayout(owner, file.db, u"orders"), 0);
  EXPECT_EQ(presets, (std::vector<std::string>{"avery_l7163", "avery_5160"}));
  // One question for each call and none on closing. Nothing is saved in between, so the stored
  // sheet is found each time.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(U8(calls[0].title), "New Label Layout");
  EXPECT_EQ(U8(calls[0].text),
            "A label layout already exists for table 'orders'.\n\nDo you want to open the existing layout?");
}

}  // namespace
