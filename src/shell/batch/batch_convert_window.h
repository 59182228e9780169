// The "Batch Convert Encoding & EOL" window: three tabs (scope, conversion options, preview and
// run), Back and Next, Start Conversion and Close. A run over files or a folder goes to the batch
// worker under a background-operation token of kind 10 and reports through its events; a run over
// the open tabs happens at once on the GUI thread. The window is modal over the main window and
// runs its own event loop; while the worker runs, closing only cancels, and the window stays
// until the worker's end event has come.
//
//   Idle --Start / Dry Run Preview--> Running --done or canceled event--> Idle
//   Running --close or Close--> Running, cancel requested ("Canceling background conversion...")
//   Idle --close or Close--> closed
//
// GUI thread only.
#pragma once

#include <functional>

struct EditorSession;

// 1 after the window was closed, 0 when it could not be opened.
int ShowBatchConvertDialog(EditorSession* session);

// Tests drive the open window: the probe is called once per turn of its event loop with the
// window's number (and once more as it closes, with -1). Empty: none.
void SetBatchConvertDialogProbe(std::function<void(int window)> probe);

// The window's controls, for the probe.
struct BatchConvertControls {
  int window = -1, panel = -1;
  int back = -1, next = -1, start = -1, close = -1;
  int scopeFiles = -1, scopeTabs = -1, scopeFolder = -1;
  int fileList = -1, addFiles = -1, remove = -1, clearAll = -1;
  int directory = -1, browse = -1, mask = -1, recursive = -1, tabsLabel = -1, tabsList = -1;
  int target = -1, source = -1, lineEnding = -1, lossy = -1, dryRun = -1;
  int dryRunPreview = -1, results = -1, progress = -1, status = -1;
};
const BatchConvertControls& BatchConvertDialogControls();
// 1 while the window's worker runs.
int BatchConvertDialogRunning();
