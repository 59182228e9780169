// Activating a search result row; see search_result_open.h.
#include "core/document/search_result_open.h"
#include "core/work/slot_call.h"

#include <algorithm>

#include "core/archive/archive_decompress.h"
#include "core/archive/archive_kinds.h"
#include "core/work/background_op.h"
#include "core/document/document_hooks.h"
#include "core/document/io/document_open.h"
#include "core/document/session/editor_session.h"
#include "core/document/session/caret_slots.h"
#include "core/document/session/rect_selection_slots.h"
#include "core/document/session/table_mode_slots.h"
#include "core/files/path_identity.h"
#include "core/buffer/piece_table.h"
#include "core/text/encodings/text_decoding.h"
#include "core/text/text_utf.h"
#include "core/buffer/undo/undo_history.h"
#include "core/document/large/large_file_buffer.h"

namespace Document_Core {
namespace {

void TimedStatus(const std::u16string& text) {
  if (G_SearchResultHooks.showTimedStatus)
    G_SearchResultHooks.showTimedStatus(text, kResultStatusMs);
  else
    ShowStatusText(text);
}

// Does nothing when the session is already current, so the refresh hook runs only on a real
// switch. The active session is set before that hook is called, so the hook already finds the new
// tab current.
void Activate(EditorSession* session) {
  if (!session || !G_ActiveTab || G_ActiveTab->activeSession == session) return;
  G_ActiveTab->activeSession = session;
  CallSlot(G_DocumentHooks.refreshAfterTabSwitch, session);
}

// The order matters: the caret is first brought inside the text, then scrolled to, and the repaint
// comes last so that it draws the final position.
void ShowCaret(EditorSession* s) {
  CallSlot(G_SessionHooks.clampCaret, s);
  CallSlot(G_SessionHooks.ensureCaretVisible, s);
  CallSlot(G_SessionHooks.refreshActiveEditor);
}

// Step 2: in the side-by-side diff a row is a hunk anchor.
void OpenDiffHunkRow(int64_t row, EditorSession* s) {
  // The hunk must be made current first, because the scroll call answers the anchor line of
  // whichever hunk is current. An empty slot counts as -1 and leaves the caret alone.
  CallSlot(G_SearchResultHooks.selectDiffHunkByLine, row);
  const int64_t line = G_SearchResultHooks.syncSideBySideScroll ? G_SearchResultHooks.syncSideBySideScroll() : -1;
  if (line < 0 || !s) return;
  // The two -1 fields leave the view's line and column out of the placement; the flag makes the
  // view work out the top line from its own visible rows.
  PlaceCaret(s, {line, 0, -1, -1}, kCaretPlaceTopLineAThirdAbove);
  ShowCaret(s);
  CallSlot(G_DocumentHooks.refreshStatusBar);
}

// Puts the archive entry's text into the target as a read-only item; 0 when it cannot be had.
int LoadArchiveItem(EditorSession* target, const SearchResultMatch& m) {
  std::u16string text;
  // Extraction comes before any change to the target, so a failure leaves a reused tab with its
  // old text and path.
  if (!Platform_Archive::ExtractInnerFileToMemory(m.path, m.entryName, &text, kArchivePreviewLimit)) return 0;
  ReleaseSessionLargeFile(target);
  ResetSessionSubState(target);
  SetText(target->text, text, m.path, kLineEndingLf);
  BreakTypingRun(target->text);
  target->source.readOnly = 1;
  SetSessionReadOnlyReason(target, u"Archive item (Read-only)");
  // The container's path and the entry name are stored together because FindSessionByPathAndEntry
  // compares both; activating another hit in the same entry then finds this tab instead of
  // extracting again.
  target->path = m.path;
  target->source.archiveEntryName = m.entryName;
  PlaceCaret(target, {0, 0, 0, -1}, kCaretPlaceShown | kCaretPlaceCollapsesSelection);
  // Cleared after the text is set, so that filling the tab does not count as an edit.
  SetSessionModified(0, target);
  RememberFileStamp(target, m.path);
  CallSlot(G_DocumentHooks.onSessionTextChanged, target, int64_t(0));
  return 1;
}

// A hit in a compressed file or archive entry is placed by its line and column in the opened item.
int64_t ArchiveHitPosition(EditorSession* target, const SearchResultMatch& m) {
  // The character offset is used as it stands for a hit found in an open tab, for a file that is
  // not compressed, and when no line is known.
  if (m.line < 0 || m.sourceKind == 1 || !Platform_Archive::IsCompressedFile(m.path)) return m.offset;
  const int64_t lines = GetLineCount(target->text);
  if (m.line >= lines) return GetLength(target->text);
  return GetLineStart(target->text, m.line) +
         std::clamp<int64_t>(m.column, 0, GetSessionLineLength(target, m.line));
}

// The match selected, the caret at its end, shown (the CSV grid's cell on it).
void SelectMatch(EditorSession* target, int64_t from, int64_t to, int) {
  // The unnamed last parameter is unused here; it gives the function the signature
  // keepMatchPastIndexReach needs for its callback.
  CallSlot(G_SearchResultHooks.setStreamSelection, target, from, to);
  CallSlot(G_RectSelectionSlots.hide, target);
  CallSlot(G_SearchResultHooks.setSessionCaretFromPos, target, to);
  CallSlot(G_SessionHooks.clampCaret, target);
  // The grid is synchronised to the start of the match, although the caret stands at its end.
  if (G_TableModeSlots.tableModeOn && G_TableModeSlots.tableModeOn(target))
    CallSlot(G_SearchResultHooks.syncCsvCellToMatch, target, from);
  CallSlot(G_SessionHooks.ensureCaretVisible, target);
  CallSlot(G_SessionHooks.refreshActiveEditor);
}

}  // namespace

EditorSession* FindSessionByPathAndEntry(const std::string& path, const std::string& entryName) {
  // The path is normalised once for the search. Untitled tabs are skipped, and the entry name is
  // compared before each tab's own path is normalised. If several tabs match, the first in tab
  // order wins.
  const std::string key = NormalizedAbsolutePath(path);
  if (key.empty()) return nullptr;
  for (EditorSession* s : G_SessionList)
    if (s && !s->path.empty() && s->source.archiveEntryName == entryName && NormalizedAbsolutePath(s->path) == key)
      return s;
  return nullptr;
}

void OpenSearchResultRow(int64_t row, EditorSession* session) {
  session = GetSessionOrActive(session);
  if (row < 0) return;
  // Tested before the row is looked up, because in the diff view the row number stands for a hunk
  // and not for a search result.
  if (G_DocumentHooks.isSideBySideDiffActive && G_DocumentHooks.isSideBySideDiffActive()) {
    OpenDiffHunkRow(row, session);
    return;
  }
  int header = 0;
  if (!G_SearchResultHooks.getRowInfo || !G_SearchResultHooks.getRowInfo(row, &header)) return;
  if (header) {
    CallSlot(G_SearchResultHooks.toggleGroup, row);
    CallSlot(G_SearchResultHooks.refreshResultsList);
    return;
  }
  SearchResultMatch m;
  if (!G_SearchResultHooks.getMatch || !G_SearchResultHooks.getMatch(row, &m)) return;

  EditorSession* target = nullptr;
  // The stored pointer may belong to a tab closed since the search, so it is looked up in the
  // session list before use. If it is gone, the hit is handled by path like any other.
  if (m.sourceKind == 1 && FindOpenSession(m.sourceSession)) {
    target = m.sourceSession;
    Activate(target);
  } else if ((target = FindSessionByPathAndEntry(m.path, m.entryName))) {
    Activate(target);
  } else {
    EditorSession* previous = GetSessionOrActive(nullptr);
    bool fresh = false;
    // A pristine tab is reused only when it is the sole tab; with two or more open, a new one is
    // made.
    if (previous && IsSessionPristine(previous) && G_SessionList.size() == 1) {
      target = previous;
    } else {
      target = G_DocumentHooks.newSession ? G_DocumentHooks.newSession() : CreateEditorSession(G_ActiveTab);
      if (!target) return;
      fresh = true;
    }
    Activate(target);
    // Rolls back a failed open. Destroying the fresh tab clears the active session if it was
    // current, and Activate then sees a change and refreshes the previous tab. A reused tab is
    // neither destroyed nor switched.
    auto undo = [&] {
      if (fresh) DestroyEditorSession(target);
      if (previous && previous != target && FindOpenSession(previous)) Activate(previous);
    };
    if (Platform_Archive::IsCompressedFile(m.path)) {
      if (!LoadArchiveItem(target, m)) {
        undo();
        TimedStatus(u"Archive entry is too large for preview (>32 MB) or could not be extracted: " +
                    Utf8ToUtf16(m.path) + u" -> " + Utf8ToUtf16(m.entryName));
        return;
      }
      TimedStatus(u"Opened from archive (Read-Only mode: editing archives is not supported)");
    } else if (!LoadDocumentFromPathWithEncoding(target, m.path, TextEncodingId(m.encoding))) {
      undo();
      TimedStatus(u"Could not open file: " + Utf8ToUtf16(m.path));
      return;
    }
  }

  const int64_t length = GetSessionTextLength(target);
  // The text may be shorter than when it was searched, so both ends are clamped to its present
  // length. With 100 characters, offset 95 and length 10 select 95 to 100, while offset 120 gives
  // an empty selection at 100.
  const int64_t from = std::clamp<int64_t>(ArchiveHitPosition(target, m), 0, length);
  const int64_t to = from + std::clamp<int64_t>(m.length, 0, length - from);
  const auto& keep = G_SearchResultHooks.keepMatchPastIndexReach;
  // When the view takes the match, SelectMatch is handed over to run later, so it must not also
  // run here.
  if (keep && keep(target, from, to, SelectMatch)) {
    CallSlot(G_SessionHooks.refreshActiveEditor);
    return;
  }
  SelectMatch(target, from, to, 1);
}

}  // namespace Document_Core
