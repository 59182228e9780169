// The preview window on the offscreen platform: its size and title, the status line, paging and
// zoom, the page on the canvas, a label sheet's start position, Export PDF... and printing a
// range with copies into a PDF file through the print dialog's answer.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <sstream>

#include "core/text/text_utf.h"
#include "core/work/worker_registry.h"
#include "dbbuilder/data/dbb_prompts.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/reports/paper/label_templates.h"
#include "dbbuilder/reports/paper/paper_sizes.h"
#include "dbbuilder/reports/pdf/report_pdf.h"
#include "dbbuilder/reports/preview/report_preview.h"
#include "dbbuilder/reports/ui/preview/preview_window.h"
#include "dbbuilder/reports/ui/preview/report_window_slots.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/ui_requesters.h"
#include "platform/ui/drawing/ui_printer.h"
#include "platform/ui/gadgets/ui_scroll_area.h"
#include "platform/ui/input/ui_simulate.h"
#include "platform/ui/windows/ui_windows.h"
#include "tests/dbbuilder/ui/dialogs/dialog_script.h"
#include "tests/dbbuilder/reports/render/report_fixture.h"

namespace {

using namespace Dbb;
using DbbTest::U8;

// The Avery 5160 sheet: 3 x 10 cells of 189 x 72 pt on Letter.
void ApplyAveryLetter(ReportDefinition* d) {
  RegisterPaperSizes();
  RegisterLabelTemplates();
  ASSERT_EQ(ApplyLabelTemplate(d, u"avery_5160"), 1);
  LabelTemplates.clear();
  PaperSizes.clear();
}

struct SourceFree {
  void operator()(DbbTableSource* s) const { DbbTableSource_Free(s); }
};

class PreviewWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Ui::SetRequesterHook([this](const Ui::RequesterCall& call) {
      calls.push_back(call);
      Ui::RequesterAnswer a;
      if (!answers.empty()) {
        a = answers.front();
        answers.pop_front();
      } else if (call.kind == Ui::Request_Message) {
        a.answer = Ui::Answer_Ok;
      }
      return a;
    });
    RegisterReportWindowSlots();
    G_DbbMessageBox = [](const std::u16string& title, const std::u16string& text, int) {
      Ui::MessageRequester(title, text, Ui::Msg_Ok);
    };
    ReportTest::FillOrders(file.db);
    source.reset(DbbTableSource_New(file.db, u"orders"));
    definition = ReportTest::RegionReport();
    dir = DbbTest::NewFolder();
  }
  void TearDown() override {
    if (preview) ClosePreviewWindow(preview);
    source.reset();
    ShutdownWorkers();
    Ui::SetRequesterHook({});
    G_ReportSaveRequester = nullptr;
    G_DbbMessageBox = nullptr;
  }
  void Open() {
    preview = OpenPreviewWindow(-1, &definition, source.get(), 1);
    ASSERT_NE(preview, nullptr);
  }
  void Click(int64_t gadget) { Event(gadget, Ui::TypeLeftClick); }
  bool Event(int64_t gadget, int type) {
    Ui::UiEvent e;
    e.kind = Ui::Ev_Gadget;
    e.window = int(preview->window);
    e.gadget = int(gadget);
    e.type = type;
    return HandlePreviewEvent(preview, e);
  }
  std::string Status() { return U8(Ui::GetGadgetText(int(preview->status_line))); }
  Ui::RequesterAnswer Path(const std::string& path) {
    Ui::RequesterAnswer a;
    a.answer = 1;
    a.texts = {Utf8ToUtf16(path)};
    return a;
  }

  DbbTest::TestDb file{""};
  std::unique_ptr<DbbTableSource, SourceFree> source;
  ReportDefinition definition;
  ReportPreview* preview = nullptr;
  std::string dir;
  std::vector<Ui::RequesterCall> calls;
  std::deque<Ui::RequesterAnswer> answers;
};

