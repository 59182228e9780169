// The Join Files wizard ("CSV Join Wizard"): a modal dialog of four pages — source files, key
// columns with a preview of their first values, join type and collision suffixes, run — that
// joins two CSV files on a worker and opens the result in a new tab. Two files as they are on disk
// join on the command line's road (G_CsvJoinEngineSlots); a side whose tab holds unsaved text,
// a header the engine cannot name as the wizard does (two names equal but for letter case), or a
// statement the engine cannot run (no engine, a key name it reads otherwise) join in the wizard's
// own hash join, whose files are read on its worker too.
// Its loop hands the other workers' events to the editor's worker-event handler at once, so no
// tab stops hearing from its worker while the wizard is open. GUI thread only.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

struct EditorSession;

// The command line's copy of a join (the command line sits above this layer): left and right
// file, key column names, CsvJoinType, the active document's modified flag. Filled at start-up.
inline std::function<void(const std::u16string& left, const std::u16string& right, const std::u16string& leftKey,
                          const std::u16string& rightKey, int64_t joinType, int modified)>
    G_CsvJoinCopyCliSlot;

// A join run on the command line's road: the statement `--join` builds for the two files and keys,
// its result columns named as the wizard names them, run by the analytical engine on a worker
// (the command line and the engine sit above this layer). Owned by the wizard (GUI thread); the
// worker fills the outcome and then posts Event_CsvJoinDone, or Event_CsvJoinFailed when its
// token was canceled or taken, with the record's address to `window`, touching it no more.
struct CsvJoinEngineRun {
  std::string leftPath, rightPath;
  std::u16string leftKey, rightKey;        // column names
  int64_t joinType = 0;                    // CsvJoinType
  std::vector<std::u16string> columnNames;  // the result's header: left's columns, then right's
  int window = -1;
  int64_t token = 0;                       // the wizard's kind-9 background operation
  int ok = 0;                              // the result is whole
  std::u16string error;                    // the engine's message when not
  std::shared_ptr<void> engine;            // the filler's own state (its query job)
  std::atomic<int> workerRunning{0};
  ~CsvJoinEngineRun() {
    while (workerRunning.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
};
struct CsvJoinEngineSlots {
  // Prepares the statement and starts the worker; 0 with `error` when it cannot.
  std::function<int(CsvJoinEngineRun&)> start;
  // Stops a running statement (the cancel of the wizard).
  std::function<void(CsvJoinEngineRun&)> interrupt;
  // After a done event with ok: opens the result as a new tab; 1 when opened.
  std::function<int(CsvJoinEngineRun&)> openResult;
};
inline CsvJoinEngineSlots G_CsvJoinEngineSlots;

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
