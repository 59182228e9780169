// The view's registrations; see view_hooks.h.
#include "view/wiring/view_hooks.h"

#include <algorithm>

#include "core/document/background/worker_events.h"
#include "core/document/document_hooks.h"
#include "core/document/session/editor_session.h"
#include "core/document/search_result_open.h"
#include "core/text/text_utf.h"
#include "core/work/background_op.h"
#include "view/editing/typing_edits.h"
#include "view/highlight/grammar_files.h"
#include "view/highlight/highlight_languages.h"
#include "view/highlight/highlight_state.h"
#include "view/rows/display_rows.h"
#include "view/rows/display_text.h"
#include "view/rows/row_mappings.h"
#include "view/rows/split_panes.h"
#include "view/editing/caret_editing.h"
#include "view/preview/preview_link.h"
#include "view/carets/caret_position.h"
#include "view/carets/caret_visibility.h"
#include "core/document/session/caret_slots.h"
#include "view/carets/indexed_jump.h"
#include "view/carets/selections.h"
#include "view/open/session_utilities.h"
#include "view/open/mapped_line_bytes.h"
#include "view/open/time_sliced_open.h"

namespace {

// Documents are sessions: a line is the session's line as UTF-8 (the core's accessor, which
// serves mapped files in place and copies piece-table lines into the session's buffer).
int SessionLineProvider(const void* document, int64_t line, const unsigned char** bytes, int64_t* count) {
  // The highlighter hands the document back as an opaque const pointer. The cast drops const
  // because the accessor may fill the session's line buffer, so only an EditorSession may be
  // passed as a document.
  auto* session = static_cast<EditorSession*>(const_cast<void*>(document));
  return GetSessionLineBytes(session, line, bytes, count);
}

}  // namespace

// Stores lambdas that capture nothing, so no slot depends on the lifetime of a local. The fields
// assigned directly here differ from those RegisterViewPainting sets in the same records, so
// neither overwrites the other's.
void RegisterViewHooks() {
  Document_Core::DocumentHooks& document = Document_Core::G_DocumentHooks;
  document.languageFromShebang = [](const std::u16string& firstLine, const std::string& extension) {
    // The detection looks at no more than the first 1,024 bytes of the line.
    const std::string bytes = Utf16ToUtf8(std::u16string_view(firstLine).substr(0, std::min<size_t>(firstLine.size(), 1024)));
    // The pointer refers to the local UTF-8 copy and is valid only during this call. The extension
    // comes first here but second in the hook.
    return LanguageFromShebang(extension, reinterpret_cast<const unsigned char*>(bytes.data()), int64_t(bytes.size()));
  };
  document.setDocumentLanguage = [](EditorSession* session, int64_t language) {
    // The session gets its language first, then the grammar for that same language is loaded.
    SetDocumentLanguage(session, language);
    LoadGrammar(language);
  };
  document.invalidateHighlightFrom = [](EditorSession* session, int64_t line) { InvalidateHighlightFrom(session, line); };
  G_SessionHooks.freeHighlightState = [](EditorSession* session) { FreeHighlightState(session); };
  G_BackgroundStepSlots.advanceHighlighting = [](EditorSession* session) { AdvanceHighlightStates(session); };
  // From here on the highlighter reads line text through the session, so a document it is given
  // must be a session pointer.
  SetHighlightLineProvider(SessionLineProvider);
  // Display rows, wrap and the line filter.
  G_SessionHooks.textAreaWidthPx = [](EditorSession* session, int64_t pane) {
    return GetEditorTextAreaWidthPx(session, pane, 0.0f);
  };
  // Several view functions take the session last while the hooks pass it first; these lambdas
  // reorder the arguments.
  G_SessionHooks.displayLineText = [](EditorSession* session, int64_t line) { return GetDisplayLineText(line, session); };
  // Carets, selections and editing at the caret.
  G_SessionHooks.clampCaret = [](EditorSession* session) { ClampSessionCaret(session); };
  // A jump may aim past the part of a mapped file that is indexed so far, so each growth of the
  // index gives it another chance to be reached.
  G_WorkerEventHooks.mappedIndexGrew = [](EditorSession* session) { MakeJumpWithinIndexReach(session); };
  G_CaretSlots.putCaretAtLineStart = PutCaretAtLineStart;
  G_SessionHooks.ensureCaretVisible = [](EditorSession* session) { EnsureCaretVisible(session); };
  G_SessionHooks.lastShownLine = [](EditorSession* session) { return LastShownDocumentLine(session); };
  G_SessionHooks.resetDocumentToEmpty = [](EditorSession* session) { ResetSessionToEmptyDocument(session); };
  document.clearSelectionAtCaret = [](EditorSession* session) {
    // Stream and rectangular selections are separate state, so both must be reset; clearing only
    // the first could leave a column selection behind.
    ClearSelectionAtCaret(session);
    CollapseRectSelectionToCaret(session);
  };
  // Edits with a known line take this road, while a replaced text goes through the bulk change
  // below, which has no single line to start from.
  document.onSessionTextChanged = [](EditorSession* session, int64_t line) { OnSessionTextChanged(line, session); };
  document.onSessionTextReplaced = [](EditorSession* session) { OnSessionBulkTextChange(session, 0); };
  Document_Core::SearchResultHooks& results = Document_Core::G_SearchResultHooks;
  results.setStreamSelection = [](EditorSession* session, int64_t from, int64_t to) {
    SetStreamSelection(from, to, session);
  };
  results.setSessionCaretFromPos = [](EditorSession* session, int64_t position) {
    SetSessionCaretFromPos(position, session);
  };
  // Unlike the two hooks above, this one returns a result, which the caller of the search result
  // hook receives unchanged.
  results.keepMatchPastIndexReach = [](EditorSession* session, int64_t from, int64_t to, OffsetSelect select) {
    return KeepSelectionPastIndexReach(session, from, to, 1, select);
  };
  // Opening big files, and their lines in place.
  RegisterTimeSlicedOpen();
  // Hands out a pointer and a length instead of a string, so a line of a big file can be read
  // without copying it first.
  G_SessionHooks.pieceLineRange = [](EditorSession* session, int64_t line, const unsigned char** bytes, int64_t* length) {
    return GetMappedLineBytes(session, line, bytes, length);
  };
  RegisterMarkdownPreview();
}
