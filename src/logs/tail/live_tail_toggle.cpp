// Switching Live Tail on and off; see live_tail.h.
#include "logs/tail/live_tail.h"

#include <sys/stat.h>

#include "core/document/io/disk_space.h"
#include "core/document/document_hooks.h"
#include "core/document/io/document_open.h"
#include "view/state/document_end.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/work/background_op.h"
#include "core/work/slot_call.h"
#include "logs/tail/live_tail_file.h"
#include "logs/state/live_tail_state.h"
#include "search/state/line_filter_state.h"

namespace {

using Document_Core::G_DocumentHooks;

void UpdateChrome(EditorSession* s) {
  CallSlot(G_DocumentHooks.updateModeMenuChecks, s);
  CallSlot(G_DocumentHooks.updateCommandStates, s);
  CallSlot(G_DocumentHooks.updateMainWindowTitle);
  CallSlot(G_DocumentHooks.refreshStatusBar);
}

int Refuse(const char16_t* text) {
  Document_Core::ShowTimedStatusText(text, LiveTail::kStatusMs);
  return 0;
}

// The reason Live Tail cannot start, or null.
const char16_t* RefusalOf(EditorSession* s, struct stat& st) {
  if (CallSlot(G_DocumentHooks.isSideBySideDiffActive)) return u"Live Tail: unavailable in side-by-side diff view.";
  if (LineFilterOf(s).filterAsYouType) return u"Live Tail: disable Filter-as-you-type first.";
  if (TableModeOf(s).CsvTableMode) return u"Live Tail: disable CSV table mode first.";
  if (!IsSessionReadOnly(s) && (s->stamp.modified || s->text.modified))
    return u"Live Tail: save or discard local edits first.";
  if (s->path.empty()) return u"Live Tail: open a file first.";
  // A file still opening in the background is not whole yet: its end is not the file's end.
  if (IsBackgroundOpRunning()) return u"Live Tail: wait until the file has finished opening.";
  if (stat(s->path.c_str(), &st) != 0) return u"Live Tail: file is unavailable on disk.";
  return nullptr;
}

// What the document already holds is not read again. A document loaded from the file holds the
// bytes its load read (the stamp taken then): lines written between the load and now are read by
// the first poll instead of being skipped. Otherwise what the file holds now counts as shown.
int64_t StartOffset(EditorSession* s, const struct stat& st) {
  const SessionFileStamp& stamp = s->stamp;
  if (!IsMappedLargeFile(s) && stamp.stampKnown && !stamp.changePending && stamp.stampSize >= 0 &&
      stamp.stampSize <= int64_t(st.st_size))
    return stamp.stampSize;
  return int64_t(st.st_size);
}

// A tail starts following at the end of the file: the last rows in view and the caret after the
// last line. A mapped view of the active tab whose line index is still being built gets there
// through Document End, which waits for the index (its line count is an estimate until then).
void ShowTheEnd(EditorSession* s) {
  if (IsMappedLargeFile(s) && s == GetSessionOrActive(nullptr)) {
    MoveCaretToDocumentEnd(false);
    return;
  }
  CallSlot(G_LiveTailViewSlots.followEnd, s);
  CallSlot(G_LiveTailViewSlots.refreshView, s);
}

}  // namespace

int ToggleLiveTail(EditorSession* session) {
  EditorSession* s = GetSessionOrActive(session);
  if (!s) return 0;
  if (LiveTailOf(s).LiveTailEnabledState) {
    ClearLiveTailState(s, 1);
    UpdateChrome(s);
    Document_Core::ShowTimedStatusText(u"Live Tail: off.", LiveTail::kStatusMs);
    return 1;
  }
  struct stat st {};
  if (const char16_t* refusal = RefusalOf(s, st)) return Refuse(refusal);
  ClearLiveTailState(s, 1);
  SessionLiveTail& t = LiveTailOf(s);
  t.LiveTailEnabledState = 1;
  t.LiveTailFollowState = 1;
  t.bytesConsumed = StartOffset(s, st);
  t.fileDevice = int64_t(st.st_dev);
  t.fileInode = int64_t(st.st_ino);
  ReopenLiveTailWatch(s, s->path);
  Document_Core::RememberFileStampOf(s, int64_t(st.st_size), int64_t(st.st_mtime));
  ShowTheEnd(s);
  UpdateChrome(s);
  Document_Core::ShowTimedStatusText(u"Live Tail: on.", LiveTail::kStatusMs);
  return 1;
}
