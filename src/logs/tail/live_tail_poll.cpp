// Taking in what a tailed file gained; see live_tail.h.
#include "logs/tail/live_tail.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/buffer/prepared_text.h"
#include "core/buffer/undo/undo_history.h"
#include "core/document/io/disk_space.h"
#include "core/document/document_hooks.h"
#include "core/document/io/document_open.h"
#include "core/document/session/editor_session.h"
#include "core/document/large/large_file_buffer.h"
#include "core/text/encodings/text_decoding.h"
#include "core/work/background_op.h"
#include "core/work/slot_call.h"
#include "logs/levels/level_filter.h"
#include "logs/rules/highlight_alerts.h"
#include "core/document/io/external_change.h"
#include "logs/tail/live_tail_file.h"
#include "platform/os/files/fd_io.h"
#include "platform/os/process/process_memory.h"
#include "platform/os/files/regular_open.h"
#include "logs/levels/session_log_levels.h"
#include "logs/state/live_tail_state.h"
#include "view/state/caret_state.h"
#include "view/state/pane_state.h"

namespace {

using namespace LiveTail;

int64_t SteadyMs() {
  if (G_LiveTailClockMs) return G_LiveTailClockMs();
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void ClearCarry(SessionLiveTail& t) {
  std::fill(std::begin(t.carried), std::end(t.carried), 0);
  t.crPending = 0;
}

// Reads that keep failing are said once, after kUnavailableAfterMs.
void NoteReadFailure(SessionLiveTail& t) {
  const int64_t now = SteadyMs();
  if (t.failingSinceMs < 0) t.failingSinceMs = now;
  if (!t.failureShown && now - t.failingSinceMs >= kUnavailableAfterMs) {
    t.failureShown = 1;
    Document_Core::ShowTimedStatusText(u"Live Tail: file is unavailable on disk.", kStatusMs);
  }
}

void NoteReadSuccess(SessionLiveTail& t) {
  t.failingSinceMs = -1;
  t.failureShown = 0;
}

// CR LF and lone CR become LF, as a loaded document holds them; a CR at the end waits for the
// next read, which may bring its LF.
void NormalizeAppended(SessionLiveTail& t, std::u16string& text) {
  if (t.crPending && !text.empty()) {
    t.crPending = 0;
    if (text.empty() || text.front() != u'\n') text.insert(text.begin(), u'\n');
  }
  if (!text.empty() && text.back() == u'\r') {
    text.pop_back();
    t.crPending = 1;
  }
  NormalizeLineBreaks(text);
}

// Up to the budget of bytes from the read offset to `size`, decoded. Stops at a read error.
std::u16string ReadAppended(EditorSession* s, const std::string& path, int64_t size) {
  SessionLiveTail& t = LiveTailOf(s);
  std::u16string text;
  const int fd = Platform_Files::OpenRegularForRead(path);
  if (fd < 0) {
    NoteReadFailure(t);
    return text;
  }
  // Not filled with zeros first: the read overwrites what it uses.
  const std::unique_ptr<unsigned char[]> buffer(new unsigned char[size_t(std::min(size - t.bytesConsumed, kReadStepBytes))]);
  text.reserve(size_t(std::min(size - t.bytesConsumed, 4 * kReadStepBytes)));
  const int64_t started = SteadyMs();
  while (t.bytesConsumed < size) {
    const int64_t n = std::min(size - t.bytesConsumed, kReadStepBytes);
    const long long got = Platform_Files::PreadUpTo(fd, buffer.get(), size_t(n), off_t(t.bytesConsumed));
    if (got < 0) {
      NoteReadFailure(t);
      break;
    }
    NoteReadSuccess(t);
    if (got == 0) break;  // cut short since the size was taken
    t.bytesConsumed += got;
    AppendLiveTailBytes(s, buffer.get(), got, text);
    // Reading is about half of a poll's work: what was read is still to be indexed, checked and
    // painted within the budget.
    if (SteadyMs() - started >= kReadBudgetMs) break;
  }
  close(fd);
  NormalizeAppended(t, text);
  return text;
}

// The rolling cap: the first lines go so that kCapKeepLines remain. Answers the lines removed.
int64_t TrimToCap(EditorSession* s) {
  Document_Core::PieceTable& pt = s->text;
  const int64_t count = Document_Core::GetLineCount(pt);
  if (count <= kCapTriggerLines) return 0;
  const int64_t removed = count - kCapKeepLines;
  const int64_t end = Document_Core::LineColToPos(pt, removed, 0);
  pt.undoEnabled = 0;
  Document_Core::DeleteRange(pt, 0, end);
  pt.undoEnabled = 1;
  // Undo records hold positions of the text before the cut.
  Document_Core::ClearUndoHistory(pt);
  LiveTailOf(s).trimmed = 1;
  // Each append is a chunk of its own, so the chunks cut away are let go whole; no copy of what
  // stays. The heap gives freed pages back now and then.
  Document_Core::DropUnreferencedText(pt);
  static int64_t linesSinceHeapTrim = 0;  // the heap is the process's, shared by every tab
  linesSinceHeapTrim += removed;
  if (linesSinceHeapTrim >= kHeapTrimLines) {
    linesSinceHeapTrim = 0;
    Platform_Process::TrimProcessHeap();
  }
  // The caret, a frozen view and the level filter keep to the same text.
  CaretOf(s).caretLine = std::max<int64_t>(0, CaretOf(s).caretLine - removed);
  PaneStateOf(s).TopLineValue = std::max<int64_t>(0, PaneStateOf(s).TopLineValue - removed);
  std::vector<int64_t>& shown = SessionLogLevelsOf(s).levelFilterLines;
  shown.erase(shown.begin(), std::lower_bound(shown.begin(), shown.end(), removed));
  for (int64_t& line : shown) line -= removed;
  SessionLogLevelsOf(s).levelFilterLineCount = int64_t(shown.size());
  return removed;
}

// Lines [first, end) are new: alerts, then the level filter.
void TakeNewLines(EditorSession* s, int64_t first, int64_t end) {
  if (end <= first) return;
  for (int64_t line = first; line < end; ++line)
    HighlightAlertRules::EvaluateDeltaLineAlerts(nullptr, GetSessionLine(s, line));
  HighlightAlertRules::FlushPendingAlerts(0);
  AppendFilteredLevelLines(s, first, end);
}

void AfterNewText(EditorSession* s, int64_t fromLine) {
  CallSlot(G_LiveTailViewSlots.dropRowsFrom, s, fromLine);
  CallSlot(Document_Core::G_DocumentHooks.onSessionTextChanged, s, fromLine);
  SetSessionModified(0, s);
  if (LiveTailOf(s).LiveTailFollowState) CallSlot(G_LiveTailViewSlots.followEnd, s);
  CallSlot(G_LiveTailViewSlots.refreshView, s);
}

// A document session: the bytes read are appended without undo.
void PollDocument(EditorSession* s, const std::string& path, int64_t size) {
  if (size <= LiveTailOf(s).bytesConsumed) return;
  std::u16string text = ReadAppended(s, path, size);
  if (text.empty()) return;
  Document_Core::PieceTable& pt = s->text;
  // The line the old text ended in was not whole before (or was the empty last line): it is the
  // first line this append completes, and the new last line is not whole yet.
  const int64_t before = Document_Core::GetLineCount(pt);
  pt.undoEnabled = 0;
  // Adopted whole as a chunk of the add buffer (its line starts found in one scan): the rolling
  // cap can then let it go whole once its lines are cut away.
  Document_Core::InsertPrepared(pt, Document_Core::GetLength(pt),
                                Document_Core::PrepareFinalText(std::make_shared<const std::u16string>(std::move(text))));
  pt.undoEnabled = 1;
  Document_Core::BreakTypingRun(pt);
  pt.modified = 0;
  const int64_t removed = TrimToCap(s);
  const int64_t after = Document_Core::GetLineCount(pt);
  const int64_t first = std::max<int64_t>(0, before - 1 - removed);
  TakeNewLines(s, first, after - 1);
  AfterNewText(s, removed > 0 ? 0 : first);
}

// A mapped read-only session grows through its line index. A new file at the path (rotation) is
// mapped in place of the old one; a shorter one is indexed again from its start (Refresh): either
// way every line is new.
void PollMapped(EditorSession* s, const std::string& path, int64_t size, bool replaced) {
  if (size <= LiveTailOf(s).bytesConsumed && !replaced) return;
  MappedLineIndex& index = s->largeIndex;
  const int64_t before = LargeFile_Buffer::GetLineCount(index);
  const bool read = replaced ? LargeFile_Buffer::Open(index, path) && LargeFile_Buffer::IndexTo(index, size)
                             : LargeFile_Buffer::Refresh(index);
  if (!read) {
    NoteReadFailure(LiveTailOf(s));
    return;
  }
  NoteReadSuccess(LiveTailOf(s));
  const bool resynced = replaced || LiveTailOf(s).bytesConsumed == 0;
  LiveTailOf(s).bytesConsumed = size;
  const int64_t after = LargeFile_Buffer::GetLineCount(index);
  const bool anew = resynced || after < before;
  TakeNewLines(s, anew ? 0 : std::max<int64_t>(0, before - 1), after - 1);
  AfterNewText(s, 0);
}

}  // namespace

int PollLiveTail(EditorSession* s, const std::string& path, int64_t size, int64_t date) {
  if (!s || path.empty() || size < 0) return 0;
  SessionLiveTail& t = LiveTailOf(s);
  if (t.bytesConsumed < 0) t.bytesConsumed = 0;
  const LiveTailFileId id = LiveTailFileIdOf(path);
  const bool replaced = id.known() && t.fileInode >= 0 && (id.device != t.fileDevice || id.inode != t.fileInode);
  if (replaced || size < t.bytesConsumed) {
    t.bytesConsumed = 0;
    ClearCarry(t);
    if (replaced) ReopenLiveTailWatch(s, path);
    Document_Core::ShowTimedStatusText(u"Live Tail: file truncated or rotated, resyncing.", kStatusMs);
  }
  if (id.known()) {
    t.fileDevice = id.device;
    t.fileInode = id.inode;
  }
  if (IsMappedLargeFile(s)) PollMapped(s, path, size, replaced);
  else PollDocument(s, path, size);
  t.lastPollMs = SteadyMs();
  // The stamp says how much of the file the tab shows: a poll may stop short of the size (its time
  // budget), and bytes held back (a split character, a CR waiting for its LF) are not shown yet.
  // Switched off and on again, Live Tail goes on from there, so nothing is skipped.
  const int64_t shown = IsMappedLargeFile(s) ? size : t.bytesConsumed - t.carried[4] - t.crPending;
  Document_Core::RememberFileStampOf(s, std::max<int64_t>(0, shown), date);
  return 1;
}

void StepLiveTails() {
  if (IsBackgroundOpRunning()) return;
  const int64_t now = SteadyMs();
  const std::vector<EditorSession*> sessions = G_SessionList;  // a poll may stop a tail
  for (EditorSession* s : sessions) {
    if (!FindOpenSession(s) || !LiveTailOf(s).LiveTailEnabledState || s->path.empty()) continue;
    const bool fired = LiveTailWatchFired(s);
    if (!fired && now - LiveTailOf(s).lastPollMs < kFallbackPollMs) continue;
    struct stat st {};
    if (stat(s->path.c_str(), &st) != 0) {
      StopLiveTailForMissingFile(s);
      continue;
    }
    PollLiveTail(s, s->path, int64_t(st.st_size), int64_t(st.st_mtime));
  }
}