TEST(PreviewWindowSize, FollowsTheWorkArea) {
  struct Case {
    int w, h, outW, outH;
  } cases[] = {{900, 600, 860, 560}, {600, 400, 640, 400}, {2000, 1500, 960, 720}, {700, 1000, 660, 720}};
  for (const Case& c : cases) {
    int w = 0, h = 0;
    PreviewWindowSize(c.w, c.h, &w, &h);
    EXPECT_EQ(w, c.outW);
    EXPECT_EQ(h, c.outH);
  }
}

TEST_F(PreviewWindowTest, TitleStatusPagingAndZoom) {
  Open();
  EXPECT_EQ(U8(Ui::GetWindowTitle(int(preview->window))), "Report Preview - Quorvex Report Viewer");
  EXPECT_EQ(Status(), "Page 1 of 5  |  Zoom: 100%  |  Rows: 103");
  EXPECT_FALSE(Ui::IsGadgetEnabled(int(preview->prev_button)));
  EXPECT_TRUE(Ui::IsGadgetEnabled(int(preview->next_button)));

  Click(preview->zoom_in_button);
  EXPECT_EQ(U8(Ui::GetGadgetText(int(preview->zoom_combo))), "125%");
  // The sheet is 743 pixels wide; the canvas covers the part of it in view.
  EXPECT_GE(Ui::ScrollAreaInnerWidth(int(preview->scroll_area)), int(595 * 1.25) + 20);
  EXPECT_EQ(Ui::GadgetWidth(int(preview->canvas)),
            std::min(int(595 * 1.25), Ui::ScrollAreaViewWidth(int(preview->scroll_area)) - 10));
  SetPreviewZoom(preview, 0.5);
  Click(preview->zoom_out_button);
  EXPECT_DOUBLE_EQ(preview->zoom, 0.4);
  EXPECT_EQ(U8(Ui::GetGadgetText(int(preview->zoom_combo))), "40%");
  EXPECT_NE(Status().find("Zoom: 40%"), std::string::npos);
  SetPreviewZoom(preview, 4.0);
  EXPECT_EQ(PreviewZoomIn(preview), 4.0);
  // The combo box's entries set the zoom.
  Ui::SetGadgetState(int(preview->zoom_combo), 1);
  Event(preview->zoom_combo, Ui::TypeChange);
  EXPECT_DOUBLE_EQ(preview->zoom, 0.75);

  for (auto [typed, shown] : {std::pair{"0", 1}, {"99", 5}, {"3", 3}}) {
    Ui::SetGadgetText(int(preview->page_field), Utf8ToUtf16(typed));
    Event(preview->page_field, Ui::TypeLostFocus);
    EXPECT_EQ(preview->current_page, shown);
    EXPECT_EQ(U8(Ui::GetGadgetText(int(preview->page_field))), std::to_string(shown));
  }
  Click(preview->last_button);
  EXPECT_FALSE(Ui::IsGadgetEnabled(int(preview->next_button)));
  EXPECT_TRUE(Event(preview->close_button, Ui::TypeLeftClick));
}

TEST_F(PreviewWindowTest, TheCanvasShowsAWhitePageWithText) {
  Open();
  const int image = Ui::GrabGadgetImage(int(preview->canvas), Ui::Any);
  ASSERT_GE(image, 0);
  EXPECT_EQ(Ui::ImageWidth(image), 595);
  int dark = 0, white = 0;
  for (int y = 0; y < Ui::ImageHeight(image); y += 2) {
    for (int x = 0; x < Ui::ImageWidth(image); x += 2) {
      const int c = Ui::GetImagePixel(image, x, y);
      if (Ui::RedOf(c) > 250 && Ui::GreenOf(c) > 250 && Ui::BlueOf(c) > 250) ++white;
      if (Ui::RedOf(c) < 120 && Ui::GreenOf(c) < 120) ++dark;
    }
  }
  Ui::FreeImage(image);
  EXPECT_GT(white, 50000);
  EXPECT_GT(dark, 200);
}

