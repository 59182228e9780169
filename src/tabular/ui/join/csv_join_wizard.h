// The Join Files wizard ("CSV Join Wizard"): a modal dialog of four pages — source files, key
// columns with a preview of their first values, join type and collision suffixes, run — that
// joins two CSV files on a worker (files are read there too) and opens the result in a new tab.
// Its loop hands the other workers' events to the editor's worker-event handler at once, so no
// tab stops hearing from its worker while the wizard is open. GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct EditorSession;

// The command line's copy of a join (the command line sits above this layer): left and right
// file, key column names, CsvJoinType, the active document's modified flag. Filled at start-up.
inline std::function<void(const std::u16string& left, const std::u16string& right, const std::u16string& leftKey,
                          const std::u16string& rightKey, int64_t joinType, int modified)>
    G_CsvJoinCopyCliSlot;

// 1 when a join succeeded and its result opened in a new tab, else 0.
int CsvJoinWizard(EditorSession* session);

// The wizard's controls, for tests that drive it (valid while it runs).
struct CsvJoinWizardControls {
  int window = -1, panel = -1;
  int leftPath = -1, leftBrowse = -1, leftSummary = -1, rightPath = -1, rightBrowse = -1, rightSummary = -1;
  int leftKey = -1, rightKey = -1, keyNote = -1, leftValues = -1, rightValues = -1;
  int inner = -1, left = -1, right = -1, full = -1, collisions = -1, suffixAuto = -1, suffixCustom = -1;
  int leftSuffix = -1, rightSuffix = -1;
  int estimate = -1, secondLine = -1, progress = -1, status = -1;
  int back = -1, next = -1, copyCli = -1, run = -1, cancel = -1;
};
const CsvJoinWizardControls& CsvJoinWizardDialogControls();
// Called with the wizard's window each time its loop is idle, and with -1 once it closed.
void SetCsvJoinWizardProbe(std::function<void(int window)> probe);
