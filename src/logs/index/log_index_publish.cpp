// After a publication of the log index; see log_index_publish.h.
#include "logs/index/log_index_publish.h"

#include <mutex>
#include <string>

#include "core/document/document_hooks.h"
#include "core/document/session/editor_session.h"
#include "core/work/background_op.h"
#include "core/work/slot_call.h"
#include "logs/levels/level_filter.h"
#include "logs/index/log_level_index.h"
#include "logs/levels/session_log_levels.h"

namespace {

bool IsActive(EditorSession* s) { return G_ActiveTab && G_ActiveTab->activeSession == s; }

// The menus, and when the level filter shows lines, the view.
void Refresh(EditorSession* s) {
  using Document_Core::G_DocumentHooks;
  const bool filterShown = SessionLogLevelsOf(s).levelFilterCommand != Cmd_LogFilterOff;  // the last filter command did not switch it off
  CallSlot(G_DocumentHooks.updateModeMenuChecks, s);
  if (IsActive(s)) CallSlot(G_DocumentHooks.updateCommandStates, s);
  if (!filterShown) return;
  MarkSessionChanged(s, kDirtyContent);
  if (IsActive(s)) CallSlot(G_LogIndexViewSlots.refreshActiveView, s);
}

}  // namespace

bool HasLevelIndex(EditorSession* s) {
  if (!s) return false;
  auto lock = LockLogIndex(s);
  const auto& index = SessionLogLevelsOf(s).levelIndex;
  if (!index) return false;
  if (index->LevelMap) return true;
  for (const LevelLineList& list : index->LevelLines)
    if (list.Count > 0) return true;
  return false;
}

void FreeLevelIndex(LogLevelIndex* index) {
  if (!index) return;
  index->RecordBlock.reset();
  index->GapFlags = ByteBlock{};
  index->GapLines = LineBlock{};
  index->LevelMap = ByteBlock{};
  for (LevelLineList& list : index->LevelLines) list = LevelLineList{};
  index->Templates.reset();
}

void RebuildFoldedLines(EditorSession* s) {
  if (!s) return;
  auto lock = LockLogIndex(s);
  SessionLogLevels& l = SessionLogLevelsOf(s);
  const auto& index = l.levelIndex;
  const LogRecordBlock* block = index ? index->RecordBlock.get() : nullptr;
  l.foldedVisibleLines.assign(1, 0);
  // The line count only with a block: a mapped file's line index may hold its lock a while.
  const int64_t lines = block ? GetSessionLineCountOrZero(s) : 0;
  if (!block || lines < 1) {
    l.recordFoldingActive = 0;
    return;
  }
  l.recordFoldingActive = 1;
  l.foldedVisibleLines.clear();
  const int64_t covered = std::min<int64_t>(lines, int64_t(block->headOfLine.size()));
  for (int64_t line = 0; line < covered; ++line) {
    const int64_t head = block->headOfLine[size_t(line)];
    if (head == line) {
      l.foldedVisibleLines.push_back(line);
      continue;
    }
    const auto it = l.recordExpandMap.find(std::to_string(head));
    if (it != l.recordExpandMap.end() && it->second == 1) l.foldedVisibleLines.push_back(line);
  }
  if (l.foldedVisibleLines.empty()) l.foldedVisibleLines.assign(1, 0);
}

void AfterLevelIndexMerged(EditorSession* s) {
  if (!s) return;
  RebuildFoldedLines(s);
  RefreshLevelFilterLines(s);  // from the new index, or from the text when it was dropped
  Refresh(s);
}

void AfterIndexDropped(EditorSession* s) { AfterLevelIndexMerged(s); }