TEST_F(PreviewWindowTest, ExportAndPrintARangeWithCopies) {
  Open();
  const std::string pdf = dir + "/export.pdf";
  answers.push_back(Path(pdf));
  Click(preview->export_button);
  EXPECT_TRUE(preview->pdf_message.empty()) << U8(preview->pdf_message);
  EXPECT_NE(ReportTest::CommandOutput("pdfinfo '" + pdf + "'").find("Pages:           5"), std::string::npos);
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(U8(calls.back().text), "Report successfully exported to " + pdf);

  const std::string printed = dir + "/printed.pdf";
  Ui::SetGadgetText(int(preview->from_field), u"2");
  Ui::SetGadgetText(int(preview->to_field), u"3");
  Ui::SetGadgetText(int(preview->copies_field), u"3");
  answers.push_back(Path(printed));
  Click(preview->print_button);
  EXPECT_EQ(U8(Ui::GetGadgetText(int(preview->options_status))), "Print complete.");
  std::istringstream text(ReportTest::CommandOutput("pdftotext '" + printed + "' - 2>/dev/null"));
  std::vector<std::string> order;
  for (std::string line; std::getline(text, line);) {
    if (line.rfind("Page ", 0) == 0) order.push_back(line);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"Page 2 of 5", "Page 3 of 5", "Page 2 of 5", "Page 3 of 5",
                                             "Page 2 of 5", "Page 3 of 5"}));

  // A range the report does not have is refused with a box and prints nothing.
  calls.clear();
  Ui::SetGadgetText(int(preview->from_field), u"12");
  Ui::SetGadgetText(int(preview->to_field), u"");
  Click(preview->print_button);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(U8(calls[0].title), "Print Options");
  EXPECT_EQ(U8(Ui::GetGadgetText(int(preview->options_status))),
            "From page (12) exceeds document length (5 pages). The requested range is empty.");
  // A cancelled print dialog.
  Ui::SetGadgetText(int(preview->from_field), u"");
  answers.push_back(Ui::RequesterAnswer{});
  Click(preview->print_button);
  EXPECT_EQ(U8(Ui::GetGadgetText(int(preview->options_status))), "Printing canceled or printer device unavailable.");
}

// Export PDF... clicked as the user clicks it: a cancelled file dialog and a failed export each
// leave the button to be clicked again (a page turn in between redraws the status), and the next
// click exports.
TEST_F(PreviewWindowTest, ACancelledOrFailedExportLeavesExportAvailable) {
  Open();
  auto clickExport = [&] {
    Ui::SimulateMouse(int(preview->export_button), Ui::Mouse_Click, 5, 5);
    while (Ui::WaitWindowEvent(0) != Ui::Ev_None) HandlePreviewEvent(preview, Ui::CurrentEvent());
    PreviewNextPage(preview);
  };
  auto asked = [&] {
    int n = 0;
    for (const Ui::RequesterCall& c : calls) n += c.kind == Ui::Request_SaveFile;
    return n;
  };
  answers.push_back(Ui::RequesterAnswer{});  // the file dialog is cancelled
  clickExport();
  EXPECT_EQ(asked(), 1);
  EXPECT_EQ(U8(preview->pdf_message), "PDF export canceled: no output path specified.");
  EXPECT_TRUE(Ui::IsGadgetEnabled(int(preview->export_button))) << "after a cancel";

  answers.push_back(Path(dir + "/no such folder/out.pdf"));
  clickExport();
  EXPECT_EQ(asked(), 2);
  EXPECT_EQ(U8(calls.back().title), "PDF Export Error");
  EXPECT_TRUE(Ui::IsGadgetEnabled(int(preview->export_button))) << "after a failure";

  const std::string pdf = dir + "/after.pdf";
  answers.push_back(Path(pdf));
  clickExport();
  EXPECT_EQ(asked(), 3);
  EXPECT_TRUE(preview->pdf_message.empty()) << U8(preview->pdf_message);
  EXPECT_NE(ReportTest::CommandOutput("pdfinfo '" + pdf + "'").find("Pages:           5"), std::string::npos);
  EXPECT_TRUE(Ui::IsGadgetEnabled(int(preview->export_button)));
}

