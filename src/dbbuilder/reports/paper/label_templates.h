// The label sheets a label layout can be based on, and applying one to a definition.
//
// Filled once at start-up by RegisterLabelTemplates and only read afterwards (GUI thread). A
// template names its paper by a key of paper_sizes.h; its sizes are copied into the definition.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Dbb {

struct ReportDefinition;

struct LabelTemplate {
  int64_t id = 0;
  std::u16string key;
  std::u16string label;
  std::u16string paper_key;  // a key of PaperSizes
  int64_t columns = 0;
  int64_t rows = 0;
  double cell_width = 0;   // points
  double cell_height = 0;  // points
  double margin_top = 0;   // also the bottom margin
  double margin_left = 0;  // also the right margin
  double gutter_x = 0;
  double gutter_y = 0;
};

// The four entries, "avery_5160" … "custom" (id 0, one cell without a size). Empty until
// RegisterLabelTemplates runs.
inline std::vector<LabelTemplate> LabelTemplates;

// Fills LabelTemplates (again); start-up runs it once, after RegisterPaperSizes.
void RegisterLabelTemplates();

// As FindPaperSize, over the label templates.
int64_t FindLabelTemplate(std::u16string_view key, LabelTemplate* entry);

// Makes the definition a label sheet of the template: grid, paper, margins, portrait, actual
// size, the detail band as high as a cell (kept for the custom template, which has no size). Widgets, groups and other bands stay. 0 and nothing
// changed for no definition or an unknown key.
int64_t ApplyLabelTemplate(ReportDefinition* definition, std::u16string_view key);

}  // namespace Dbb
