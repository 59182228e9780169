// Creating, resetting and freeing editor sessions; see editor_session.h.
//
// Invariants:
//   1. Every session in G_SessionList was made by CreateEditorSession and appears once.
//   2. No two resets ever give the same (serialA, serialB): both counters only grow.
//   3. serials.snapshotSerialA/B equal serialA/B after every reset.
//   4. After a reset every group holds its default member values, except the text store (an
//      empty piece table) and the row count per page; so do the features' records.
#include "core/document/session/editor_session.h"
#include "core/document/session/caret_slots.h"
#include "core/document/session/live_tail_slots.h"
#include "core/document/session/session_preview_slots.h"
#include "core/work/slot_call.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "core/work/background_op.h"
#include "core/buffer/undo/undo_history.h"
#include "core/buffer/undo/undo_snapshots.h"
#include "core/document/document_hooks.h"
#include "core/document/background/worker_results.h"
#include "core/document/large/large_file_buffer.h"
#include "core/document/crash_recovery.h"

namespace {

void ReleaseLargeFile(EditorSession* s) {
  ReleaseSessionLargeFile(s);
}

}  // namespace

EditorSession* FindOpenSession(const EditorSession* session) {
  if (!session) return nullptr;
  for (EditorSession* s : G_SessionList)
    if (s == session) return s;
  return nullptr;
}

EditorSession* FindSessionBySerials(int64_t serialA, int64_t serialB) {
  for (EditorSession* s : G_SessionList)
    if (s->serials.serialA == serialA && s->serials.serialB == serialB) return s;
  return nullptr;
}

int64_t BeginSessionRequest(EditorSession* session) {
  if (!session) return 0;
  int64_t& g = session->language.requestGeneration;
  g = g + 1 < 1 ? 1 : g + 1;
  return g;
}

EditorSession* CreateEditorSession(TabContext* tab) {
  if (!tab) return nullptr;
  EditorSession* s = new (std::nothrow) EditorSession;
  if (!s) return nullptr;
  ResetEditorSession(s);
  G_SessionList.push_back(s);
  if (!tab->activeSession) {
    if (G_SessionHooks.setActiveSession)
      G_SessionHooks.setActiveSession(tab, s);
    else
      tab->activeSession = s;
  }
  return s;
}

void ResetEditorSession(EditorSession* s) {
  if (!s) return;
  // Group 19 first: new serials, so that anything queued against the old ones is retired.
  s->serials = SessionSerials{};
  s->serials.serialA = s->serials.snapshotSerialA = ++G_SessionSerialCounterA;
  s->serials.serialB = s->serials.snapshotSerialB = ++G_SessionSerialCounterB;
  // 1: the text store (the snapshot files of its history and of its text go with it).
  Document_Core::DeleteDocumentSnapshotFiles(s->text);
  Document_Core::Reset(s->text);
  Document_Core::BreakTypingRun(s->text);
  // 2.
  s->document = SessionDocumentState{};
  s->document.textLengthAtReset = Document_Core::GetLength(s->text);
  // 3 to 7.
  s->path.clear();
  s->encoding = SessionEncodingState{};
  s->stamp = SessionFileStamp{};
  StopSessionLiveTail(s, 0);  // its watch is closed before its record gets its defaults below
  s->recovery = SessionRecovery{};
  // 8 to 21.
  if (s->largeIndex.open.load()) ReleaseLargeFile(s);
  LargeFile_Buffer::Init(s->largeIndex);
  s->largeFile = SessionLargeFileMode{};
  s->source = SessionSourceState{};
  s->lineBytes = SessionLineBytes{};
  s->language = SessionLanguagePreview{};
  s->features.ResetAll();
  s->encodingErrors.Reset();
}

void ResetSessionToNewDocument(EditorSession* s) {
  if (!s) return;
  CallSlot(G_SessionHooks.writeCsvSidecar, s);  // the file's layout outlives its tab
  CallSlot(G_SessionHooks.leaveSideBySideDiff, s);
  Document_Core::BreakTypingRun(s->text);
  s->path.clear();
  if (G_SessionHooks.resetDocumentToEmpty) {
    G_SessionHooks.resetDocumentToEmpty(s);
  } else {
    Document_Core::Reset(s->text);
    PlaceCaret(s, {0, 0, -1, -1}, kCaretPlaceShown | kCaretPlaceCollapsesSelection);
  }
  if (s->language.CurrentHostGrammarID != 0) {
    s->language.CurrentHostGrammarID = 0;
    CallSlot(Document_Core::G_DocumentHooks.setDocumentLanguage, s, int64_t(0));
  }
  CallSlot(G_SessionHooks.clampCaret, s);
  CallSlot(G_SessionHooks.ensureCaretVisible, s);
  SetSessionModified(s->text.modified, s);
  CallSlot(G_SessionHooks.refreshActiveEditor);
}

void ResetSessionSubState(EditorSession* s) {
  if (s && G_LiveTailSlots.dropCarriedBytes) G_LiveTailSlots.dropCarriedBytes(s);
}

int DestroyEditorSession(EditorSession* s) {
  if (!s) return 0;
  StopSessionLiveTail(s, 0);
  CallSlot(G_SessionHooks.writeCsvSidecar, s);
  if (G_SessionPreviewSlots.closing) G_SessionPreviewSlots.closing(s);
  std::erase(G_SessionList, s);
  if (G_ActiveTab && G_ActiveTab->activeSession == s) G_ActiveTab->activeSession = nullptr;
  return FreeEditorSession(s);
}

int FreeEditorSession(EditorSession* s) {
  if (!s) return 0;
  DeleteRecoveryFiles(s);
  // The features' records free what they own outside themselves (a running job is stopped: its
  // worker reports, finds no session and frees the job).
  s->features.Notify(s, SessionFeatureEvent::kSessionClosing);
  ReleaseLargeFile(s);
  CallSlot(G_SessionHooks.freeHighlightState, s);
  Document_Core::DeleteDocumentSnapshotFiles(s->text);
  Document_Core::Free(s->text);
  s->features.Notify(s, SessionFeatureEvent::kSessionFreeing);
  // Everything else is owned by value and goes with the record.
  delete s;
  return 0;
}

