// The designer's undo history: snapshots of the widgets a command changed, one step per command,
// Undo and Redo replaying a step's before or after side, and the step-recording callbacks a
// designer uses at the end of a move or resize.
//
// A step is recorded only when something changed (the order, or a compared geometry field of a
// widget); undo_steps keeps the newest 50, and every new step empties redo_steps.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dbbuilder/forms/designer/designer_model.h"

namespace Dbb {

void TakeWidgetSnapshot(const DbbDesignerWidget& widget, DesignerWidgetSnapshot* snapshot);
// Writes the snapshot into the first widget with its id (none: nothing); the order stays.
void ApplyWidgetSnapshot(DbbLayoutDesigner* designer, const DesignerWidgetSnapshot& snapshot);
void ListWidgetIds(const DbbLayoutDesigner* designer, std::vector<std::u16string>* ids);
// The first widget of each listed id in turn, then the others in their previous order.
void ReorderWidgets(DbbLayoutDesigner* designer, const std::vector<std::u16string>& ids);

// 1 when a step was recorded (dirty set), 0 when nothing changed or there is no designer.
int64_t RecordUndoStep(DbbLayoutDesigner* designer, const std::u16string& label,
                       const std::vector<DesignerWidgetSnapshot>& before,
                       const std::vector<DesignerWidgetSnapshot>& after, const std::vector<std::u16string>& order_before,
                       const std::vector<std::u16string>& order_after, const std::u16string& primary_id);
int64_t RecordGeometryStep(DbbLayoutDesigner* designer, const std::u16string& label,
                           const std::vector<DesignerWidgetSnapshot>& before,
                           const std::vector<DesignerWidgetSnapshot>& after, const std::u16string& primary_id);

// 1 when a step was replayed (then saved and redrawn), 0 with an empty history or no designer.
int64_t DesignerUndo(DbbLayoutDesigner* designer);
int64_t DesignerRedo(DbbLayoutDesigner* designer);
int64_t CanDesignerUndo(const DbbLayoutDesigner* designer);
int64_t CanDesignerRedo(const DbbLayoutDesigner* designer);
void ClearDesignerHistory(DbbLayoutDesigner* designer);

// Fills the designer's take_widget_snapshot and record_geometry_step callbacks with the above.
void InstallDesignerHistory(DbbLayoutDesigner* designer);

}  // namespace Dbb
