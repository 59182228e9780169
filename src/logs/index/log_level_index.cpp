// Publishing log indexes; see log_level_index.h.
#include "logs/index/log_level_index.h"

#include <algorithm>
#include <mutex>

#include "core/document/session/editor_session.h"
#include "logs/index/index_memory_budget.h"
#include "logs/index/log_index_publish.h"
#include "logs/levels/session_log_levels.h"

namespace {

// What a record of the same generation takes over from the published one where it has nothing.
// Blocks are shared, never moved: a reader of the old record keeps seeing all of it.
void TakeOverMissing(LogLevelIndex& fresh, const LogLevelIndex& old) {
  // Each part is taken over on its own and only where the fresh record has none, so jobs that
  // finish in different orders add to one record instead of wiping out each other's results.
  if (!fresh.RecordBlock) fresh.RecordBlock = old.RecordBlock;
  if (!fresh.GapFlags) fresh.GapFlags = old.GapFlags;
  if (!fresh.LevelMap) fresh.LevelMap = old.LevelMap;
  // The block and its count move together, since a count without its lines would mislead a reader.
  if (!fresh.GapLines && old.GapLines) {
    fresh.GapLines = old.GapLines;
    fresh.GapCount = old.GapCount;
  }
  for (int k = 0; k < 6; ++k)
    if (fresh.LevelLines[k].Count < 1 && old.LevelLines[k].Count > 0) fresh.LevelLines[k] = old.LevelLines[k];
  // A bucket count of 0 marks a record without time figures. The histogram, the timestamps and the
  // span are then copied as one set, so they never mix two runs.
  if (fresh.BucketCount == 0 && old.BucketCount > 0) {  // the time job's figures
    std::copy(std::begin(old.ErrorHistogram), std::end(old.ErrorHistogram), std::begin(fresh.ErrorHistogram));
    fresh.FirstTimestamp = old.FirstTimestamp;
    fresh.LastTimestamp = old.LastTimestamp;
    fresh.SpanMinutes = old.SpanMinutes;
    fresh.BucketCount = old.BucketCount;
  }
  if (!fresh.Templates && old.Templates) {  // the template job's table and top three
    fresh.Templates = old.Templates;
    std::copy(std::begin(old.TopTemplateLines), std::end(old.TopTemplateLines), std::begin(fresh.TopTemplateLines));
    std::copy(std::begin(old.TopTemplateCounts), std::end(old.TopTemplateCounts), std::begin(fresh.TopTemplateCounts));
  }
  if (!fresh.RecordBlock) return;
  std::copy(std::begin(old.LargestRecordHeads), std::end(old.LargestRecordHeads), std::begin(fresh.LargestRecordHeads));
  std::copy(std::begin(old.LargestRecordSizes), std::end(old.LargestRecordSizes), std::begin(fresh.LargestRecordSizes));
}

// Bytes this block reserved, or 0 when it is empty or the other record points at the same data.
template <class T>
int64_t BlockNotShared(const IndexBlock<T>& block, const IndexBlock<T>* other) {
  if (!block || (other && other->data == block.data)) return 0;
  return block.reservedBytes;
}

}  // namespace

// Takes ascending line numbers and stores them in 32 bits when they fit. Only the first and last
// are checked, so an unsorted list could be cut short unnoticed. An empty list counts as narrow,
// so a non-empty wide_ is what tells the other methods which form is in use.
LineNumberList::LineNumberList(std::vector<int64_t>&& lines) {
  const bool narrow = lines.empty() || (lines.front() >= 0 && lines.back() <= int64_t(UINT32_MAX));
  if (!narrow) {
    wide_ = std::move(lines);
    return;
  }
  narrow_.assign(lines.begin(), lines.end());
}

int64_t LineNumberList::CountBelow(int64_t line) const {
  if (!wide_.empty()) return int64_t(std::lower_bound(wide_.begin(), wide_.end(), line) - wide_.begin());
  // Negative numbers must be caught before the cast to uint32_t, which would wrap them to large
  // values.
  if (line <= 0) return 0;
  if (line > int64_t(UINT32_MAX)) return size();
  return int64_t(std::lower_bound(narrow_.begin(), narrow_.end(), uint32_t(line)) - narrow_.begin());
}

