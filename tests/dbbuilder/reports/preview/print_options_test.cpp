// Checking the print options typed into the preview, and the preview's own copy of the report.
#include <gtest/gtest.h>

#include <memory>

#include "core/text/text_utf.h"
#include "dbbuilder/reports/preview/report_preview.h"

namespace {

using namespace Dbb;

// Passes option texts as a user would type them to CheckPrintOptions and compares the code,
// message, copies, start index and sheet count. The expected codes are 1 for ready, 2 for a
// confirmation, 3 for an empty page range, 4 for a bad start label and 5 for nothing to print. The
// last test covers how a preview is made and paginated.
struct PreviewFree {
  void operator()(ReportPreview* p) const { FreeReportPreview(p); }
};

// The page count is written directly, so no source or pagination is needed. The 3 by 10 grid gives
// the 30 labels that a start position of 31 exceeds.
std::unique_ptr<ReportPreview, PreviewFree> Preview(int64_t pages, bool labels = false) {
  std::unique_ptr<ReportPreview, PreviewFree> p(NewReportPreview(nullptr, nullptr));
  p->page_count = pages;
  if (labels) {
    p->definition.label_grid.enabled = 1;
    p->definition.label_grid.columns = 3;
    p->definition.label_grid.rows = 10;
  }
  return p;
}

TEST(CheckPrintOptions, CodesAndTexts) {
  // Exactly 50 sheets (25 x 2) still print at once, while 52 need a confirmation. Copies are held
  // between 1 and 999, so 0 becomes 1 and 5000 becomes 999. A blank or zero page bound means the
  // document's own end.
  struct Case {
    int64_t pages;
    bool labels;
    const char16_t *from, *to, *copies, *start;
    int64_t code;
    const char* message;
    // The start index counts from 0, so typed position 4 gives 3; -1 means there is none. Refused
    // jobs report 0 sheets.
    int64_t copiesOut, startIndex, sheets;
  } cases[] = {
      {26, false, u"", u"", u"2", u"", 2,
       "Print confirmation: This print job will produce 52 sheets (26 pages x 2 copies). Threshold is 50 sheets.", 2,
       -1, 52},
      {25, false, u"", u"", u"2", u"", 1, "Ready to print: 25 pages x 2 copies = 50 sheets.", 2, -1, 50},
      {10, false, u"5", u"3", u"1", u"", 3,
       "From page (5) is greater than To page (3). The requested page range is empty.", 1, -1, 0},
      {10, false, u"12", u"", u"1", u"", 3,
       "From page (12) exceeds document length (10 pages). The requested range is empty.", 1, -1, 0},
      {10, false, u" ", u"0", u"0", u"", 1, "Ready to print: 10 pages x 1 copies = 10 sheets.", 1, -1, 10},
      {1, false, u"", u"", u"5000", u"", 2,
       "Print confirmation: This print job will produce 999 sheets (1 pages x 999 copies). Threshold is 50 sheets.",
       999, -1, 999},
      {2, true, u"", u"", u"1", u"31", 4, "Start label position (31) exceeds sheet capacity (30 labels per sheet).", 1,
       -1, 0},
      {2, true, u"", u"", u"1", u"0", 4, "Start label position must be at least 1.", 1, -1, 0},
      {2, true, u"2", u"", u"1", u"4", 1, "Ready to print: 1 pages x 1 copies = 1 sheets.", 1, 3, 1},
      {0, false, u"", u"", u"1", u"", 5, "Document has no pages to print.", 1, -1, 0},
  };
  for (const Case& c : cases) {
    auto p = Preview(c.pages, c.labels);
    const PrintOptionsCheck r = CheckPrintOptions(p.get(), c.from, c.to, c.copies, c.start);
    EXPECT_EQ(r.code, c.code) << c.message;
    EXPECT_EQ(Utf16ToUtf8(r.message), c.message);
    // Without pages only the code and the message are compared.
    if (r.code == 5) continue;
    EXPECT_EQ(r.copies, c.copiesOut) << c.message;
    EXPECT_EQ(r.start_index, c.startIndex) << c.message;
    EXPECT_EQ(r.sheets, c.sheets) << c.message;
  }
  EXPECT_EQ(CheckPrintOptions(nullptr, u"", u"", u"", u"").code, 5);
}

TEST(NewReportPreview, CopiesTheDefinitionAndPaginatesWithoutASource) {
  ReportDefinition d;
  NewReportDefinition(&d, u"orders", u"Sales");
  d.has_title = 1;
  d.title_band.height = 30;
  std::unique_ptr<ReportPreview, PreviewFree> p(NewReportPreview(&d, nullptr));
  // Changing the original after the preview was made shows that the preview holds its own copy.
  d.name = u"changed";
  EXPECT_EQ(p->definition.name, u"Sales");
  EXPECT_EQ(p->definition.has_title, 1);
  // Page 7 lies past the end of the rebuilt report, so the rebuild has to bring it back to 1.
  p->current_page = 7;
  RebuildPreviewPages(p.get(), u"", 1);
  EXPECT_EQ(p->page_count, 1);
  EXPECT_EQ(p->current_page, 1);
  // No rows were read, yet the report still has one page.
  EXPECT_EQ(p->pages.total_rows, 0);

  // Without a definition the preview fills in a demo one.
  std::unique_ptr<ReportPreview, PreviewFree> demo(NewReportPreview(nullptr, nullptr));
  EXPECT_EQ(demo->definition.table, u"demo_table");
  EXPECT_EQ(demo->definition.name, u"Report Preview");
}

}  // namespace
