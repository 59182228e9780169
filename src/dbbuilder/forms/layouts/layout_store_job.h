// Storing a designer's layout off the GUI thread.
//
// The definition is composed on the GUI thread (it reads the model) and the statement runs on a
// worker of the database's shared connection, so a store that waits for the disk holds no frame.
// The model counts as clean from the start of the store: an edit meanwhile makes it dirty again,
// and a failed store does too (with its reason in error_text). Whatever reads the stored layout
// or changes what the model stands for first settles the store (SaveLayout, a table switch,
// freeing the designer), so it always sees the layout stored.
#pragma once

#include <memory>

namespace Dbb {

struct DbbLayoutDesigner;

// Starts storing a dirty model; false when nothing was started (clean, no database or table, the
// layout refused, no worker could run): the model is then as before.
bool StartLayoutStore(DbbLayoutDesigner* designer);
// True while a store started for the model has not been settled.
bool LayoutStorePending(const DbbLayoutDesigner* designer);
// True when the pending store has ended (settling it then does not wait).
bool LayoutStoreEnded(const DbbLayoutDesigner* designer);
// Waits for the pending store, if any, and applies its outcome to the model. GUI thread.
void SettleLayoutStore(DbbLayoutDesigner* designer);

}  // namespace Dbb
