// The designer's selection; see designer_selection.h.
#include "dbbuilder/forms/designer/designer_selection.h"

#include "dbbuilder/forms/designer/designer_model.h"

namespace Dbb {

namespace {

// Holds the selection as a flag on each widget plus a count and a primary id in the record, and
// changes the three together. The count moves only when a flag really flips, so selecting a widget
// twice counts once. Deselecting ends by settling the primary id from the flags and count that
// remain.
const DbbDesignerWidget* FirstSelected(const DbbLayoutDesigner& designer) {
  for (const DbbDesignerWidget& w : designer.widgets)
    if (w.selected) return &w;
  return nullptr;
}

// After a deselection: count 0 empties the primary id; count 1, or a primary id that no longer
// names a selected widget, makes the first selected widget primary.
void SettlePrimary(DbbLayoutDesigner* designer, bool primaryLeft) {
  if (designer->selection_count <= 0) {
    designer->primary_id.clear();
    return;
  }
  if (designer->selection_count == 1 || primaryLeft) {
    if (const DbbDesignerWidget* first = FirstSelected(*designer)) designer->primary_id = first->id;
  }
}

}  // namespace

void SelectWidget(DbbLayoutDesigner* designer, const std::u16string& id, int64_t additive) {
  if (!designer) return;
  // Clearing comes before the lookup, so an unknown id leaves nothing selected when additive is 0
  // and changes nothing otherwise.
  if (!additive) ClearDesignerSelection(designer);
  DbbDesignerWidget* w = FindDesignerWidget(designer, id);
  if (!w) return;
  if (!w->selected) {
    w->selected = 1;
    ++designer->selection_count;
  }
  designer->primary_id = id;
}

void DeselectWidget(DbbLayoutDesigner* designer, const std::u16string& id) {
  if (!designer) return;
  DbbDesignerWidget* w = FindDesignerWidget(designer, id);
  if (w && w->selected) {
    w->selected = 0;
    --designer->selection_count;
  }
  // Flag and count must be up to date here, since the new primary is searched among the widgets
  // still selected.
  SettlePrimary(designer, w && designer->primary_id == id);
}

void ClearDesignerSelection(DbbLayoutDesigner* designer) {
  if (!designer) return;
  for (DbbDesignerWidget& w : designer->widgets) w.selected = 0;
  designer->selection_count = 0;
  designer->primary_id.clear();
}

int64_t DesignerSelectionCount(const DbbLayoutDesigner* designer) { return designer ? designer->selection_count : 0; }

void SetDesignerGroupSelected(DbbLayoutDesigner* designer, const std::u16string& group_id, int64_t selected) {
  if (!designer || group_id.empty()) return;
  bool primaryLeft = false;
  for (DbbDesignerWidget& w : designer->widgets) {
    if (w.group_id != group_id) continue;
    if (selected) {
      if (!w.selected) {
        w.selected = 1;
        ++designer->selection_count;
      }
      designer->primary_id = w.id;
    } else if (w.selected) {
      w.selected = 0;
      --designer->selection_count;
      // Only noted here and settled after the loop. With a, b and c selected, a primary, and a and
      // b in the group, choosing a successor at once would pick b, which the next pass deselects;
      // afterwards the choice is c.
      if (w.id == designer->primary_id) primaryLeft = true;
    }
  }
  if (!selected) {
    if (designer->selection_count <= 0)
      designer->primary_id.clear();
    else if (primaryLeft)
      SettlePrimary(designer, true);
  }
}

}  // namespace Dbb
