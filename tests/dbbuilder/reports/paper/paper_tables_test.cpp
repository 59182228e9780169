// The paper size and label template tables, and applying a template to a definition.
#include <gtest/gtest.h>

#include "dbbuilder/reports/json/report_json_writer.h"
#include "dbbuilder/reports/json/report_validate.h"
#include "dbbuilder/reports/model/report_definition.h"
#include "dbbuilder/reports/paper/label_templates.h"
#include "dbbuilder/reports/paper/paper_sizes.h"

namespace {

using namespace Dbb;

// Checks the built-in paper and label tables, the lookups by key, and ApplyLabelTemplate, which
// writes a template's grid and paper into a report definition. A template names its paper by key,
// so both tables have to be filled before one is applied. Lookups return an entry's id, or -1 when
// no key matches, while applying returns 1 or 0. Some applied definitions then go through
// ValidateReport to see whether they are complete.
class PaperTables : public ::testing::Test {
 protected:
  // The tables are program-wide: each test fills them afresh, as start-up does.
  void SetUp() override {
    RegisterPaperSizes();
    RegisterLabelTemplates();
  }
};

TEST_F(PaperTables, HoldTheSheetsInOrder) {
  // The size has to be asserted first, because the loop below indexes six entries.
  ASSERT_EQ(PaperSizes.size(), 6u);
  const char16_t* keys[] = {u"a4", u"letter", u"legal", u"a5", u"tabloid", u"custom"};
  // The id is not the position: letter stands at position 1 with id 2, and custom stands last with
  // id 0.
  const int64_t ids[] = {1, 2, 3, 4, 5, 0};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(PaperSizes[i].key, keys[i]);
    EXPECT_EQ(PaperSizes[i].id, ids[i]);
  }
  EXPECT_EQ(PaperSizes[0].width, 595.28);
  // An A5 sheet is as high as an A4 sheet is wide, so the two entries share 595.28.
  EXPECT_EQ(PaperSizes[3].height, 595.28);
  EXPECT_EQ(PaperSizes[4].label, u"Tabloid (11x17)");
  EXPECT_EQ(PaperSizes[4].inch_based, 1);
  ASSERT_EQ(LabelTemplates.size(), 4u);
  EXPECT_EQ(LabelTemplates[1].gutter_x, 7.1);
  EXPECT_EQ(LabelTemplates[2].gutter_x, 7.09);
  EXPECT_EQ(LabelTemplates[3].key, u"custom");
  EXPECT_EQ(LabelTemplates[3].id, 0);
  RegisterPaperSizes();  // filling again does not add entries
  EXPECT_EQ(PaperSizes.size(), 6u);
}

TEST_F(PaperTables, FindPaperSize) {
  PaperSize entry;
  EXPECT_EQ(FindPaperSize(u" LETTER ", &entry), 2);
  EXPECT_EQ(entry.key, u"letter");
  EXPECT_EQ(entry.width, 612);
  EXPECT_EQ(entry.height, 792);
  EXPECT_EQ(entry.inch_based, 1);
  // Zero means that custom was found. Callers have to compare with -1 to detect a miss, and may
  // pass null when they need only the id.
  EXPECT_EQ(FindPaperSize(u"custom", nullptr), 0);
  // A miss leaves the caller's entry alone: the label set here survives and the id keeps its
  // default.
  PaperSize untouched;
  untouched.label = u"mine";
  EXPECT_EQ(FindPaperSize(u"b5", &untouched), -1);
  EXPECT_EQ(untouched.label, u"mine");
  EXPECT_EQ(untouched.id, 0);
  EXPECT_EQ(FindPaperSize(u"", nullptr), -1);
}

TEST_F(PaperTables, FindLabelTemplate) {
  LabelTemplate entry;
  EXPECT_EQ(FindLabelTemplate(u"avery_l7163", &entry), 2);
  EXPECT_EQ(entry.paper_key, u"a4");
  EXPECT_EQ(entry.columns, 2);
  EXPECT_EQ(entry.rows, 7);
  EXPECT_EQ(entry.cell_height, 107.99);
  EXPECT_EQ(FindLabelTemplate(u"\tAvery_5160", nullptr), 1);
  EXPECT_EQ(FindLabelTemplate(u"CUSTOM", nullptr), 0);
  EXPECT_EQ(FindLabelTemplate(u"avery_9999", &entry), -1);
  // The entry still holds the template from the first successful lookup.
  EXPECT_EQ(entry.key, u"avery_l7163");
}

