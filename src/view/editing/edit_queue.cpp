// The pending-edit queue and typed input; see edit_queue.h.
#include "view/editing/edit_queue.h"

#include <deque>
#include <map>
#include <utility>

#include "core/buffer/undo/undo_history.h"
#include "core/document/session/command_available.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/work/background_op.h"
#include "view/editing/caret_editing.h"
#include "view/carets/selections.h"
#include "view/state/rect_selection_state.h"
#include "view/state/caret_state.h"

namespace {

using QueueKey = std::pair<int64_t, int64_t>;  // the owner's serials
std::map<QueueKey, std::deque<PendingEdit>> g_queues;
bool g_flushing = false;

QueueKey KeyOf(const EditorSession* s) { return {s->serials.serialA, s->serials.serialB}; }

// The queues whose session was reset or closed: their records belong to a text that is gone.
void DropOrphanedQueues() {
  for (auto it = g_queues.begin(); it != g_queues.end();) {
    if (FindSessionBySerials(it->first.first, it->first.second)) ++it;
    else it = g_queues.erase(it);
  }
}

void ApplyRecord(EditorSession* s, const PendingEdit& record) {
  if (record.kind == kEditColumnBlock) InsertTextAtColumnCaret(s, &record.block);
  else ApplyQueuedEdit(s, record);
}

// Applies the session's records while the budget lasts (budget < 0: all of them).
void FlushSession(EditorSession* s, int64_t budgetMs) {
  if (!s || g_flushing) return;  // a flush from inside the apply step: the running loop goes on
  auto found = g_queues.find(KeyOf(s));
  if (found == g_queues.end() || found->second.empty()) return;
  const int64_t start = G_ElapsedMsClock();
  const int wasBusy = G_EditQueueBusy;
  G_EditQueueBusy = 1;
  g_flushing = true;
  int64_t flags = 0;
  int applied = 0;
  // The first record always runs, so every flush makes progress however slow the clock.
  while (applied == 0 || budgetMs < 0 || G_ElapsedMsClock() - start < budgetMs) {
    // Looked up again each time: applying a record may queue another one for this session.
    auto queue = g_queues.find(KeyOf(s));
    if (queue == g_queues.end() || queue->second.empty()) break;
    PendingEdit record = std::move(queue->second.front());
    queue->second.pop_front();
    ApplyRecord(s, record);
    flags |= record.changeFlags;
    ++applied;
  }
  g_flushing = false;
  G_EditQueueBusy = wasBusy;
  if (applied && flags) {
    if (flags & 1) flags |= 2 | 4;
    if (flags & 2) flags |= 4;
    MarkSessionChanged(s, flags);
  }
}

}  // namespace

int SubmitEditCommand(EditorSession* s, int kind, std::u16string text, int flushNow) {
  if (!s) return 0;
  if (text.empty() && !CaretOf(s).hasStreamSelection && !HasRectSelection(s)) return 0;
  if (kind != kEditText && kind != kEditPaste) return 0;
  PendingEdit record;
  record.kind = kind;
  record.session = s;
  record.text = std::move(text);  // a long paste is not copied again on its way
  if (!EditQueue_Push(std::move(record))) return 0;
  if (flushNow) EditQueue_Flush();
  return 1;
}

bool EditQueue_Push(PendingEdit&& record) {
  EditorSession* s = record.session;
  if (!s) return false;
  DropOrphanedQueues();
  record.serialA = s->serials.serialA;
  record.serialB = s->serials.serialB;
  if (!g_flushing && EditQueue_PendingCount(s) >= kQueueDepth) FlushSession(s, -1);
  g_queues[KeyOf(s)].push_back(std::move(record));
  return true;
}

void EditQueue_Flush() {
  FlushSession(GetSessionOrActive(nullptr), kFlushBudgetMs);
}

void EditQueue_FlushAll(EditorSession* s) { FlushSession(s, -1); }

void ApplyQueuedEdit(EditorSession* s, const PendingEdit& record) {
  if (!s || (record.kind != kEditText && record.kind != kEditPaste)) return;
  InsertTextAtCaret(s, record.text);
}

size_t EditQueue_PendingCount(EditorSession* s) {
  if (!s) return 0;
  auto it = g_queues.find(KeyOf(s));
  return it == g_queues.end() ? 0 : it->second.size();
}

void EditQueue_Clear() {
  g_queues.clear();
  g_flushing = false;
}

void HandleTypedChar(int64_t code, int fromCanvasInput) {
  EditorSession* s = GetSessionOrActive(nullptr);
  if (!s || TableModeOf(s).CsvEditModeActive) return;
  if (!CheckCommandAvailable(u"Edit", s, 0)) return;
  if (code < 32 && code != 9) return;
  const bool columns = HasRectSelectionOrMultiCaret(s) != 0;
  if (fromCanvasInput && !columns) return;
  std::u16string character;
  if (code > 0xFFFF) {
    const int64_t v = code - 0x10000;
    character = {char16_t(0xD800 + (v >> 10)), char16_t(0xDC00 + (v & 0x3FF))};
  } else {
    character = std::u16string(1, char16_t(code));
  }
  if (!columns) {
    SubmitEditCommand(s, kEditText, character, 1);
    return;
  }
  int64_t first = 0, last = 0, column = 0;
  GetRectSelectionBounds(&first, &last, &column, nullptr, s);
  const int64_t rows = std::max<int64_t>(1, last - first + 1);
  std::u16string block;
  for (int64_t i = 0; i < rows; ++i) {
    if (i) block += u'\n';
    block += character;
  }
  // Flushed at once, canvas input too: a block waiting for the timer would leave the column caret
  // where it was, and the next character would land before this one.
  QueueColumnInsert(s, column, first, block, rows);
  EditQueue_Flush();
}

void InsertNewline() {
  EditorSession* s = GetSessionOrActive(nullptr);
  if (!s || TableModeOf(s).CsvEditModeActive) return;
  if (!CheckCommandAvailable(u"Edit", s, 0)) return;
  Document_Core::BreakTypingRun(s->text);
  CollapseRectSelectionToCaret(s);
  SubmitEditCommand(s, kEditText, kDocumentLineBreak, 1);
}

void RegisterEditQueue() {
  G_BackgroundStepSlots.flushEditQueue = [] { EditQueue_Flush(); };
}
