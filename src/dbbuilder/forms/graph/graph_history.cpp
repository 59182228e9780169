// The relationship graph's box-move history; see graph_history.h.
#include "dbbuilder/forms/graph/graph_history.h"

#include <unordered_map>
#include <utility>

#include "dbbuilder/forms/graph/graph_layout_store.h"
#include "dbbuilder/forms/graph/graph_routes.h"

namespace Dbb {

namespace {

// Undo and redo are two stacks of whole-arrangement snapshots, newest at the back. Recording a
// move pushes onto the undo stack and empties the redo stack; undo and redo both go through
// Replay, which carries one step across and applies its before or after positions. Boxes are
// matched by name, not by index, so steps still apply after a reload has rebuilt the box list.
bool AnyMoved(const std::vector<GraphBoxPosition>& before, const std::vector<GraphBoxPosition>& after) {
  std::unordered_map<std::u16string, std::pair<int64_t, int64_t>> was;
  for (const GraphBoxPosition& p : before) was[p.name] = {p.x, p.y};
  for (const GraphBoxPosition& p : after) {
    const auto it = was.find(p.name);
    // A box found only in after counts as moved; one found only in before does not.
    if (it == was.end() || it->second != std::make_pair(p.x, p.y)) return true;
  }
  return false;
}

// The newest step of from, its positions applied, moved to the newest of to.
int Replay(DbbRelationshipGraph* g, std::vector<GraphUndoStep>& from, std::vector<GraphUndoStep>& to, bool undo) {
  if (!g || from.empty()) return 0;
  GraphUndoStep step = std::move(from.back());
  from.pop_back();
  ApplyBoxPositions(g, undo ? step.before : step.after);
  to.push_back(std::move(step));
  // Routes are worked out from box coordinates, so this has to follow ApplyBoxPositions. The
  // result of storing is ignored: the step counts as replayed even when the write fails.
  ComputeRelationshipRoutes(g);
  StoreGraphLayoutOrSay(g);
  GraphRedraw(g);
  return 1;
}

}  // namespace

void CaptureBoxPositions(const DbbRelationshipGraph* g, std::vector<GraphBoxPosition>& out) {
  out.clear();
  if (!g) return;
  out.reserve(g->boxes.size());
  for (const GraphTableBox& box : g->boxes) out.push_back({box.name, box.x, box.y});
}

void ApplyBoxPositions(DbbRelationshipGraph* g, const std::vector<GraphBoxPosition>& positions) {
  if (!g) return;
  std::unordered_map<std::u16string, GraphTableBox*> byName;
  // These pointers hold only while g->boxes is not resized, and nothing below resizes it.
  for (GraphTableBox& box : g->boxes) byName[box.name] = &box;
  for (const GraphBoxPosition& p : positions)
    if (const auto it = byName.find(p.name); it != byName.end()) {
      it->second->x = p.x;
      it->second->y = p.y;
    }
}

int RecordBoxMoveStep(DbbRelationshipGraph* g, const std::u16string& label,
                      const std::vector<GraphBoxPosition>& before, const std::vector<GraphBoxPosition>& after) {
  if (!g || !AnyMoved(before, after)) return 0;
  while (g->undo_steps.size() >= kGraphMaxUndoSteps) g->undo_steps.erase(g->undo_steps.begin());
  // At 50 steps the loop above has erased the oldest, so this push brings the count back to 50.
  g->undo_steps.push_back({label, before, after});
  g->redo_steps.clear();
  return 1;
}

int GraphUndo(DbbRelationshipGraph* g) { return g ? Replay(g, g->undo_steps, g->redo_steps, true) : 0; }

int GraphRedo(DbbRelationshipGraph* g) { return g ? Replay(g, g->redo_steps, g->undo_steps, false) : 0; }

}  // namespace Dbb
