// Copy, Cut and Paste; see clipboard_edits.h.
#include "view/editing/clipboard_edits.h"

#include <algorithm>
#include <cstdlib>

#include "core/buffer/buffer_io.h"
#include "core/buffer/clipboard_slot.h"
#include "core/buffer/prepared_text.h"
#include "core/buffer/undo/undo_history.h"
#include "core/document/session/command_available.h"
#include "core/document/document_hooks.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "view/editing/background_paste.h"
#include "view/editing/caret_editing.h"
#include "view/editing/edit_queue.h"
#include "view/carets/caret_position.h"
#include "view/carets/caret_visibility.h"
#include "view/rows/display_text.h"
#include "view/rows/row_mappings.h"
#include "view/carets/selections.h"
#include "view/open/session_text_range.h"
#include "view/wiring/view_calls.h"
#include "view/wiring/view_slots.h"
#include "view/state/rect_selection_state.h"
#include "view/state/caret_state.h"
#include "view/state/pane_state.h"

namespace {

std::u16string Number(int64_t n) {
  std::u16string out;
  for (const char c : std::to_string(n)) out += char16_t(c);
  return out;
}

bool PutOnClipboard(std::u16string text) {
  return !text.empty() && Document_Core::G_SetClipboardText && Document_Core::G_SetClipboardText(std::move(text));
}

void ForgetBlockCopy(EditorSession* s) {
  RectSelectionOf(s).clipboardState = 0;
  RectSelectionOf(s).lastCopiedText.clear();
}

// The copy step; true when the clipboard took text.
bool CopySelection(EditorSession* s) {
  if (HasRectSelection(s)) {
    const auto& fast = G_ViewSearchSlots.putRectSelectionOnClipboard;
    if (fast && fast(s) == 1) return true;  // the fast path marks the session itself
    std::u16string text = RectSelectionText(s);
    if (text.empty()) return false;
    RectSelectionOf(s).lastCopiedText = text;
    if (!PutOnClipboard(std::move(text))) return false;
    RectSelectionOf(s).clipboardState = 1;
    return true;
  }
  if (IsCsvGridActive(s)) {
    const TableState& t = TableModeOf(s);
    const int64_t cells = (std::llabs(t.CsvCursorRow - t.CsvAnchorRow) + 1) *
                          (std::llabs(t.CsvCursorColumn - t.CsvAnchorColumn) + 1);
    if (!ConfirmLargeCopy(cells * 16)) return false;
    ForgetBlockCopy(s);
    const auto& fast = G_ViewTabularSlots.copyCsvSelectionToClipboard;
    const int answer = fast ? fast(s) : -1;
    if (answer != -1) return answer == 1;
    const auto& build = G_ViewTabularSlots.csvSelectionAsText;
    return build && PutOnClipboard(build(s));
  }
  const int64_t start = GetSelectionStart(s), end = GetSelectionEnd(s);
  if (!CaretOf(s).hasStreamSelection || end <= start) return false;
  if (!ConfirmLargeCopy(end - start)) return false;
  ForgetBlockCopy(s);
  const int answer = IsMappedLargeFile(s) ? -1 : Document_Core::CopyRangeToClipboard(s->text, start, end - start);
  if (answer == 1) return true;
  if (answer == 0) return false;
  return PutOnClipboard(GetSessionTextRange(s, start, end - start));
}

// Whether the clipboard text goes in row by row: into a rectangle or column caret, or the
// session's own block text (compared once its breaks are LF; a text that could not become it is
// not normalised for the comparison) while the clipboard is still ours: the same text copied in
// another program is plain text.
bool IsBlockPaste(EditorSession* s, std::u16string_view text) {
  if (HasRectSelectionOrMultiCaret(s)) return true;
  const std::u16string& block = RectSelectionOf(s).lastCopiedText;
  if (!RectSelectionOf(s).clipboardState || block.size() > text.size() || block.size() < text.size() / 2) return false;
  const auto& ours = Document_Core::G_ClipboardHeldByThisProgram;
  if (ours && !ours()) return false;
  return NormalizeLineBreaksToLf(std::u16string(text)) == block;
}

}  // namespace

std::u16string ReadClipboardTextWithRetry() {
  // The toolkit's clipboard is never held locked by another program: one read answers.
  return Document_Core::G_GetClipboardText ? Document_Core::G_GetClipboardText() : std::u16string();
}

