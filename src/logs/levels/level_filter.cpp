// The log level filter; see level_filter.h.
#include "logs/levels/level_filter.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/document/document_hooks.h"
#include "core/document/session/editor_session.h"
#include "core/work/background_op.h"
#include "core/work/slot_call.h"
#include "logs/index/log_index_publish.h"
#include "logs/levels/level_lines.h"
#include "logs/levels/level_text_scan.h"
#include "logs/index/log_level_index.h"
#include "logs/log_levels.h"
#include "logs/levels/session_log_levels.h"

namespace {

// Turns a filter command into a level mask and the mask into an ascending list of document lines.
// Install and SwitchOff change the list, its count, the active and pending flags and the mask
// together. With a level index the list is merged from the index; without one FilterFromText
// starts a background scan or reads the lines at once. A pending filter is not active until the
// scan's callback installs the list, and the callback trusts the pending flag and the stored
// command, so both must be set correctly before a scan is started or dropped.
constexpr int64_t kFilterOff = Cmd_LogFilterOff;

int64_t& MaskOf(EditorSession* s) { return SessionLogLevelsOf(s).levelInts[0]; }
int64_t& CommandOf(EditorSession* s) { return SessionLogLevelsOf(s).levelFilterCommand; }

void Install(EditorSession* s, std::vector<int64_t>&& lines, int64_t mask) {
  SessionLogLevels& l = SessionLogLevelsOf(s);
  l.levelFilterLines = std::move(lines);
  l.levelFilterLineCount = int64_t(l.levelFilterLines.size());
  l.levelFilterActive = 1;
  l.levelFilterPending = 0;
  // The line count at build time; OnLevelFilterTextChanged compares it with the current one to
  // decide whether the list is out of date.
  l.levelFilterBuiltLines = GetSessionLineCountOrZero(s);
  MaskOf(s) = mask;
}

void SwitchOff(EditorSession* s, int64_t mask) {
  SessionLogLevels& l = SessionLogLevelsOf(s);
  l.levelFilterActive = 0;
  l.levelFilterPending = 0;
  l.levelFilterLines.clear();
  l.levelFilterLineCount = 0;
  l.levelFilterBuiltLines = -1;
  MaskOf(s) = mask;
}

// The view after the list changed: pending results, caret, scroll bars, redraw, status line.
void RefreshView(EditorSession* s) {
  MarkSessionChanged(s, kDirtyContent);
  // A session that is not in the active tab is only marked changed; the status line is refreshed
  // either way.
  if (G_ActiveTab && G_ActiveTab->activeSession == s) CallSlot(G_LogIndexViewSlots.refreshActiveView, s);
  CallSlot(G_SessionHooks.refreshStatusLine);
}

// The list from the text: at once, or by the background scan (the filter waits, showing all).
void FilterFromText(EditorSession* s, int64_t mask) {
  LevelScanRequest request;
  request.mask = mask;
  request.done = [](EditorSession* session, std::vector<int64_t>&& lines) {
    // The mask is read from the session's command when the scan ends, and a result that is no
    // longer pending or wanted is thrown away.
    const int64_t want = LevelFilterMaskOfCommand(CommandOf(session));
    if (!SessionLogLevelsOf(session).levelFilterPending || want == 0) return;
    Install(session, std::move(lines), want);
    RefreshView(session);
  };
  request.stopped = [](EditorSession* session) {
    // Callers that replace a scan clear the pending flag before they drop it, so this returns
    // early and leaves their new command alone. With the flag still set, the filter goes off and
    // the menu checks follow.
    if (!SessionLogLevelsOf(session).levelFilterPending) return;
    SwitchOff(session, 0);
    CommandOf(session) = kFilterOff;
    CallSlot(Document_Core::G_DocumentHooks.updateModeMenuChecks, session);
    RefreshView(session);
  };
  // SwitchOff clears the pending flag, so the flag is set after it. If no background scan starts,
  // ScanLevelFilterLines installs the list and clears the flag again.
  SwitchOff(s, mask);
  SessionLogLevelsOf(s).levelFilterPending = 1;
  if (StartLevelTextScan(s, std::move(request))) return;
  ScanLevelFilterLines(s, mask);
}

}  // namespace

int64_t LevelFilterMaskOfCommand(int64_t id) {
  switch (id) {
    case Cmd_LogFilterErrorsOnly:
      return kLevelMaskErrors;
    case Cmd_LogFilterIncidents:
      return kLevelMaskErrors | kLevelWarn;
    case Cmd_LogFilterProduction:
      return kLevelMaskErrors | kLevelWarn | kLevelInfo;
    case Cmd_LogFilterAllLevels:
      return 63;
    default:
      return 0;
  }
}

int ApplyLogLevelFilter(EditorSession* s, int64_t id) {
  if (!s || id < Cmd_LogFilterOff || id > Cmd_LogFilterAllLevels) return 0;
  SessionLogLevelsOf(s).levelFilterPending = 0;  // replaced, not stopped
  DropLevelTextScan(s);
  // Stored before the list is built, since the scan callback and the menu checks depend on the
  // selected command.
  CommandOf(s) = id;
  const int64_t mask = LevelFilterMaskOfCommand(id);
  CallSlot(Document_Core::G_DocumentHooks.updateModeMenuChecks, s);
  if (mask == 0)
    SwitchOff(s, 0);
  else if (HasLevelIndex(s))
    RebuildLevelFilterLines(s, mask);
  else
    FilterFromText(s, mask);
  RefreshView(s);
  return 1;
}

