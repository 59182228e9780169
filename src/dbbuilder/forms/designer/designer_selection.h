// The designer's selection: select, deselect, clear, and the group rules of a click. Every call
// keeps selection_count and primary_id as the model's invariants 1 and 2 say.
#pragma once

#include <cstdint>
#include <string>

namespace Dbb {

struct DbbLayoutDesigner;

// additive 0 clears the selection first; then the first widget with the id (if any) is selected
// and becomes the primary one.
void SelectWidget(DbbLayoutDesigner* designer, const std::u16string& id, int64_t additive);
// The first widget with the id is unselected. With one widget left selected it becomes primary;
// with none the primary id is empty; when the primary widget itself was deselected, the first
// selected widget in list order takes its place, so a following move snaps a selected widget.
void DeselectWidget(DbbLayoutDesigner* designer, const std::u16string& id);
void ClearDesignerSelection(DbbLayoutDesigner* designer);
int64_t DesignerSelectionCount(const DbbLayoutDesigner* designer);

// Every widget of the group (all bands, list order) takes the state; selecting makes each member
// primary in turn (the last stays). Deselecting empties the primary id when nothing is left
// selected, and moves it to the first selected widget when it named a member.
void SetDesignerGroupSelected(DbbLayoutDesigner* designer, const std::u16string& group_id, int64_t selected);

}  // namespace Dbb
