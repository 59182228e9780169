// Editing at the caret; see caret_editing.h.
#include "view/editing/caret_editing.h"

#include <algorithm>

#include "core/text/encodings/text_decoding.h"
#include "core/buffer/undo/undo_history.h"
#include "core/document/session/command_available.h"
#include "core/document/crash_recovery.h"
#include "core/document/document_hooks.h"
#include "core/document/io/document_open.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "logs/state/live_tail_state.h"
#include "search/state/find_marks_state.h"
#include "core/document/large/large_file_buffer.h"
#include "core/document/settings_record.h"
#include "view/carets/caret_position.h"
#include "view/carets/caret_visibility.h"
#include "view/highlight/highlight_state.h"
#include "view/rows/row_mappings.h"
#include "view/carets/selections.h"
#include "view/editing/edit_queue.h"
#include "view/editing/session_edits.h"
#include "view/rows/split_panes.h"
#include "view/wiring/view_calls.h"
#include "view/wiring/view_settings.h"
#include "view/wiring/view_slots.h"
#include "view/paint/viewport_cache.h"
#include "view/paint/viewport_lines.h"
#include "view/preview/preview_link.h"
#include "view/rows/session_view_layout.h"
#include "search/state/find_texts_state.h"
#include "view/state/rect_selection_state.h"
#include "view/state/pane_state.h"
#include "view/state/caret_state.h"

namespace {

template <class F, class... A>
void Call(const F& slot, A&&... args) {
  if (slot) slot(std::forward<A>(args)...);
}

int EditAllowed(EditorSession* s) { return CheckCommandAvailable(u"Edit", s, 0); }

// Spaces that bring the line to `column`, inserted at its end.
void PadLineTo(EditorSession* s, int64_t line, int64_t column) {
  const int64_t length = GetSessionLineLength(s, line);
  if (column > length)
    ReplaceSessionText(s, LineColToSessionPos(s, line, length), 0, std::u16string(size_t(column - length), u' '));
}

}  // namespace

int DeleteSelectedText(EditorSession* s) {
  s = GetSessionOrActive(s);
  if (!s) return 0;
  if (HasRectSelection(s)) return EditAllowed(s) ? DeleteRectBlock(s) : 0;
  if (!CaretOf(s).hasStreamSelection || !EditAllowed(s)) return 0;
  const int64_t start = GetSelectionStart(s), end = GetSelectionEnd(s);
  if (end - start < 1) {
    ClearSelectionAtCaret(s);
    return 0;
  }
  // Outside the queue's drain the deletion is a record of the queue; the drain comes back here.
  if (!G_EditQueueBusy) return SubmitEditCommand(s, kEditText, u"", 1);
  const int64_t startLine = GetSessionLineFromPos(s, start), endLine = GetSessionLineFromPos(s, end);
  Document_Core::BreakTypingRun(s->text);
  ReplaceSessionText(s, start, end - start, u"");
  SetSessionCaretFromPos(start, s);
  ClearSelectionAtCaret(s);
  CollapseRectSelectionToCaret(s);
  InvalidateEditedRows(s, startLine, startLine != endLine);
  return 1;
}

int DeleteRectBlock(EditorSession* s) {
  s = GetSessionOrActive(s);
  if (!HasRectSelection(s)) return 0;
  int64_t first = 0, last = 0, left = 0, right = 0;
  GetRectSelectionBounds(&first, &last, &left, &right, s);
  const int64_t caretLine = std::clamp(CaretOf(s).caretLine, first, last);
  Document_Core::BreakTypingRun(s->text);
  const Document_Core::UndoStepScope step(s->text);  // the block goes in one step
  for (int64_t line = first; line <= last; ++line) {
    PadLineTo(s, line, left);
    const int64_t to = std::min(right, GetSessionLineLength(s, line));
    if (to > left) ReplaceSessionText(s, LineColToSessionPos(s, line, left), to - left, u"");
  }
  CaretOf(s).caretLine = caretLine;
  CaretOf(s).caretColumn = left;
  if (last > first) SetRectSelectionColumn(left, s);
  else CollapseRectSelectionToCaret(s);
  InvalidateEditedRows(s, first, 1);
  return 1;
}

namespace {

// One character on every line of a column caret long enough: the one before the column
// (backward; the caret moves one left) or the one at it.
int DeleteAtColumnCaret(EditorSession* s, bool forward) {
  s = GetSessionOrActive(s);
  if (!s) return 0;
  if (HasRectSelection(s)) return DeleteRectBlock(s);
  if (!IsMultiCaretActive(s)) return 0;
  int64_t first = 0, last = 0, column = 0;
  GetRectSelectionBounds(&first, &last, &column, nullptr, s);
  if (!forward && column <= 0) return 0;
  const int64_t at = forward ? column : column - 1;
  const int64_t caretLine = std::clamp(CaretOf(s).caretLine, first, last);
  Document_Core::BreakTypingRun(s->text);
  const Document_Core::UndoStepScope step(s->text);  // one keystroke at every row: one undo step
  bool deleted = false;
  for (int64_t line = first; line <= last; ++line) {
    if (GetSessionLineLength(s, line) <= at) continue;
    ReplaceSessionText(s, LineColToSessionPos(s, line, at), 1, u"");
    deleted = true;
  }
  if (!deleted) return 0;
  CaretOf(s).caretLine = caretLine;
  CaretOf(s).caretColumn = at;
  SetRectSelectionColumn(at, s);
  InvalidateEditedRows(s, first, 1);
  return 1;
}

}  // namespace

