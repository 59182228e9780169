// The Compare CSV Files wizard: a modal tool window of three pages (files, key columns with a
// preview of their first values and the output, run) that compares two CSV files by key. The
// highlight output runs the keyed row diff on a worker (files read there too) and attaches the
// finished lookup to the tab of the left file, whose grid then paints removed rows and changed
// cells; the tabular output runs the analytical engine's diff on a worker too (its query made on
// the GUI thread, which may read an open tab) and opens its result in a new tab.
// Events of other windows go on to the editor's dispatcher while the wizard is open. GUI thread.
#pragma once

#include <functional>

struct EditorSession;

// 1 when a highlight run succeeded (its result attached to a tab), else 0.
int CompareCsvFilesWizard(EditorSession* session);

// The wizard's controls, for tests that drive it (valid while it runs).
struct CsvCompareWizardControls {
  int window = -1, panel = -1;
  int leftPath = -1, leftBrowse = -1, leftInfo = -1, rightPath = -1, rightBrowse = -1, rightInfo = -1;
  int leftKey = -1, rightKey = -1, keyNote = -1, leftPreview = -1, rightPreview = -1;
  int highlight = -1, tabular = -1, tip = -1;
  int summary = -1, progress = -1, result = -1;
  int back = -1, next = -1, run = -1, close = -1;
};
const CsvCompareWizardControls& CsvCompareWizardGadgets();
// Called with the wizard's window each time its loop is idle, and with -1 once it closed.
void SetCsvCompareWizardProbe(std::function<void(int window)> probe);
// Tests: the highlight worker calls this before it reads the files (to hold it mid-run).
inline std::function<void()> G_CsvCompareWorkerHold;