TEST_F(PreviewWindowTest, ALabelSheetStartPositionLeavesTheFirstCellsEmpty) {
  definition.group_header_bands.clear();
  definition.group_footer_bands.clear();
  definition.label_grid.enabled = 1;
  definition.label_grid.columns = 3;
  definition.label_grid.rows = 10;
  definition.label_grid.cell_width = 180;
  definition.label_grid.cell_height = 72;
  definition.label_grid.gutter_x = 9;
  Open();
  ASSERT_GE(preview->start_field, 0);
  auto firstDetail = [&] {
    for (const ReportPageItem& item : preview->pages.pages.at(0).items) {
      if (item.kind == kBandDetail) return std::pair{item.x, item.y};
    }
    return std::pair{-1.0, -1.0};
  };
  const auto cell0 = firstDetail();
  Ui::SetGadgetText(int(preview->start_field), u"4");
  Event(preview->start_field, Ui::TypeChange);
  EXPECT_EQ(preview->definition.label_grid.start_cell_index, 3);
  const auto cell3 = firstDetail();
  EXPECT_EQ(cell3.first, cell0.first);       // the fourth cell starts row 2 of three columns
  EXPECT_EQ(cell3.second, cell0.second + 72);
  EXPECT_EQ(definition.label_grid.start_cell_index, 0);  // the caller's definition is its own
}

// The largest sheet Page Setup allows, 2880 pt, at 400 % is 11,520 pixels square (about 530 MB
// as one image): only the part in view has a canvas, and scrolling draws the part that comes
// into view.
TEST_F(PreviewWindowTest, ABigSheetAtFourHundredPercentDrawsOnlyWhatIsInView) {
  definition.page_setup.width = 2880;
  definition.page_setup.height = 2880;
  Open();
  SetPreviewZoom(preview, 4.0);
  const int area = int(preview->scroll_area);
  EXPECT_GE(Ui::ScrollAreaInnerWidth(area), 11520);
  EXPECT_GE(Ui::ScrollAreaInnerHeight(area), 11520);
  EXPECT_LE(Ui::GadgetWidth(int(preview->canvas)), Ui::GadgetWidth(area));
  EXPECT_LE(Ui::GadgetHeight(int(preview->canvas)), Ui::GadgetHeight(area));
  // To the sheet's bottom right corner, as the scroll bars move there.
  Ui::SetScrollAreaScroll(area, 1 << 20, 1 << 20);
  while (Ui::WaitWindowEvent(0) != Ui::Ev_None) HandlePreviewEvent(preview, Ui::CurrentEvent());
  const int canvas = int(preview->canvas);
  EXPECT_EQ(preview->canvas_page_x + Ui::GadgetWidth(canvas), 11520);
  EXPECT_EQ(preview->canvas_page_y + Ui::GadgetHeight(canvas), 11520);
  // The sheet's grey edge is drawn at the canvas's right and bottom ends.
  const int image = Ui::GrabGadgetImage(canvas, Ui::Any);
  ASSERT_GE(image, 0);
  const auto grey = [&](int x, int y) {
    const int c = Ui::GetImagePixel(image, x, y);
    return Ui::RedOf(c) < 235 && Ui::RedOf(c) > 120;
  };
  const int w = Ui::ImageWidth(image), h = Ui::ImageHeight(image);
  bool rightEdge = false, bottomEdge = false;
  for (int d = 1; d <= 4; ++d) {
    rightEdge = rightEdge || grey(w - d, h / 2);
    bottomEdge = bottomEdge || grey(w / 2, h - d);
  }
  EXPECT_TRUE(rightEdge);
  EXPECT_TRUE(bottomEdge);
  EXPECT_FALSE(grey(w / 2, h / 2));
  Ui::FreeImage(image);
}

