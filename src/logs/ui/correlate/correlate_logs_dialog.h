// The "Correlate Multiple Logs by Time" window (command 572): collects two to five logs (open
// tabs or files), their source tags and the look-ahead window, then merges them by time on a
// worker thread into a file or a new tab. The window is modal over the main window; "Close" and
// the close box cancel a running merge (which then leaves no output) and close it once the
// worker has ended. GUI thread only.
#pragma once

#include <vector>

#include "logs/ui/correlate/correlate_rows.h"

struct EditorSession;

struct CorrelateLogsControls {
  int window = -1;
  int list = -1, addTab = -1, addFiles = -1, editTag = -1, remove = -1, clearAll = -1;
  int lookahead = -1, newTab = -1, saveToFile = -1, outputPath = -1, browse = -1;
  int progress = -1, correlate = -1, close = -1;
};

// Opens the window for the session (its first row; none: an empty list) and returns once it has
// closed: 1, or 0 when the window could not be opened.
int ShowCorrelateLogsDialog(EditorSession* session);
// The command's entry: shows the window for the session and nothing else.
void OpenCorrelateLogsDialog(EditorSession* session);

// The open window's gadgets and rows, and whether a merge runs (tests).
const CorrelateLogsControls& CorrelateLogsGadgets();
const std::vector<CorrelateSourceRow>& CorrelateLogsRows();
bool CorrelateLogsRunning();