int DeleteBackwardAtColumns(EditorSession* s) { return DeleteAtColumnCaret(s, false); }
int DeleteForwardAtColumns(EditorSession* s) { return DeleteAtColumnCaret(s, true); }

void InsertConfiguredTab() {
  // Out-of-range settings are repaired where they are used, and the repair is kept.
  if (G_TabSize < 1) G_TabSize = 4;
  if (G_TabSize > 16) G_TabSize = 16;
  G_UseSpacesForTabs = G_UseSpacesForTabs ? 1 : 0;
  AppConfig.Editor.TabSize = G_TabSize;
  AppConfig.Editor.UseSpacesForTabs = G_UseSpacesForTabs;
  if (!GetSessionOrActive(nullptr)) return;
  if (!G_UseSpacesForTabs) {
    HandleTypedChar(u'\t');
    return;
  }
  for (int64_t i = 0; i < G_TabSize; ++i) HandleTypedChar(u' ');
}

void PadDocumentToLineCount(EditorSession* s, int64_t lineIndex) {
  s = GetSessionOrActive(s);
  if (!s || !EditAllowed(s)) return;
  const std::u16string newline = kDocumentLineBreak;
  while (GetSessionViewLineCount(s) <= lineIndex) {
    const int64_t before = GetSessionViewLineCount(s);
    ReplaceSessionText(s, GetSessionTextLength(s), 0, newline);
    if (GetSessionViewLineCount(s) <= before) break;  // a store that cannot grow
  }
}

namespace {

// The edit an undo (or redo) step makes when it is one insert, deletion or replacement inside a
// line (no line break taken out or put in), with whether it puts a tab in; false for any other.
bool StepInsideLine(EditorSession* s, const Document_Core::UndoRecord& r, bool redo, LineEdit* edit, bool* tabs) {
  const std::u16string& recorded = r.sharedText ? *r.sharedText : r.text;
  std::u16string_view removed, inserted;
  switch (r.kind) {
    case Document_Core::kUndoInsert: (redo ? inserted : removed) = recorded; break;
    case Document_Core::kUndoDelete: (redo ? removed : inserted) = recorded; break;
    case Document_Core::kUndoReplace:
      removed = redo ? r.text : r.secondText;
      inserted = redo ? r.secondText : r.text;
      break;
    default: return false;
  }
  const auto breaks = [](std::u16string_view t) { return t.find_first_of(u"\r\n") != std::u16string_view::npos; };
  if (breaks(removed) || breaks(inserted)) return false;
  edit->line = GetSessionLineFromPos(s, r.position);
  edit->column = r.position - LineColToSessionPos(s, edit->line, 0);
  edit->removed = int64_t(removed.size());
  edit->inserted = int64_t(inserted.size());
  edit->before = s->text.generation;
  *tabs = inserted.find(u'\t') != std::u16string_view::npos;
  return true;
}

// Undo or Redo on the active session: the caret goes back to where it stood (lowered to the new
// length), the view follows from line 0.
void ReplayHistory(bool redo) {
  EditorSession* s = GetSessionOrActive(nullptr);
  if (!s || TableModeOf(s).CsvEditModeActive) return;
  const int64_t oldTop = PaneStateOf(s).TopLineValue, oldLine = CaretOf(s).caretLine, oldPos = GetCaretPos(s);
  const int64_t hadSelection = CaretOf(s).hasStreamSelection;
  // A step made in the grid (a bulk command's whole-document step, a cell's edit) is undone in
  // the grid it was made in.
  const std::vector<Document_Core::UndoRecord>& steps = redo ? s->text.redoList : s->text.undoList;
  const int inTable =
      !steps.empty() && (steps.back().kind == Document_Core::kUndoSnapshot || steps.back().madeInGrid) ? 1 : 0;
  if (!CheckCommandAvailable(redo ? u"Redo" : u"Undo", s, inTable)) return;
  // A step inside one line is noted as typing is: a long line's rows follow it.
  LineEdit edit;
  bool tabs = true;
  const bool inLine = !steps.empty() && StepInsideLine(s, steps.back(), redo, &edit, &tabs);
  const bool tabFree = inLine && !tabs && IsLongLineKnownTabFree(s, edit.line);
  // Rows from the step's first change on show other text now, wherever the caret was or goes.
  const int64_t firstChange = steps.empty() ? 0 : Document_Core::FirstChangedPosition(steps.back());
  if (!(redo ? Document_Core::Redo(s->text) : Document_Core::Undo(s->text))) return;
  const int64_t firstLine = GetSessionLineFromPos(s, std::min(firstChange, GetSessionTextLength(s)));
  NoteLineEdit(s, edit, inLine, tabFree);
  SetSessionCaretFromPos(std::min(oldPos, GetSessionTextLength(s)), s);
  ClearSelectionAtCaret(s);
  CollapseRectSelectionToCaret(s);
  OnSessionTextChanged(0, s);
  CaretOf(s).blinkPhase = 1;
  ClampSessionCaret(s);
  EnsureCaretVisible(s);
  InvalidateEditedRows(s, std::min({firstLine, oldLine, CaretOf(s).caretLine}), 1);
  SetSessionModified(s->text.modified, s);
  if (TableModeOf(s).CsvTableMode) {
    Call(G_ViewTabularSlots.resetCsvGridState, s, 1);
    MarkSessionChanged(s, kDirtyContent | kDirtyRepaint);
  }
  if (PaneStateOf(s).TopLineValue != oldTop || hadSelection) RefreshActiveEditor();
  else RedrawEditorCanvas();
}

}  // namespace

