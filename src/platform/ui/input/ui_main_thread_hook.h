// A procedure that the GUI thread runs on request from any thread, inside whatever toolkit event
// loop is running at that moment: the main wait, a modal dialog, a popup menu, a nested loop.
//
// Start-up hands it the servicing of the calls that workers queue for the main thread, and
// hands WakeMainThreadHook to that queue as its wake procedure: a worker's call then runs even
// while a dialog is open. Requests coalesce (one toolkit event in flight at a time), so the hook
// must do everything that is waiting each time it runs.
//
// Without a GUI context nothing runs: a headless main thread services such calls itself while
// it waits for its workers.
#pragma once

namespace Ui {

void SetMainThreadHook(void (*hook)());
// Any thread.
void WakeMainThreadHook();

}  // namespace Ui