// A Letter label sheet printed to a PDF file comes out on Letter paper, so every cell is on it:
// no margin warning.
TEST_F(PreviewWindowTest, ALabelSheetIsPrintedOnItsOwnPaper) {
  definition.group_header_bands.clear();
  definition.group_footer_bands.clear();
  ApplyAveryLetter(&definition);
  Open();
  const std::string printed = dir + "/labels.pdf";
  answers.push_back(Path(printed));
  Click(preview->print_button);
  EXPECT_EQ(U8(Ui::GetGadgetText(int(preview->options_status))), "Print complete.");
  const std::string info = ReportTest::CommandOutput("pdfinfo '" + printed + "' 2>/dev/null");
  EXPECT_NE(info.find("Page size:       612 x 792 pts (letter)"), std::string::npos) << info;
  EXPECT_NE(info.find("Pages:           4"), std::string::npos) << info;  // 103 rows, 30 a sheet
  // The last column's cells are on the sheet: their texts end left of 612 pt.
  const std::string words = ReportTest::CommandOutput("pdftotext -bbox -f 1 -l 1 '" + printed + "' - 2>/dev/null");
  double right = 0;
  for (size_t at = words.find("xMax=\""); at != std::string::npos; at = words.find("xMax=\"", at + 1))
    right = std::max(right, std::stod(words.substr(at + 6)));
  EXPECT_GT(right, 400);
  EXPECT_LT(right, 612);
  Ui::SetPrinterPageSize(0, 0);
}

// A stored grid of 10^11 columns: Print... counts the cells off the paper at once and says so.
TEST_F(PreviewWindowTest, AHostileLabelGridPrintsWithAClearWarning) {
  definition.group_header_bands.clear();
  definition.group_footer_bands.clear();
  ApplyAveryLetter(&definition);
  definition.label_grid.columns = 100000000000LL;
  Open();
  answers.push_back(Path(dir + "/hostile.pdf"));
  Click(preview->print_button);
  // On the PDF printer the whole Letter sheet is printable: three columns of ten rows fit.
  EXPECT_EQ(U8(Ui::GetGadgetText(int(preview->options_status))),
            "Hardware margin warning: 999999999970 of 1000000000000 label cells intersect the printer's unprintable "
            "margin (hardware offset: 0.00 pt X, 0.00 pt Y). Content in these cells may be clipped.");
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(U8(calls.back().title), "Hardware Margin Warning");
  Ui::SetPrinterPageSize(0, 0);
}

// A shutdown signal (or any other window's custom event) while the preview runs is kept and
// acted on once the preview closed: the first SIGTERM is not lost.
TEST_F(PreviewWindowTest, AnotherWindowsEventWaitsForThePreviewToClose) {
  constexpr int kSignal = Ui::Ev_FirstCustom + 4242;
  const int other = Ui::OpenWindow(Ui::Any, 0, 0, 200, 100, u"Other", 0);
  ASSERT_GE(other, 0);
  bool running = false;
  DialogTest::DialogScript script({DialogTest::Do([&](int) {
                                     running = RunningReportPreview() != nullptr;
                                     Ui::PostEvent(kSignal, other, 0, 0);
                                   }),
                                   DialogTest::Do([&](int window) { Ui::SimulateCloseRequest(window); })});
  EXPECT_EQ(OpenReportPreview(-1, &definition, source.get(), 1), 1);
  EXPECT_TRUE(script.AllRun());
  EXPECT_TRUE(running);
  EXPECT_EQ(RunningReportPreview(), nullptr);
  bool seen = false;
  while (Ui::WaitWindowEvent(0) != Ui::Ev_None) seen = seen || (Ui::CurrentEvent().kind == kSignal);
  EXPECT_TRUE(seen);
  Ui::CloseWindow(other);
}

}  // namespace