int64_t LineNumberList::CountUpTo(int64_t line) const {
  if (!wide_.empty()) return int64_t(std::upper_bound(wide_.begin(), wide_.end(), line) - wide_.begin());
  if (line < 0) return 0;
  // Here the limit itself already covers the whole narrow list, while CountBelow has to search at
  // that value because an entry equal to it is not below it.
  if (line >= int64_t(UINT32_MAX)) return size();
  return int64_t(std::upper_bound(narrow_.begin(), narrow_.end(), uint32_t(line)) - narrow_.begin());
}

std::vector<int64_t> LineNumberList::ToVector() const {
  return wide_.empty() ? std::vector<int64_t>(narrow_.begin(), narrow_.end()) : wide_;
}

// Without a session or a mutex the returned lock owns nothing, and the caller goes on unguarded.
std::unique_lock<std::mutex> LockLogIndex(EditorSession* s) {
  return s && SessionLogLevelsOf(s).indexMutex ? std::unique_lock<std::mutex>(*SessionLogLevelsOf(s).indexMutex)
                                      : std::unique_lock<std::mutex>();
}

int64_t SessionContentGeneration(const EditorSession* s) { return s ? s->text.contentSerial : 0; }

int64_t IndexReservedBytes(const LogLevelIndex& index) { return IndexReservedBytesNotIn(index, nullptr); }

// Counts what would be freed if this record went away while the other stayed. If both share
// GapFlags but not LevelMap, only the LevelMap's bytes count.
int64_t IndexReservedBytesNotIn(const LogLevelIndex& index, const LogLevelIndex* other) {
  int64_t bytes = BlockNotShared(index.GapFlags, other ? &other->GapFlags : nullptr) +
                  BlockNotShared(index.GapLines, other ? &other->GapLines : nullptr) +
                  BlockNotShared(index.LevelMap, other ? &other->LevelMap : nullptr);
  if (index.Templates && !(other && other->Templates == index.Templates)) bytes += index.Templates->reservedBytes;
  return bytes;
}

// Publishes a finished record and returns 1, or returns 0 and leaves the published one in place.
int MergeLevelIndex(EditorSession* s, std::shared_ptr<LogLevelIndex> fresh) {
  if (!s || !fresh) return 0;
  std::shared_ptr<LogLevelIndex> old;
  {
    auto lock = LockLogIndex(s);
    SessionLogLevels& l = SessionLogLevelsOf(s);
    // A newer index is published, or the record was built for an earlier document.
    if (fresh->Generation < l.indexGeneration || fresh->Generation < SessionContentGeneration(s)) return 0;
    // This must come before the move below, which empties l.levelIndex.
    if (l.levelIndex && l.levelIndex->Generation == fresh->Generation) TakeOverMissing(*fresh, *l.levelIndex);
    // Held in a local declared outside the locked block, so the old record outlives the lock and
    // can still be compared with the fresh one.
    old = std::move(l.levelIndex);
    l.levelIndex = fresh;
    l.indexGeneration = fresh->Generation;
  }
  AfterLevelIndexMerged(s);  // the folded lines, the level filter's lines, the refresh
  // The old record leaves the session; what it held alone gives its share of the budget back.
  if (old) ReleaseIndexMemory(s, IndexReservedBytesNotIn(*old, fresh.get()));
  return 1;
}

// Tests and sets under one lock, so of two callers with the same flag only one gets 1. If the flag
// has several bits, one bit already set is enough to refuse them all.
int SetLogIndexJobFlag(EditorSession* s, int64_t flag) {
  if (!s) return 0;
  auto lock = LockLogIndex(s);
  if (SessionLogLevelsOf(s).logIndexJobFlags & flag) return 0;
  SessionLogLevelsOf(s).logIndexJobFlags |= flag;
  return 1;
}

void ClearLogIndexJobFlag(EditorSession* s, int64_t flag) {
  if (!s) return;
  auto lock = LockLogIndex(s);
  SessionLogLevelsOf(s).logIndexJobFlags &= ~flag;
}
