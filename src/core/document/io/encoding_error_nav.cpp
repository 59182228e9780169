// Stepping the caret through a session's encoding errors (F4 / Shift+F4).

#include "core/document/session/editor_session.h"
#include "core/document/session/caret_slots.h"

// Moves the caret to the encoding error that StepEncodingErrorIndex selects for the command, then
// brings the canvas and status line up to date. Without errors it only sets a message, and without
// a selected record it changes nothing more.
void ListEncodingErrors(EditorSession* s, int64_t command) {
  if (!s) return;
  EncodingErrorState& errors = s->encodingErrors;
  if (errors.count <= 0) {
    SetSessionReadOnlyReason(s, u"No encoding errors in current document.");
    return;
  }
  const EncodingErrorRecord* record = StepEncodingErrorIndex(errors, command);
  if (!record) return;
  PlaceCaret(s, {record->line, record->column, -1, -1}, kCaretPlaceTopLineAThirdAbove | kCaretPlaceDropsSelection);
  // Hooks may be empty, so each is tested before its call; the caret is placed even when neither
  // view exists.
  const SessionHooks& h = G_SessionHooks;
  if (h.editorCanvasExists && h.editorCanvasExists()) {
    if (h.ensureCaretVisible) h.ensureCaretVisible(s);
    if (h.clampCaret) h.clampCaret(s);
    if (h.refreshActiveEditor) h.refreshActiveEditor();
  }
  if (h.statusLineExists && h.statusLineExists()) {
    if (h.refreshStatusLine) h.refreshStatusLine();
    SetSessionReadOnlyReason(s, EncodingErrorStatusText(errors));
  }
}
