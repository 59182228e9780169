// The log tools' record of one tab: the lines by level and the level filter's view, the shared
// level index and the memory its index jobs hold, and the record folding. The level filter's
// lines are read by the view's row mapping. Threads: the GUI thread's, except the fields marked
// "under indexMutex", which the index jobs' workers read and swap while holding it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/document/session/editor_session.h"
#include "core/text/command_ids.h"

inline constexpr int64_t kLevelIndexBudgetDefault = 0x800000;

struct SessionLogLevels : SessionFeatureState {
  std::map<int64_t, std::vector<int64_t>> linesByLevel;
  int64_t levelInt = 0;
  std::vector<int64_t> levelArray;
  int64_t levelInts[4] = {0, 0, 0, 0};  // [0]: the level mask of the filter
  int64_t levelFilterCommand = Cmd_LogFilterOff;  // the last level filter command run
  std::vector<int64_t> filteredLines = std::vector<int64_t>(2);
  // The level filter's view: while on, display row r shows document line levelFilterLines[r]
  // (ascending). Maintained by the log tools; read by the view's row mapping.
  int64_t levelFilterActive = 0;
  std::vector<int64_t> levelFilterLines;
  std::unique_ptr<std::mutex> indexMutex = std::make_unique<std::mutex>();  // new at every reset
  std::shared_ptr<LogLevelIndex> levelIndex;     // swapped under indexMutex
  int64_t indexGeneration = 0;                   // under indexMutex
  int64_t reservedIndexMemory = 0;               // under indexMutex
  int64_t indexMemoryBudget = kLevelIndexBudgetDefault;  // under indexMutex
  // Index jobs running for the session, one of each kind at a time (under indexMutex): 1 the
  // template (record grouping) job, 2 the time index job, 4 the level index job.
  int64_t logIndexJobFlags = 0;
  int64_t detectedLogKind = 0;
  // The record folding of the log view: expanded records by the decimal text of their head
  // line (value 1), and the lines shown while folding is on (rebuilt under indexMutex).
  std::map<std::string, int64_t> recordExpandMap;
  int64_t recordFoldingActive = 0;
  std::vector<int64_t> foldedVisibleLines = std::vector<int64_t>(1);
  int64_t levelFilterLineCount = 0;
  // The level filter waits for a background scan of the text (the full view shows meanwhile),
  // and the line count its lines were built for (an edit that moves lines rebuilds them).
  int64_t levelFilterPending = 0;
  int64_t levelFilterBuiltLines = -1;
  // An edit moved line numbers under the published index: it was dropped, and the index jobs
  // are queued again once no edit came for a while (the deferred-job clock's microseconds).
  int64_t reindexDueUs = 0;

  // Drops the level index (freed through G_SessionHooks.releaseLevelIndex when this was its last
  // owner) and the lines by level, then the mutex.
  void FreeIndex() {
    std::shared_ptr<LogLevelIndex> detached;
    if (indexMutex) {
      std::lock_guard<std::mutex> lock(*indexMutex);
      detached.swap(levelIndex);
      linesByLevel.clear();
    } else {
      detached.swap(levelIndex);
      linesByLevel.clear();
    }
    // The index is shared with the workers that built or read it: only the last owner frees it.
    if (detached && detached.use_count() == 1 && G_SessionHooks.releaseLevelIndex)
      G_SessionHooks.releaseLevelIndex(detached.get());
    detached.reset();
    indexMutex.reset();
  }
  void OnSessionEvent(EditorSession*, SessionFeatureEvent event) override {
    if (event == SessionFeatureEvent::kSessionFreeing) FreeIndex();
  }
};

inline constexpr char kLogLevelsStateName[] = "logs.levels";
inline constexpr SessionFeatureAccessor<SessionLogLevels, kLogLevelsStateName> SessionLogLevelsOf{};

// The session's level index and lines by level dropped (see FreeIndex). 0; nothing without a session.
inline int FreeSessionLogLevelIndex(EditorSession* s) {
  if (s) SessionLogLevelsOf(s).FreeIndex();
  return 0;
}
