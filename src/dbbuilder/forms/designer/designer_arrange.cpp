// Stacking order and groups; see designer_arrange.h.
#include "dbbuilder/forms/designer/designer_arrange.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <random>
#include <vector>

#include "dbbuilder/forms/designer/designer_history.h"
#include "dbbuilder/forms/designer/designer_model.h"
#include "dbbuilder/forms/layouts/layout_save.h"

namespace Dbb {

namespace {

// Reorders, groups and ungroups the selected widgets of a designer and makes each change undoable.
// The four order commands hand a reorder function to Arrange, which takes the id order and the
// selected widgets' snapshots before and after running it. Grouping changes only group_id and
// records a geometry step instead. In both cases the "before" state has to be taken ahead of the
// change, and the dirty mark, save and redraw follow the recording.
std::vector<DesignerWidgetSnapshot> SnapshotsWhere(const DbbLayoutDesigner& d, bool (*keep)(const DbbDesignerWidget&)) {
  std::vector<DesignerWidgetSnapshot> out;
  for (const DbbDesignerWidget& w : d.widgets)
    if (keep(w)) {
      out.emplace_back();
      TakeWidgetSnapshot(w, &out.back());
    }
  return out;
}

bool IsSelected(const DbbDesignerWidget& w) { return w.selected != 0; }

void MoveWidget(std::vector<DbbDesignerWidget>* widgets, size_t from, size_t to) {
  // Moved out before the erase, which would destroy it. The index `to` counts in the list without
  // this widget, so the old size minus one means the end.
  DbbDesignerWidget w = std::move((*widgets)[from]);
  widgets->erase(widgets->begin() + std::ptrdiff_t(from));
  widgets->insert(widgets->begin() + std::ptrdiff_t(to), std::move(w));
}

size_t IndexOfId(const std::vector<DbbDesignerWidget>& widgets, const std::u16string& id) {
  for (size_t i = 0; i < widgets.size(); ++i)
    if (widgets[i].id == id) return i;
  return widgets.size();
}

// Ids rather than indices or pointers, because ToFront and ToBack shift the list's elements with
// every move.
std::vector<std::u16string> SelectedIds(const DbbLayoutDesigner& d) {
  std::vector<std::u16string> ids;
  for (const DbbDesignerWidget& w : d.widgets)
    if (w.selected) ids.push_back(w.id);
  return ids;
}

void ToFront(DbbLayoutDesigner* d) {
  // Moving them bottom to top keeps their relative order: with A and C selected, A B C becomes B C
  // A, then B A C.
  for (const std::u16string& id : SelectedIds(*d)) {
    const size_t i = IndexOfId(d->widgets, id);
    if (i < d->widgets.size()) MoveWidget(&d->widgets, i, d->widgets.size() - 1);
  }
}

void ToBack(DbbLayoutDesigner* d) {
  const std::vector<std::u16string> ids = SelectedIds(*d);
  // The reverse walk keeps the relative order here: with A and C selected, A B C becomes C A B,
  // then A C B.
  for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
    const size_t i = IndexOfId(d->widgets, *it);
    if (i < d->widgets.size()) MoveWidget(&d->widgets, i, 0);
  }
}

// From the top down: a selected widget under an unselected one swaps with it.
void Forward(DbbLayoutDesigner* d) {
  std::vector<DbbDesignerWidget>& w = d->widgets;
  // Starting at the top lets neighbouring selected widgets advance together: with A and B
  // selected, A B C becomes A C B, then C A B. Starting at the bottom would leave A stuck under B.
  for (std::ptrdiff_t i = std::ptrdiff_t(w.size()) - 1; i >= 0; --i) {
    const size_t at = size_t(i);
    // The walk goes on below the unselected widget passed, which is the next one looked at anyway.
    if (w[at].selected && at + 1 < w.size() && !w[at + 1].selected) std::swap(w[at], w[at + 1]);
  }
}

// From the bottom up: a selected widget above an unselected one swaps with it.
void Backward(DbbLayoutDesigner* d) {
  std::vector<DbbDesignerWidget>& w = d->widgets;
  // The mirror case, with A and B selected: C A B becomes A C B, then A B C. A selected widget at
  // the bottom, or resting on another selected one, stays put.
  for (size_t i = 0; i < w.size(); ++i)
    if (w[i].selected && i > 0 && !w[i - 1].selected) std::swap(w[i], w[i - 1]);
}

int64_t Arrange(DbbLayoutDesigner* d, const std::u16string& label, void (*reorder)(DbbLayoutDesigner*)) {
  if (!d || d->selection_count == 0) return 0;
  std::vector<std::u16string> order_before, order_after;
  ListWidgetIds(d, &order_before);
  const std::vector<DesignerWidgetSnapshot> before = SnapshotsWhere(*d, IsSelected);
  reorder(d);
  ListWidgetIds(d, &order_after);
  const std::vector<DesignerWidgetSnapshot> after = SnapshotsWhere(*d, IsSelected);
  // When no step is recorded the command ends here, without marking the layout dirty, saving or
  // redrawing.
  if (!RecordUndoStep(d, label, before, after, order_before, order_after, d->primary_id)) return 0;
  d->dirty = 1;
  SaveLayout(d);
  RedrawDesigner(d);
  return 1;
}

std::u16string Hex4(unsigned value) {
  char buffer[8];
  // The mask limits the value to four digits, which the fixed length of 4 in the next line relies
  // on; 255 gives "00FF".
  std::snprintf(buffer, sizeof buffer, "%04X", value & 0xFFFFu);
  return std::u16string(buffer, buffer + 4);
}

}  // namespace

