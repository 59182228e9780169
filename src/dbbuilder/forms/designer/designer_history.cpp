// The designer's undo history; see designer_history.h.
#include "dbbuilder/forms/designer/designer_history.h"

#include <algorithm>

#include "dbbuilder/forms/designer/designer_selection.h"
#include "dbbuilder/forms/layouts/layout_save.h"

namespace Dbb {

namespace {

// Keeps undo and redo as two stacks of steps in the designer record. Recording compares the before
// and after sides, drops a step that changed nothing, and pushes the rest onto the undo stack; the
// widgets themselves have already been changed by the caller. Replaying pops the newest step from
// one stack, writes one of its sides into the widgets by id, and pushes the same step onto the
// other stack. Drag code reaches the snapshot and geometry recorders through the callbacks
// installed at the end.
constexpr size_t kMaxUndoSteps = 50;

// The fields a command can change; label size and band are kept but never compared.
bool SameGeometry(const DesignerWidgetSnapshot& a, const DesignerWidgetSnapshot& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height && a.label_x == b.label_x &&
         a.label_y == b.label_y && a.anchor_left == b.anchor_left && a.anchor_top == b.anchor_top &&
         a.anchor_right == b.anchor_right && a.anchor_bottom == b.anchor_bottom && a.group_id == b.group_id;
}

// An empty list on either side means that the command did not touch the stacking order, so it
// never counts as a change.
bool OrderChanged(const std::vector<std::u16string>& before, const std::vector<std::u16string>& after) {
  if (before.empty() || after.empty()) return false;
  return before != after;
}

// Pairs the two sides by id, not by position. A widget without a partner in the after list is
// passed over, so a step whose sides share no id counts as unchanged.
bool GeometryChanged(const std::vector<DesignerWidgetSnapshot>& before,
                     const std::vector<DesignerWidgetSnapshot>& after) {
  for (const DesignerWidgetSnapshot& b : before) {
    const auto partner =
        std::find_if(after.begin(), after.end(), [&](const DesignerWidgetSnapshot& a) { return a.id == b.id; });
    if (partner != after.end() && !SameGeometry(b, *partner)) return true;
  }
  return false;
}

// Replays one side of the newest step of `from` and moves the step to `to`.
int64_t Replay(DbbLayoutDesigner* d, std::vector<DesignerUndoStep>* from, std::vector<DesignerUndoStep>* to,
               bool undo) {
  if (!d || from->empty()) return 0;
  // The step is moved out first because pop_back destroys the element.
  DesignerUndoStep step = std::move(from->back());
  from->pop_back();
  const std::vector<std::u16string>& order = undo ? step.order_before : step.order_after;
  // Reordering rebuilds the widget vector; the snapshots that follow look up their widgets afresh
  // by id, so they hold no stale pointer. A pure geometry step has empty order lists and skips
  // this.
  if (!order.empty()) ReorderWidgets(d, order);
  for (const DesignerWidgetSnapshot& s : undo ? step.before : step.after) ApplyWidgetSnapshot(d, s);
  ClearDesignerSelection(d);
  // Each additive select makes its widget primary, so the last listed one would stay primary. The
  // recorded primary id is therefore put back only after the loop.
  for (const std::u16string& id : step.selection_ids) SelectWidget(d, id, 1);
  if (!step.step_primary_id.empty()) d->primary_id = step.step_primary_id;
  to->push_back(std::move(step));
  // Guides left from a drag describe positions that the replay has just replaced, so they go
  // before the redraw.
  d->guide_x = d->guide_y = -1;
  d->guide_x_kind = d->guide_y_kind = 0;
  d->dirty = 1;
  SaveLayout(d);
  RedrawDesigner(d);
  return 1;
}

}  // namespace

// The initializer is positional and follows the field order of DesignerWidgetSnapshot. Most fields
// are int64_t, so a swapped pair would still compile; a new field has to be added in the same
// place in both, and in ApplyWidgetSnapshot.
void TakeWidgetSnapshot(const DbbDesignerWidget& w, DesignerWidgetSnapshot* s) {
  *s = DesignerWidgetSnapshot{w.id,         w.x,         w.y,          w.width,         w.height,
                              w.label_x,    w.label_y,   w.label_width, w.label_height,  w.anchor_left,
                              w.anchor_top, w.anchor_right, w.anchor_bottom, w.group_id, w.band};
}

void ApplyWidgetSnapshot(DbbLayoutDesigner* d, const DesignerWidgetSnapshot& s) {
  DbbDesignerWidget* w = FindDesignerWidget(d, s.id);
  if (!w) return;
  w->x = s.x, w->y = s.y, w->width = s.width, w->height = s.height;
  w->label_x = s.label_x, w->label_y = s.label_y, w->label_width = s.label_width, w->label_height = s.label_height;
  w->anchor_left = s.anchor_left, w->anchor_top = s.anchor_top;
  w->anchor_right = s.anchor_right, w->anchor_bottom = s.anchor_bottom;
  w->group_id = s.group_id;
  w->band = s.band;
}

void ListWidgetIds(const DbbLayoutDesigner* d, std::vector<std::u16string>* ids) {
  ids->clear();
  if (!d) return;
  for (const DbbDesignerWidget& w : d->widgets) ids->push_back(w.id);
}

// Keeps every widget whatever the list holds: ids without a match are skipped and unlisted widgets
// go on top. Widgets a, b, c with the ids c, a become c, a, b. Pointers to widgets taken before
// the call no longer name the same widget.
void ReorderWidgets(DbbLayoutDesigner* d, const std::vector<std::u16string>& ids) {
  if (!d || ids.empty()) return;
  std::vector<DbbDesignerWidget> rest = std::move(d->widgets);
  std::vector<bool> taken(rest.size(), false);
  std::vector<DbbDesignerWidget> ordered;
  ordered.reserve(rest.size());
  for (const std::u16string& id : ids)
    for (size_t i = 0; i < rest.size(); ++i)
      if (!taken[i] && rest[i].id == id) {
        // The mark is tested before the id, because a widget that was moved out no longer has a
        // dependable id. It also lets a repeated id take the next widget that has it.
        taken[i] = true;
        ordered.push_back(std::move(rest[i]));
        break;
      }
  for (size_t i = 0; i < rest.size(); ++i)
    if (!taken[i]) ordered.push_back(std::move(rest[i]));
  d->widgets = std::move(ordered);
}

int64_t RecordUndoStep(DbbLayoutDesigner* d, const std::u16string& label,
                       const std::vector<DesignerWidgetSnapshot>& before,
                       const std::vector<DesignerWidgetSnapshot>& after, const std::vector<std::u16string>& order_before,
                       const std::vector<std::u16string>& order_after, const std::u16string& primary_id) {
  if (!d) return 0;
  // This return comes before redo is emptied, so a drag that ends where it began leaves Redo
  // available.
  if (!OrderChanged(order_before, order_after) && !GeometryChanged(before, after)) return 0;
  while (d->undo_steps.size() >= kMaxUndoSteps) d->undo_steps.erase(d->undo_steps.begin());
  // The redo steps lead on from a state that the new command has just replaced.
  d->redo_steps.clear();
  DesignerUndoStep step;
  step.label = label;
  step.before = before;
  step.after = after;
  step.order_before = order_before;
  step.order_after = order_after;
  step.step_primary_id = primary_id;
  // The selection is read from the widgets now, not passed in, so a command has to record while
  // its final selection is in place. Undo and Redo both restore this same selection.
  for (const DbbDesignerWidget& w : d->widgets)
    if (w.selected) step.selection_ids.push_back(w.id);
  d->undo_steps.push_back(std::move(step));
  d->dirty = 1;
  return 1;
}

int64_t RecordGeometryStep(DbbLayoutDesigner* d, const std::u16string& label,
                           const std::vector<DesignerWidgetSnapshot>& before,
                           const std::vector<DesignerWidgetSnapshot>& after, const std::u16string& primary_id) {
  return RecordUndoStep(d, label, before, after, {}, {}, primary_id);
}

// With steps A and B recorded, Undo writes the before side of B and leaves A to undo and B to
// redo; Redo then writes the after side of B and moves it back.
int64_t DesignerUndo(DbbLayoutDesigner* d) { return d ? Replay(d, &d->undo_steps, &d->redo_steps, true) : 0; }
int64_t DesignerRedo(DbbLayoutDesigner* d) { return d ? Replay(d, &d->redo_steps, &d->undo_steps, false) : 0; }
int64_t CanDesignerUndo(const DbbLayoutDesigner* d) { return d && !d->undo_steps.empty() ? 1 : 0; }
int64_t CanDesignerRedo(const DbbLayoutDesigner* d) { return d && !d->redo_steps.empty() ? 1 : 0; }

void ClearDesignerHistory(DbbLayoutDesigner* d) {
  if (!d) return;
  d->undo_steps.clear();
  d->redo_steps.clear();
}

void InstallDesignerHistory(DbbLayoutDesigner* d) {
  if (!d) return;
  d->calls.take_widget_snapshot = TakeWidgetSnapshot;
  d->calls.record_geometry_step = RecordGeometryStep;
}

}  // namespace Dbb
