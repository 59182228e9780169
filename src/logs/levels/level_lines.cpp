// Level line queries; see level_lines.h.
#include "logs/levels/level_lines.h"

#include <algorithm>
#include <vector>

#include "core/document/session/editor_session.h"
#include "logs/index/log_level_index.h"
#include "logs/log_levels.h"
#include "logs/levels/session_log_levels.h"

namespace {

// Answers level queries in two ways that share the same conventions: binary searches over the
// index's ascending line lists, and line-by-line reading that classifies the text. Both look
// strictly after or before the given line, so a caller can pass -1 or the line count to search the
// whole document. Queries over a mask combine the answers of its single levels.
constexpr int64_t kErrorLevel = 4, kFatalLevel = 5;

// A null result stands for a null session, a level outside 0..5, no index and an empty list alike.
// The pointer borrows from the index and must not be kept once that is replaced.
const LineNumberList* LevelList(EditorSession* s, int64_t level) {
  if (!s || level < 0 || level > 5) return nullptr;
  const auto& index = SessionLogLevelsOf(s).levelIndex;
  if (!index || index->LevelLines[level].Count <= 0) return nullptr;
  return &index->LevelLines[level].lines();
}

// Entries of a list at or before `line`.
int64_t CountUpTo(const LineNumberList* list, int64_t line) { return list ? list->CountUpTo(line) : 0; }

}  // namespace

bool LineBytesMatchLevelMask(std::string_view bytes, int64_t mask) { return (ClassifyLogLevelBytes(bytes) & mask) != 0; }

bool SessionLineMatchesLevelMask(EditorSession* s, int64_t line, int64_t mask) {
  const unsigned char* bytes = nullptr;
  int64_t length = 0;
  // A line whose bytes cannot be fetched counts as no match.
  if (!GetSessionLineBytes(s, line, &bytes, &length)) return false;
  return LineBytesMatchLevelMask(std::string_view(reinterpret_cast<const char*>(bytes), size_t(length)), mask);
}

int64_t NextLevelLine(EditorSession* s, int64_t level, int64_t line) {
  const LineNumberList* list = LevelList(s, level);
  if (!list) return -1;
  const int64_t at = list->CountUpTo(line);
  return at == list->size() ? -1 : (*list)[at];
}

int64_t FindLevelLineBefore(EditorSession* s, int64_t level, int64_t line) {
  const LineNumberList* list = LevelList(s, level);
  if (!list) return -1;
  const int64_t at = list->CountBelow(line);
  return at == 0 ? -1 : (*list)[at - 1];
}

int64_t FindNextLineWithLevels(EditorSession* s, int64_t mask, int64_t line) {
  int64_t best = -1;
  for (int64_t level = 0; level < 6; ++level) {
    if (!(mask & LevelBitFromIndex(level))) continue;
    const int64_t found = NextLevelLine(s, level, line);
    if (found >= 0 && (best < 0 || found < best)) best = found;
  }
  return best;
}

int64_t FindPrevLineWithLevels(EditorSession* s, int64_t mask, int64_t line) {
  int64_t best = -1;
  for (int64_t level = 0; level < 6; ++level)
    if (mask & LevelBitFromIndex(level)) best = std::max(best, FindLevelLineBefore(s, level, line));
  return best;
}

int64_t FindNextMatchingLineByScan(EditorSession* s, int64_t mask, int64_t line) {
  const int64_t count = s ? GetSessionLineCountOrZero(s) : 0;
  for (int64_t at = std::max<int64_t>(0, line + 1); at < count; ++at)
    if (SessionLineMatchesLevelMask(s, at, mask)) return at;
  return -1;
}

int64_t FindPrevMatchingLineByScan(EditorSession* s, int64_t mask, int64_t line) {
  const int64_t count = s ? GetSessionLineCountOrZero(s) : 0;
  if (count < 1) return -1;
  // Starting no later than the last line lets a caller pass the line count, or a line past the
  // end.
  for (int64_t at = std::min(line - 1, count - 1); at >= 0; --at)
    if (SessionLineMatchesLevelMask(s, at, mask)) return at;
  return -1;
}

int64_t IndexedErrorLineCount(EditorSession* s) {
  const auto* errors = LevelList(s, kErrorLevel);
  const auto* fatals = LevelList(s, kFatalLevel);
  return (errors ? int64_t(errors->size()) : 0) + (fatals ? int64_t(fatals->size()) : 0);
}

int64_t IndexedErrorLinesUpTo(EditorSession* s, int64_t line) {
  return CountUpTo(LevelList(s, kErrorLevel), line) + CountUpTo(LevelList(s, kFatalLevel), line);
}

int ReleaseLevelIndexLocked(EditorSession* s, std::shared_ptr<LogLevelIndex>& index) {
  if (!s || !index) return 1;
  auto lock = LockLogIndex(s);
  // The move empties the caller's reference under the mutex, and the release hook runs after the
  // unlock. While another holder still has the record, the hook is not called here.
  std::shared_ptr<LogLevelIndex> dropped = std::move(index);
  lock.unlock();
  // The last reference frees what the record holds.
  if (dropped.use_count() == 1 && G_SessionHooks.releaseLevelIndex) G_SessionHooks.releaseLevelIndex(dropped.get());
  return 0;
}
