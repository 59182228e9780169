// A journaled file-manager operation run as the window runs it, for the benchmarks of the
// journal: started through the journal, its worker's events taken (progress read as the window
// reads it) until Event_FmDone. Header-only: each benchmark is one program.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "core/document/background/worker_events.h"
#include "filemanager/ops/fm_journal.h"

// A prepared request; false when the journal did not start it.
inline bool RunJournaledRequest(const FmOperation& op) {
  if (BeginFmJournal(&op).empty()) return false;
  for (;;) {
    WorkerEvent e;
    if (!TakeHeadlessWorkerEvent(e)) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      continue;
    }
    if (e.id == Event_FmProgress) FmJournalGetProgress(nullptr);
    if (e.id == Event_FmDone) return true;
  }
}

// One source into a target folder, Keep on conflicts; false when the journal did not start it.
inline bool RunJournaledOperation(int64_t kind, const std::string& source, const std::string& into) {
  FmOperation op;
  op.Kind = kind;
  op.SrcPaths = {source};
  op.DstDir = into;
  op.Policy = kFmKeep;
  return RunJournaledRequest(op);
}