void UndoEdit() { ReplayHistory(false); }
void RedoEdit() { ReplayHistory(true); }

void ToggleBookmarkAtCaret(EditorSession* s) {
  s = GetSessionOrActive(s);
  if (!s) return;
  std::map<int64_t, int64_t>& marks = FindMarksOf(s).bookmarks;
  const int64_t line = CaretOf(s).caretLine;
  if (!marks.erase(line)) marks[line] = 1;
  AddSessionDirtyFlags(s, kDirtyContent | kDirtyRepaint);
  RefreshActiveEditor();
}

void ResetSessionToEmptyDocument(EditorSession* s) {
  if (!s) return;
  ReleaseSessionLargeFile(s);
  Document_Core::Reset(s->text);
  Document_Core::BreakTypingRun(s->text);
  SessionPaneState& panes = PaneStateOf(s);
  panes.TopLineValue = panes.topLinePane1 = panes.firstColumnPane0 = panes.firstColumnPane1 = 0;
  CaretOf(s).caretLine = CaretOf(s).caretColumn = 0;
  CaretOf(s).blinkPhase = 1;
  ClearSelectionAtCaret(s);
  CollapseRectSelectionToCaret(s);
  OnSessionTextChanged(0, s);
  InvalidateViewportCache(s);
  s->encoding = SessionEncodingState{};
  ClearLiveTailState(s, 0);
  Document_Core::RememberFileStamp(s, "");
  DeleteRecoveryFiles(s);
  ChooseSessionPreviewMode(s, "");
  Call(Document_Core::G_DocumentHooks.updateEncodingMenuChecks, s);
  Call(Document_Core::G_DocumentHooks.updateModeMenuChecks, s);
}

void OnSessionTextChanged(int64_t line, EditorSession* s) {
  s = GetSessionOrActive(s);
  if (!s) return;
  ++s->serials.textRevision;
  if (!TableModeOf(s).CsvRowCache.empty() || TableModeOf(s).CsvTableMode) Call(G_ViewTabularSlots.resetCsvAfterTextChange, s);
  UpdateLargeDocumentFlag(s);
  if (IsLineFilterActive(s)) Call(G_ViewSearchSlots.applyLineFilter, s, 1);
  ResetMatchHighlightCache(s);
  InvalidateHighlightFrom(s, line >= 0 ? line : std::max<int64_t>(0, CaretOf(s).caretLine));
  // Line numbers that outgrew the gutter widen it (a large paste); it narrows again when the tab
  // is shown next.
  const int64_t gutter = GetLineNumberGutterWidth(s);
  if (gutter > GetGutterWidthPx(s)) {
    ViewLayoutOf(s).gutterWidthPx = gutter;
    MarkSessionChanged(s, kDirtyAll);
  }
  Call(Document_Core::G_DocumentHooks.requestPreviewUpdate, s);
  Call(G_ViewDataToolsSlots.textChanged, s);
  ShellRequestStatusRefresh();
}

void ResetMatchHighlightCache(EditorSession* s) {
  s = GetSessionOrActive(s);
  if (!s) return;
  SessionFindTexts& f = FindTextsOf(s);
  f.secondCacheKey = f.findRevision;
  f.matchCacheRevision = s->serials.textRevision;
  FindMarksOf(s).matchesByLine.clear();
  ShellRequestStatusRefresh();
  MarkSessionChanged(s, kDirtyContent);
}

void UpdateLargeDocumentFlag(EditorSession* s) {
  s = GetSessionOrActive(s);
  if (!s) return;
  const int64_t large = IsSessionReadOnly(s) || GetSessionTextLength(s) >= kLargeDocumentChars ? 1 : 0;
  if (large == s->document.largeDocument) return;
  s->document.largeDocument = large;
  ResetMatchHighlightCache(s);
}

std::u16string GetSessionNewline(EditorSession* s) {
  s = GetSessionOrActive(s);
  return std::u16string(LineBreakOfKind(s ? Document_Core::GetLineEndingKind(s->text) : kLineEndingLf));
}
