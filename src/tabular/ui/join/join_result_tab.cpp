/*
 * Turns a finished join into an untitled CSV tab. It makes a session through the document hooks,
 * fills its piece table, and only then restarts the undo history, so the load itself cannot be
 * undone. Table mode, the delimiter and the grid state are set on the loaded text, and the hooks
 * that announce the new text and refresh the view run last.
 */
#include "tabular/ui/join/join_result_tab.h"

#include "core/buffer/piece_table.h"
#include "core/buffer/undo/undo_history.h"
#include "core/document/document_hooks.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/text/text_utf.h"
#include "core/work/background_op.h"
#include "tabular/editor/grid/csv_grid_geometry.h"
#include "tabular/editor/sidecar/csv_sidecar.h"
#include "tabular/join/csv_hash_join.h"
#include "view/carets/selections.h"
#include "view/paint/viewport_cache.h"
#include "view/rows/word_wrap.h"
#include "view/state/view_metrics.h"

int OpenJoinResultInNewTab(const CsvJoinResult* result) {
  if (!result || !result->ok) return 0;
  const Document_Core::DocumentHooks& hooks = Document_Core::G_DocumentHooks;
  EditorSession* s = hooks.newSession ? hooks.newSession() : nullptr;
  if (!s) return 0;
  if (G_ActiveTab) G_ActiveTab->activeSession = s;
  ResetSessionToNewDocument(s);
  Document_Core::PieceTable& pt = s->text;
  // The result carries its rows either as UTF-8 chunks or as one UTF-16 text; chunks win when
  // present.
  if (result->chunks.empty()) {
    if (!result->text.empty()) Document_Core::InsertText(pt, 0, result->text);
  } else {
    // Each chunk is converted on its own, so it must end on a whole character.
    for (const std::string& chunk : result->chunks)
      Document_Core::InsertText(pt, Document_Core::GetLength(pt), Utf8ToUtf16(chunk));
  }
  // The loaded text is where the tab starts: nothing to undo, not modified.
  Document_Core::StartFreshHistory(pt, 1);
  Document_Core::BreakTypingRun(pt);
  TableModeOf(s).CsvTableMode = 1;
  TableModeOf(s).CsvGridView = 1;
  TableModeOf(s).CsvDelimiter = result->delimiter.empty() ? std::u16string(u",") : result->delimiter;
  ResetCsvGridState(s, 0);
  LoadCsvSidecar(s);
  SetCsvCellSelectionAnchor(s, 0, 0);
  if (G_WordWrapMode != 0) SetWordWrapMode(s, 0);
  InvalidateViewportCache(s);
  SetSessionModified(0, s);
  if (hooks.onSessionTextChanged) hooks.onSessionTextChanged(s, 0);
  if (hooks.refreshAfterTabSwitch) hooks.refreshAfterTabSwitch(s);
  return 1;
}
