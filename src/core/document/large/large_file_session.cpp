// Opening a mapped large file into a session; see large_file_session.h.
#include "core/document/large/large_file_session.h"
#include "core/work/slot_call.h"

#include <algorithm>

#include "core/work/background_op.h"
#include "core/document/large/chunk_wal.h"
#include "core/document/document_hooks.h"
#include "core/document/io/document_open.h"
#include "core/document/session/editor_session.h"
#include "core/document/session/caret_slots.h"
#include "core/document/session/live_tail_slots.h"
#include "core/document/session/rect_selection_slots.h"
#include "core/document/large/large_file_buffer.h"
#include "core/document/recent_files.h"
#include "core/text/encodings/text_decoding.h"
#include "core/text/encodings/text_encodings.h"
#include "core/buffer/undo/undo_history.h"
#include "core/document/background/worker_events.h"
#include "core/document/crash_recovery.h"

namespace {

void ClearSelectionsAtCaret(EditorSession* s) {
  if (Document_Core::G_DocumentHooks.clearSelectionAtCaret) {
    Document_Core::G_DocumentHooks.clearSelectionAtCaret(s);
    return;
  }
  PlaceCaret(s, {-1, -1, -1, -1}, kCaretPlaceCollapsesSelection);
  CallSlot(G_RectSelectionSlots.hide, s);
}

void ClampAndShowCaret(EditorSession* s) {
  CallSlot(G_SessionHooks.clampCaret, s);
  CallSlot(G_SessionHooks.ensureCaretVisible, s);
}

}  // namespace

int OpenLargeFileInSession(EditorSession* session, const std::string& path, int64_t encoding) {
  using namespace Document_Core;
  if (!session || path.empty()) return 0;
  SaveFilePosition(session, "");
  const TextEncodingId requested = NormalizeEncodingId(TextEncodingId(encoding), 1);
  BreakTypingRun(session->text);
  ReleaseSessionLargeFile(session);
  StopSessionLiveTail(session, 0);

  // An interrupted in-place save is settled before the bytes are mapped; one that could not be
  // undone leaves the file without in-place edits until it is.
  std::string unrestored;
  CheckAndRecoverWal(path, &unrestored);
  if (!LargeFile_Buffer::Open(session->largeIndex, path)) return 0;

  session->largeFile.largeFileMode = 1;
  session->largeFile.chunkEditingAllowed = unrestored.empty() ? 1 : 0;
  ChunkWalFree(session->largeFile.chunks);
  // The session's own text stays empty; its kind is the file's, which the status line shows.
  SetText(session->text, u"", path, LargeFile_Buffer::FirstLineEndingKind(session->largeIndex));
  session->text.modified = 0;
  BreakTypingRun(session->text);

  const int64_t bom = session->largeIndex.textStart > 0 ? 1 : 0;
  SessionEncodingState& enc = session->encoding;
  enc.requestedEncoding = requested;
  enc.decodedEncoding = 1;
  enc.hadByteOrderMark = bom;
  enc.saveEncoding = 1;
  enc.writeUtf8Bom = bom;
  // An untitled view (a temp file it reads) edits nothing in place: the bytes are not the user's.
  const bool untitled = session->source.opensUntitled != 0;
  session->source.opensUntitled = 0;
  if (untitled) session->largeFile.chunkEditingAllowed = 0;
  session->path = untitled ? std::string() : path;
  if (!untitled) AddRecentFile(path);
  UpdateSessionPreviewMode(session, path);
  RedetectSessionLanguage(session, 0);

  PlaceCaret(session, {0, 0, 0, 0}, kCaretPlaceShown);
  ClearSelectionsAtCaret(session);
  CallSlot(G_DocumentHooks.onSessionTextChanged, session, int64_t(0));
  session->features.Notify(session, SessionFeatureEvent::kDocumentLoaded);
  ClampAndShowCaret(session);
  SetSessionModified(0, session);
  if (untitled) {
    CallSlot(G_DocumentHooks.autoToggleCsvTableModeByName, session, path);
  } else {
    CallSlot(G_DocumentHooks.autoToggleCsvTableMode, session);
  }
  // The index thread runs before a remembered far line is asked for: that line waits for it.
  StartLineIndexThread(session->largeIndex);
  if (!untitled && RestoreFilePosition(session, path)) {
    ClearSelectionsAtCaret(session);
    ClampAndShowCaret(session);
  }

  if (untitled) {
    RememberFileStampOf(session, -1, 0);
  } else {
    RememberFileStamp(session, path);
  }
  CallSlot(G_DocumentHooks.scheduleLogIndexingJobs, session);
  DeleteRecoveryFiles(session);
  CallSlot(G_DocumentHooks.updateEncodingMenuChecks, session);
  CallSlot(G_DocumentHooks.updateModeMenuChecks, session);
  CallSlot(G_DocumentHooks.updateCommandStates, session);
  CallSlot(G_WorkerEventHooks.recomputeGutterWidth, session);
  CallSlot(G_SessionHooks.refreshActiveEditor);
  return 1;
}
