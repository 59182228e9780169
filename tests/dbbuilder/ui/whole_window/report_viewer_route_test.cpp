// The Report Viewer command as start-up wires it: a stored report the checks refuse (nine group
// levels, a sheet of 10^7 points) is never shown half-read; the viewer says why and shows a
// plain report of the table's records instead.
#include <gtest/gtest.h>

#include <chrono>

#include "app/dbbuilder/report_wiring.h"
#include "dbbuilder/data/meta/meta_rows.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/reports/preview/report_preview.h"
#include "dbbuilder/reports/ui/preview/preview_window.h"
#include "dbbuilder/ui/slots/dbb_ui_slots.h"
#include "platform/ui/ui_requesters.h"
#include "platform/ui/input/ui_simulate.h"
#include "tests/dbbuilder/data/dbb_test_files.h"
#include "tests/dbbuilder/ui/dialogs/dialog_script.h"

namespace {

// Stores a report as JSON for the orders table, runs the Report Viewer command on it and compares
// what the preview held and which message boxes came up. Groups writes the group bands; View saves
// the text, lets a dialog script read the running preview and close the window, and returns a
// one-line summary. The requester hook notes a box as "title|text" and answers OK. A refused
// report must give one box and the plain preview, an accepted one its own name and no box.
std::string Groups(int n) {
  std::string headers;
  // Groups(2) gives levels 0 and 1 on the fields g0 and g1; the comma goes before every entry but
  // the first.
  for (int i = 0; i < n; ++i) headers += std::string(i ? "," : "") + "{\"group_level\":" + std::to_string(i) +
                                         ",\"group_field\":\"g" + std::to_string(i) + "\",\"height\":20}";
  return "\"group_header_bands\":[" + headers + "]";
}

class ReportViewerRouteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = Dbb::G_DbbReportWindowSlots;
    WireReportWindows();
    Ui::SetRequesterHook([this](const Ui::RequesterCall& call) {
      boxes.push_back(DbbTest::U8(call.title) + "|" + DbbTest::U8(call.text));
      Ui::RequesterAnswer a;
      a.answer = Ui::Answer_Ok;
      return a;
    });
    // g0 to g8 all exist as columns, so nine levels are refused for their number and not for a
    // missing field.
    std::string rows = "CREATE TABLE orders(id INTEGER PRIMARY KEY, g0, g1, g2, g3, g4, g5, g6, g7, g8);";
    // Ten records whose g0 runs from 0 to 6 and then 0, 1, 2.
    for (int i = 0; i < 10; ++i) rows += "INSERT INTO orders(g0) VALUES (" + std::to_string(i % 7) + ");";
    file = std::make_unique<DbbTest::TestDb>(rows);
    source = Dbb::DbbTableSource_New(file->db, u"orders");
  }
  void TearDown() override {
    // The source was opened on the file's database handle, so it goes before the file does.
    Dbb::DbbTableSource_Free(source);
    file.reset();
    Ui::SetRequesterHook({});
    Ui::SetModalIdleHook({});
    Dbb::G_DbbReportWindowSlots = saved;
  }
  // Runs the viewer on the stored text; what the preview showed, as "name, levels, pages".
  std::string View(const std::string& json) {
    EXPECT_TRUE(Dbb::SaveDbbLayout(file->db, u"orders", u"Sales", u"report", DbbTest::U16(json)));
    std::string shown;
    DialogTest::DialogScript script({DialogTest::Do([&](int window) {
      const Dbb::ReportPreview* p = Dbb::RunningReportPreview();
      // Without a running preview the summary stays empty and the caller's comparison fails. The
      // cast drops a fraction of the width: 595.28 would read as 595.
      if (p)
        shown = DbbTest::U8(p->definition.name) + ", " + std::to_string(p->definition.group_header_bands.size()) +
                " levels, " + std::to_string(p->page_count) + " pages, " +
                std::to_string(int64_t(p->definition.page_setup.width)) + " pt";
      Ui::SimulateCloseRequest(window);
    })});
    Dbb::G_DbbReportWindowSlots.reportViewer(-1, file->db, source);
    EXPECT_TRUE(script.AllRun());
    return shown;
  }
  Dbb::DbbReportWindowSlots saved;
  std::unique_ptr<DbbTest::TestDb> file;
  Dbb::DbbTableSource* source = nullptr;
  std::vector<std::string> boxes;
};

TEST_F(ReportViewerRouteTest, ARefusedStoredReportIsExplainedAndAPlainOneShown) {
  const std::string plain = "Report Preview, 0 levels, 1 pages, 595 pt";
  struct Case {
    std::string members, fault;
  } cases[] = {
      {Groups(9), "Report layout allows at most 8 group levels (found 9)"},
      {R"("page_setup":{"width":10000000,"height":842})", "Page dimensions cannot exceed 2880.0 pt (40.0 inches)."},
  };
  for (const Case& c : cases) {
    // The hook keeps adding to boxes, so they are emptied before each run to make the count of one
    // hold.
    boxes.clear();
    const auto start = std::chrono::steady_clock::now();
    const std::string shown =
        View(R"({"kind":"report","name":"Sales","table":"orders","detail_band":{"height":20},)" + c.members + "}");
    // The time is printed and not checked, so a slow machine fails nothing.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(shown, plain) << c.fault;
    ASSERT_EQ(boxes.size(), 1u) << c.fault;
    EXPECT_EQ(boxes[0], "Validation Error|The stored report of table 'orders' cannot be shown:\n" + c.fault +
                            "\n\nThe Report Viewer shows a plain report of its records instead.");
    std::printf("  viewer on a refused report (%s): %.3f s\n", c.fault.c_str(), seconds);
  }
  // Eight levels are a report the viewer shows as stored, without a word.
  boxes.clear();
  const std::string shown =
      View(R"({"kind":"report","name":"Sales","table":"orders","detail_band":{"height":20},)" + Groups(8) + "}");
  // The first 15 characters are exactly "Sales, 8 levels"; the page count and width are left open.
  EXPECT_EQ(shown.substr(0, 15), "Sales, 8 levels");
  EXPECT_TRUE(boxes.empty());
}

}  // namespace
