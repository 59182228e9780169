// The label template table and ApplyLabelTemplate; see label_templates.h.
#include "dbbuilder/reports/paper/label_templates.h"

#include "core/text/ascii_text.h"
#include "dbbuilder/reports/model/report_definition.h"
#include "dbbuilder/reports/model/report_names.h"
#include "dbbuilder/reports/paper/paper_sizes.h"

namespace Dbb {

void RegisterLabelTemplates() {
  LabelTemplates = {
      {1, u"avery_5160", u"Avery 5160 / 8160 (3x10 Address)", u"letter", 3, 10, 189, 72, 36, 13.5, 9, 0},
      {2, u"avery_l7163", u"Avery L7163 / J8163 (2x7 Shipping)", u"a4", 2, 7, 280.91, 107.99, 42.8, 13.18, 7.1, 0},
      {3, u"avery_l7651", u"Avery L7651 / J8651 (5x13 Mini)", u"a4", 5, 13, 108, 60.09, 30.33, 13.47, 7.09, 0},
      {0, u"custom", u"Custom", u"letter", 1, 1, 0, 0, 0, 0, 0, 0},
  };
}

int64_t FindLabelTemplate(std::u16string_view key, LabelTemplate* entry) {
  const std::u16string wanted = AsciiLowerCopy(TrimBlanks(key));
  for (const LabelTemplate& label : LabelTemplates) {
    if (label.key != wanted) continue;
    if (entry) *entry = label;
    return label.id;
  }
  return -1;
}

int64_t ApplyLabelTemplate(ReportDefinition* definition, std::u16string_view key) {
  if (!definition) return 0;
  LabelTemplate t;
  if (FindLabelTemplate(key, &t) < 0) return 0;

  ReportLabelGrid& grid = definition->label_grid;
  grid.enabled = 1;
  grid.preset = t.key;
  grid.columns = t.columns;
  grid.rows = t.rows;
  grid.cell_width = t.cell_width;
  grid.cell_height = t.cell_height;
  grid.gutter_x = t.gutter_x;
  grid.gutter_y = t.gutter_y;
  if (grid.fill_order.empty()) grid.fill_order = u"left_to_right";

  ReportPageSetup& page = definition->page_setup;
  PaperSize paper;
  if (FindPaperSize(t.paper_key, &paper) >= 0) {
    page.preset = paper.key;
    page.width = paper.width;
    page.height = paper.height;
  }
  page.margin_top = page.margin_bottom = t.margin_top;
  page.margin_left = page.margin_right = t.margin_left;
  page.orientation = u"portrait";
  page.scale_mode = kScaleActualSize;
  page.scale_mode_name = ScaleModeName(kScaleActualSize);

  // The custom template has no size yet: a detail band of height 0 would hide the fault that
  // matters (the cell's size) behind the detail band's, so it keeps its height until the size
  // is typed.
  if (t.cell_height > 0) definition->detail_band.height = t.cell_height;
  return 1;
}

}  // namespace Dbb
