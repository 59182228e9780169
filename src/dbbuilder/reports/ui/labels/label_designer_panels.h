// The Label Designer's side panels: the sheet and grid settings on the left and the Widget
// Inspector on the right; see label_designer_window.h. GUI thread only.
#pragma once

#include <string>

#include "dbbuilder/reports/ui/labels/label_designer_window.h"

namespace Dbb {

void DBB_LabelDesigner_CreateSettings(LabelDesignerWindow* designer);
void DBB_LabelDesigner_CreateInspector(LabelDesignerWindow* designer);
// The grid values the settings panel shows now.
LabelGridFields DBB_LabelDesigner_ShownGrid(const LabelDesignerWindow* designer);
// The preset list's entry for the sheet's preset key (Custom Grid for a key none carries).
void DBB_LabelDesigner_SelectPresetEntry(LabelDesignerWindow* designer);
// The type or align list's choice applied to the selected widget.
void DBB_LabelDesigner_InspectorChoice(LabelDesignerWindow* designer, int gadget);
std::u16string FormatPercent(int percent);
// A field's text or a list's entry set by the window (no user's edit), and whether the gadget
// now holds something else than the window wrote.
void DBB_LabelDesigner_ShowText(LabelDesignerWindow* designer, int gadget, const std::u16string& text);
void DBB_LabelDesigner_ShowState(LabelDesignerWindow* designer, int gadget, int64_t state);
bool DBB_LabelDesigner_UserChanged(const LabelDesignerWindow* designer, int gadget);

}  // namespace Dbb
