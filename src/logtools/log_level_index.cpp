// Publishing log indexes; see log_level_index.h.
#include "logtools/log_level_index.h"

#include <algorithm>
#include <mutex>

#include "core/document/editor_session.h"
#include "core/document/index_memory_budget.h"

namespace {

std::unique_lock<std::mutex> IndexLock(EditorSession* s) {
  return s->logLevels.indexMutex ? std::unique_lock<std::mutex>(*s->logLevels.indexMutex)
                                 : std::unique_lock<std::mutex>();
}

// What a record of the same generation takes over from the published one where it has nothing.
void TakeOverMissing(LogLevelIndex& fresh, LogLevelIndex& old) {
  if (!fresh.RecordBlock) fresh.RecordBlock = std::move(old.RecordBlock);
  if (fresh.GapFlags.empty()) fresh.GapFlags = std::move(old.GapFlags);
  if (fresh.LevelMap.empty()) fresh.LevelMap = std::move(old.LevelMap);
  if (fresh.GapLines.empty() && !old.GapLines.empty()) {
    fresh.GapLines = old.GapLines;
    fresh.GapCount = old.GapCount;
  }
  for (int k = 0; k < 6; ++k)
    if (fresh.LevelLines[k].Count < 1 && old.LevelLines[k].Count > 0) fresh.LevelLines[k] = old.LevelLines[k];
  if (fresh.BucketCount == 0 && old.BucketCount > 0) {  // the time job's figures
    std::copy(std::begin(old.ErrorHistogram), std::end(old.ErrorHistogram), std::begin(fresh.ErrorHistogram));
    fresh.FirstTimestamp = old.FirstTimestamp;
    fresh.LastTimestamp = old.LastTimestamp;
    fresh.SpanMinutes = old.SpanMinutes;
    fresh.BucketCount = old.BucketCount;
  }
  if (!fresh.Templates && old.Templates) {  // the template job's table and top three
    fresh.Templates = std::move(old.Templates);
    std::copy(std::begin(old.TopTemplateLines), std::end(old.TopTemplateLines), std::begin(fresh.TopTemplateLines));
    std::copy(std::begin(old.TopTemplateCounts), std::end(old.TopTemplateCounts), std::begin(fresh.TopTemplateCounts));
  }
}

}  // namespace

int64_t SessionContentGeneration(const EditorSession* s) { return s ? s->text.contentSerial : 0; }

int MergeLevelIndex(EditorSession* s, std::shared_ptr<LogLevelIndex> fresh) {
  if (!s || !fresh) return 0;
  std::shared_ptr<LogLevelIndex> old;
  {
    auto lock = IndexLock(s);
    SessionLogLevels& l = s->logLevels;
    // A newer index is published, or the record was built for an earlier document.
    if (fresh->Generation < l.indexGeneration || fresh->Generation < SessionContentGeneration(s)) return 0;
    if (l.levelIndex && l.levelIndex->Generation == fresh->Generation) TakeOverMissing(*fresh, *l.levelIndex);
    old = std::move(l.levelIndex);
    l.levelIndex = fresh;
    l.indexGeneration = fresh->Generation;
  }
  if (G_LevelIndexSlots.afterMerge) G_LevelIndexSlots.afterMerge(s);
  // The old record leaves the session; its template table's share of the budget goes with it.
  if (old && old->Templates) ReleaseIndexMemory(s, old->Templates->reservedBytes);
  return 1;
}

int SetLogIndexJobFlag(EditorSession* s, int64_t flag) {
  if (!s) return 0;
  auto lock = IndexLock(s);
  if (s->logLevels.logIndexJobFlags & flag) return 0;
  s->logLevels.logIndexJobFlags |= flag;
  return 1;
}

void ClearLogIndexJobFlag(EditorSession* s, int64_t flag) {
  if (!s) return;
  auto lock = IndexLock(s);
  s->logLevels.logIndexJobFlags &= ~flag;
}