std::u16string NormalizeLineBreaksToLf(std::u16string text) {
  return Document_Core::NormalizeLineBreaks(std::move(text), false);
}

void BeginStreamPaste(EditorSession* s) { Document_Core::BreakTypingRun(s->text); }

void FinishStreamPaste(EditorSession* s) {
  Document_Core::BreakTypingRun(s->text);  // the next keystroke starts a new undo step
  CaretOf(s).blinkPhase = 1;
  ClampSessionCaret(s);
  EnsureCaretVisible(s);
}

int ConfirmLargeCopy(int64_t count) {
  if (count <= kLargeCopyChars || !EditorCanvasShown()) return 1;
  const int64_t megaChars = count / 1048576, megaBytes = 2 * count / 1048576;
  const std::u16string text = u"This selection is very large (~" + Number(megaChars) + u"M characters, roughly " +
                              Number(megaBytes) + u" MB in clipboard RAM).\n\nCopying this much text will allocate a single " +
                              Number(megaBytes) + u" MB buffer and may take a moment.\nCopy anyway?";
  return Document_Core::ShowMessage(u"Copy", text, Document_Core::kMsgYesNo | Document_Core::kMsgIconWarning) ==
                 Document_Core::kAnswerYes
             ? 1
             : 0;
}

std::u16string RectSelectionText(EditorSession* s) {
  if (!HasRectSelection(s)) return {};
  int64_t first = 0, last = 0, left = 0, right = 0;
  GetRectSelectionBounds(&first, &last, &left, &right, s);
  const int64_t width = right - left;
  std::u16string out;
  for (int64_t line = first; line <= last; ++line) {
    if (line > first) out += u'\n';
    const std::u16string text = GetDisplayLineText(line, s);
    std::u16string row = int64_t(text.size()) > left ? text.substr(size_t(left), size_t(width)) : std::u16string();
    row.resize(size_t(width), u' ');
    out += row;
  }
  return out;
}

void CopySelectionToClipboard() {
  EditorSession* s = GetSessionOrActive(nullptr);
  if (s) CopySelection(s);
}

void CutSelection() {
  EditorSession* s = GetSessionOrActive(nullptr);
  if (!s || TableModeOf(s).CsvEditModeActive) return;
  if (!CheckCommandAvailable(u"Cut", s, 0)) return;
  const bool stream = CaretOf(s).hasStreamSelection && GetSelectionEnd(s) > GetSelectionStart(s);
  if (!stream && !HasRectSelection(s)) return;
  // A copy that was declined or failed leaves the text where it is.
  if (CopySelection(s)) DeleteSelectedText(s);
}

void PasteFromClipboard() {
  EditorSession* s = GetSessionOrActive(nullptr);
  if (!s || TableModeOf(s).CsvEditModeActive) return;
  const int64_t oldTop = PaneStateOf(s).TopLineValue, oldLine = CaretOf(s).caretLine;
  if (!CheckCommandAvailable(u"Paste", s, 0)) return;
  // The clipboard's own text, unread: a large one is read (and copied) by the worker.
  const Document_Core::SharedText clip = Document_Core::ReadSharedClipboardText();
  if (clip.size == 0) return;
  if (IsBlockPaste(s, clip.View())) {
    const auto& block = G_ViewSearchSlots.pasteColumnBlock;
    if (!block || !block(s, NormalizeLineBreaksToLf(std::u16string(clip.View())))) return;
    OnSessionTextChanged(0, s);
    CaretOf(s).blinkPhase = 1;
    ClampSessionCaret(s);
    EnsureCaretVisible(s);
    InvalidateEditedRows(s, oldLine, 1);
    SetSessionModified(s->text.modified, s);
    if (PaneStateOf(s).TopLineValue != oldTop) RefreshActiveEditor();
    else RedrawEditorCanvas();
    return;
  }
  // The document breaks its lines with LF whatever its file has: the save writes the file's own.
  const bool crlf = false;
  if (int64_t(clip.size) >= G_BackgroundPasteMinUnits) {
    // Keys typed before it land first: while the worker runs no queued record could be applied.
    EditQueue_FlushAll(s);
    if (StartBackgroundPaste(s, clip, crlf)) return;
  }
  std::u16string text = Document_Core::NormalizeLineBreaks(std::u16string(clip.View()), crlf);
  BeginStreamPaste(s);
  if (!SubmitEditCommand(s, kEditPaste, std::move(text), 1)) return;
  FinishStreamPaste(s);
}