TEST_F(PaperTables, ApplyAddressLabels) {
  ReportDefinition d;
  NewReportDefinition(&d, u"people", u"Labels");
  // The widget is there to show that applying a template changes the band's height but not its
  // contents.
  d.detail_band.widgets.push_back(ReportWidget{});
  ASSERT_EQ(ApplyLabelTemplate(&d, u"avery_5160"), 1);
  const ReportLabelGrid& g = d.label_grid;
  EXPECT_EQ(g.enabled, 1);
  EXPECT_EQ(g.preset, u"avery_5160");
  EXPECT_EQ(g.columns, 3);
  EXPECT_EQ(g.rows, 10);
  // The numbers fill a letter sheet exactly. Across: 13.5 + 3 x 189 + 2 x 9 + 13.5 = 612. Down: 36
  // + 10 x 72 + 36 = 792.
  EXPECT_EQ(g.cell_width, 189);
  EXPECT_EQ(g.cell_height, 72);
  EXPECT_EQ(g.gutter_x, 9);
  EXPECT_EQ(g.gutter_y, 0);
  EXPECT_EQ(g.fill_order, u"left_to_right");
  EXPECT_EQ(g.start_cell_index, 0);
  const ReportPageSetup& p = d.page_setup;
  EXPECT_EQ(p.preset, u"letter");
  EXPECT_EQ(p.width, 612);
  EXPECT_EQ(p.height, 792);
  EXPECT_EQ(p.margin_top, 36);
  EXPECT_EQ(p.margin_bottom, 36);
  EXPECT_EQ(p.margin_left, 13.5);
  EXPECT_EQ(p.margin_right, 13.5);
  EXPECT_EQ(p.orientation, u"portrait");
  EXPECT_EQ(p.scale_mode, 2);
  EXPECT_EQ(p.scale_mode_name, u"actual_size");
  // The detail band takes the height of one cell.
  EXPECT_EQ(d.detail_band.height, 72);
  EXPECT_EQ(d.detail_band.widgets.size(), 1u);  // content is left alone
  std::u16string error;
  EXPECT_EQ(ValidateReport(&d, &error), 1) << std::string(error.begin(), error.end());
}

TEST_F(PaperTables, ApplyKeepsAFillOrderAndTheStartCell) {
  ReportDefinition d;
  NewReportDefinition(&d, u"t", u"");
  // Both values are set before the template is applied and have to survive it, unlike the columns,
  // the paper and the band height.
  d.label_grid.fill_order = u"top_to_bottom";
  d.label_grid.start_cell_index = 4;
  ASSERT_EQ(ApplyLabelTemplate(&d, u"avery_l7651"), 1);
  EXPECT_EQ(d.label_grid.fill_order, u"top_to_bottom");
  EXPECT_EQ(d.label_grid.start_cell_index, 4);
  EXPECT_EQ(d.label_grid.columns, 5);
  EXPECT_EQ(d.page_setup.preset, u"a4");
  EXPECT_EQ(d.page_setup.width, 595.28);
  EXPECT_EQ(d.detail_band.height, 60.09);
}

TEST_F(PaperTables, CustomNeedsItsSizeBeforeItValidates) {
  ReportDefinition d;
  NewReportDefinition(&d, u"t", u"");
  ASSERT_EQ(ApplyLabelTemplate(&d, u"custom"), 1);
  EXPECT_EQ(d.label_grid.columns, 1);
  EXPECT_EQ(d.label_grid.rows, 1);
  EXPECT_EQ(d.label_grid.cell_width, 0);
  EXPECT_EQ(d.page_setup.preset, u"letter");
  EXPECT_EQ(d.page_setup.margin_top + d.page_setup.margin_left + d.page_setup.margin_right, 0);
  // A new definition starts with a detail height of 20, and the template's zero cell height does
  // not overwrite it.
  EXPECT_EQ(d.detail_band.height, 20);  // no cell size to take yet
  std::u16string error;
  // Applying custom succeeds, but the report stays invalid until a cell width is filled in.
  EXPECT_EQ(ValidateReport(&d, &error), 0);
  EXPECT_EQ(error, u"Label grid cell_width must be greater than zero");
}

TEST_F(PaperTables, AnUnknownTemplateChangesNothing) {
  ReportDefinition d;
  NewReportDefinition(&d, u"t", u"n");
  // Comparing the written JSON covers the whole stored form at once instead of field by field.
  const std::u16string before = WriteReportJson(&d);
  EXPECT_EQ(ApplyLabelTemplate(&d, u"avery_0000"), 0);
  EXPECT_EQ(WriteReportJson(&d), before);
  EXPECT_EQ(d.detail_band.height, 20);
  EXPECT_EQ(ApplyLabelTemplate(nullptr, u"avery_5160"), 0);
}

}  // namespace
