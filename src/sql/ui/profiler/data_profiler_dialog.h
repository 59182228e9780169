// The Interactive Data Profiler (command 565): a modal dialog that profiles one CSV, TSV or
// Parquet file on a worker thread (data_profiler_worker.h) and shows the result as a filterable
// column table with a drill-down pane, exports it as Markdown or JSON and copies the Markdown.
// A successful profile of the tab's own file is cached in the tab's session. GUI thread only.
#pragma once

#include "sql/profile/data_profile.h"

struct EditorSession;

struct DataProfilerControls {
  int window = -1;
  int path = -1, browse = -1, profile = -1;
  int progress = -1, cancel = -1, status = -1;
  int filter = -1, onlyConflicts = -1, count = -1;
  int table = -1, drillDown = -1;
  int exportMarkdown = -1, exportJson = -1, copyMarkdown = -1, close = -1;
};

// Opens the dialog on the session (or none) and returns when it has closed.
void DataProfilerDialog(EditorSession* session);

// The open dialog's gadgets (window -1 when none), its displayed result and whether a run is
// going (tests).
const DataProfilerControls& DataProfilerGadgets();
const DataProfileResult& DataProfilerShownResult();
bool DataProfilerRunning();