void RebuildLevelFilterLines(EditorSession* s, int64_t mask) {
  if (!s) return;
  if (mask == 0) {
    SwitchOff(s, 0);
    return;
  }
  auto lock = LockLogIndex(s);
  // The local reference keeps the index alive while its lists are read by pointer below.
  const std::shared_ptr<LogLevelIndex> index = SessionLogLevelsOf(s).levelIndex;
  if (!index) {
    lock.unlock();
    SwitchOff(s, mask);
    return;
  }
  std::vector<const LineNumberList*> lists;
  size_t total = 0;
  for (int64_t level = 0; level < 6; ++level) {
    const LevelLineList& list = index->LevelLines[level];
    if (!(mask & LevelBitFromIndex(level)) || list.Count <= 0) continue;
    lists.push_back(&list.lines());
    total += size_t(list.lines().size());
  }
  std::vector<int64_t> lines;
  // The selected levels have no line lists here, so the per-line level bytes are used instead.
  if (total == 0 && index->LevelMap) {
    // Only the level bytes: the lines they cover, in order.
    const std::vector<uint8_t>& map = *index->LevelMap;
    // The map and the document can differ in length; the smaller count keeps the read inside the
    // map and the result inside the document.
    const int64_t covered = std::min<int64_t>(GetSessionLineCountOrZero(s), int64_t(map.size()));
    for (int64_t line = 0; line < covered; ++line)
      if (map[size_t(line)] & mask) lines.push_back(line);
  } else if (lists.size() == 1) {
    lines = lists.front()->ToVector();
  } else {
    lines.reserve(total);
    std::vector<int64_t> at(lists.size(), 0);
    // A merge of ascending lists: each round takes the smallest unread entry, so {2, 9} and {5}
    // give 2, 5, 9. With no lists at all it ends at once, and an empty list is installed as an
    // active filter.
    for (;;) {
      size_t pick = lists.size();
      for (size_t k = 0; k < lists.size(); ++k)
        if (at[k] < lists[k]->size() && (pick == lists.size() || (*lists[k])[at[k]] < (*lists[pick])[at[pick]]))
          pick = k;
      if (pick == lists.size()) break;
      lines.push_back((*lists[pick])[at[pick]++]);
    }
  }
  Install(s, std::move(lines), mask);
}

int ScanLevelFilterLines(EditorSession* s, int64_t mask) {
  if (!s) return 0;
  std::vector<int64_t> lines;
  const int64_t count = GetSessionLineCountOrZero(s);
  for (int64_t line = 0; line < count; ++line)
    if (SessionLineMatchesLevelMask(s, line, mask)) lines.push_back(line);
  Install(s, std::move(lines), mask);
  return 1;
}

// The view and binary searches need an ascending list, so reading starts after the last listed
// line: with 120 listed last, the range [118, 130) reads 121 to 129. Updating the built line count
// afterwards keeps these added lines from causing a full rebuild.
void AppendFilteredLevelLines(EditorSession* s, int64_t first, int64_t end) {
  if (!s || !SessionLogLevelsOf(s).levelFilterActive || MaskOf(s) == 0) return;
  SessionLogLevels& l = SessionLogLevelsOf(s);
  const int64_t mask = MaskOf(s);
  const int64_t from = std::max<int64_t>(first, l.levelFilterLines.empty() ? 0 : l.levelFilterLines.back() + 1);
  for (int64_t line = from; line < end; ++line)
    if (SessionLineMatchesLevelMask(s, line, mask)) l.levelFilterLines.push_back(line);
  l.levelFilterLineCount = int64_t(l.levelFilterLines.size());
  l.levelFilterBuiltLines = GetSessionLineCountOrZero(s);
}

// Changes the list but does not redraw when it is built at once; the caller refreshes the view, as
// OnLevelFilterTextChanged does. A background scan refreshes it when it ends.
void RefreshLevelFilterLines(EditorSession* s) {
  if (!s) return;
  const int64_t mask = LevelFilterMaskOfCommand(CommandOf(s));
  if (mask == 0) {
    if (SessionLogLevelsOf(s).levelFilterActive || SessionLogLevelsOf(s).levelFilterPending) SwitchOff(s, 0);
    return;
  }
  if (HasLevelIndex(s)) {
    SessionLogLevelsOf(s).levelFilterPending = 0;  // the index wins over a scan still running
    DropLevelTextScan(s);
    RebuildLevelFilterLines(s, mask);
    return;
  }
  if (IsLevelTextScanRunning(s)) return;
  FilterFromText(s, mask);
}

void OnLevelFilterTextChanged(EditorSession* s) {
  if (!s || LevelFilterMaskOfCommand(CommandOf(s)) == 0) return;
  SessionLogLevels& l = SessionLogLevelsOf(s);
  if (l.levelFilterPending) {
    // The scan reads the bytes as they were: read the edited text instead.
    l.levelFilterPending = 0;
    DropLevelTextScan(s);
    FilterFromText(s, LevelFilterMaskOfCommand(CommandOf(s)));
    RefreshView(s);
    return;
  }
  // Only the line count is compared, so an edit within a line keeps the list as it is.
  if (!l.levelFilterActive || l.levelFilterBuiltLines == GetSessionLineCountOrZero(s)) return;
  RefreshLevelFilterLines(s);
  RefreshView(s);
}

int LevelFilterShowsLines(EditorSession* s) {
  return s && SessionLogLevelsOf(s).levelFilterActive && !SessionLogLevelsOf(s).levelFilterLines.empty() ? 1 : 0;
}