int64_t BringToFront(DbbLayoutDesigner* d) { return Arrange(d, u"Bring to Front", ToFront); }
int64_t BringForward(DbbLayoutDesigner* d) { return Arrange(d, u"Bring Forward", Forward); }
int64_t SendToBack(DbbLayoutDesigner* d) { return Arrange(d, u"Send to Back", ToBack); }
int64_t SendBackward(DbbLayoutDesigner* d) { return Arrange(d, u"Send Backward", Backward); }

std::u16string NewGroupId() {
  // The local date and time counted in seconds: the calendar fields of local time as if UTC.
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const long long seconds = static_cast<long long>(timegm(&local));
  static std::random_device device;
  std::uniform_int_distribution<unsigned> pick(0, 65535);
  return u"grp_" + Hex4(unsigned(seconds & 0xFFFF)) + Hex4(pick(device)) + Hex4(pick(device));
}

std::u16string GroupSelection(DbbLayoutDesigner* d) {
  if (!d || d->selection_count < 2) return {};
  const std::vector<DesignerWidgetSnapshot> before = SnapshotsWhere(*d, IsSelected);
  const std::u16string id = NewGroupId();
  for (DbbDesignerWidget& w : d->widgets)
    if (w.selected) w.group_id = id;
  RecordGeometryStep(d, u"Group", before, SnapshotsWhere(*d, IsSelected), d->primary_id);
  d->dirty = 1;
  SaveLayout(d);
  RedrawDesigner(d);
  return id;
}

int64_t UngroupSelection(DbbLayoutDesigner* d) {
  if (!d || d->selection_count < 1) return 0;
  // The ids are gathered before anything is cleared. Empty ids are left out, otherwise the second
  // loop would match every ungrouped widget.
  std::vector<std::u16string> groups;
  for (const DbbDesignerWidget& w : d->widgets)
    if (w.selected && !w.group_id.empty() && std::find(groups.begin(), groups.end(), w.group_id) == groups.end())
      groups.push_back(w.group_id);
  if (groups.empty()) return 0;
  std::vector<DesignerWidgetSnapshot> before, after;
  for (DbbDesignerWidget& w : d->widgets) {
    // This loop also reaches unselected members of the groups, so the snapshots are taken here one
    // by one; SnapshotsWhere with IsSelected would miss those members and undo could not restore
    // them.
    if (std::find(groups.begin(), groups.end(), w.group_id) == groups.end()) continue;
    before.emplace_back();
    TakeWidgetSnapshot(w, &before.back());
    w.group_id.clear();
    after.emplace_back();
    TakeWidgetSnapshot(w, &after.back());
  }
  RecordGeometryStep(d, u"Ungroup", before, after, d->primary_id);
  d->dirty = 1;
  SaveLayout(d);
  RedrawDesigner(d);
  return 1;
}

}  // namespace Dbb
