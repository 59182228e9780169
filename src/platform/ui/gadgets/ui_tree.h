// The tree gadget: a read-only outline of text items, each at a depth. Items are appended in
// outline order; an item of depth d goes under the last item of depth d - 1 (depth 0 is a top
// item; a depth deeper than the last item's + 1 is taken as one level below it). Items are
// addressed by their position in that order. state = the selected item (-1 none).
//
// Needs the GUI context and creates it (ui_context.h). GUI thread only.
#pragma once

#include <string>

#include "platform/ui/gadgets/ui_gadgets.h"

namespace Ui {

int TreeGadget(int gadget, const Place& at);
// Appends an item; answers its position, -1 for a dead gadget.
int AddTreeItem(int gadget, const std::u16string& text, int depth);
int CountTreeItems(int gadget);
std::u16string TreeItemText(int gadget, int position);
int TreeItemDepth(int gadget, int position);   // -1 for no such item
// Opens (or closes) every item, so the whole outline shows.
void ExpandAllTreeItems(int gadget, bool expand);
int SelectedTreeItem(int gadget);

}  // namespace Ui
