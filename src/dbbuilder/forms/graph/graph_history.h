// The relationship graph's box-move history: every box's position before and after a drag as one
// step, at most 50 kept. Reset and the foreign-key changes record nothing and keep both lists.
#pragma once

#include <string>
#include <vector>

#include "dbbuilder/forms/graph/graph_state.h"

namespace Dbb {

inline constexpr size_t kGraphMaxUndoSteps = 50;

// out becomes every box's position, in box order.
void CaptureBoxPositions(const DbbRelationshipGraph* g, std::vector<GraphBoxPosition>& out);
// Each listed position to the box of that name (boxes gone are skipped).
void ApplyBoxPositions(DbbRelationshipGraph* g, const std::vector<GraphBoxPosition>& positions);
// 1 when some box has another position after than before: then the step is the newest (the oldest
// dropped beyond 50) and the redo list is emptied. 0, and nothing changes, otherwise.
int RecordBoxMoveStep(DbbRelationshipGraph* g, const std::u16string& label,
                      const std::vector<GraphBoxPosition>& before, const std::vector<GraphBoxPosition>& after);
// The newest step's positions applied (before for undo, after for redo), the step moved to the
// other list, the routes computed, the arrangement stored and the graph redrawn; 0 with no step.
int GraphUndo(DbbRelationshipGraph* g);
int GraphRedo(DbbRelationshipGraph* g);

}  // namespace Dbb
