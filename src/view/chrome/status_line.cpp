// The status line; see status_line.h.
#include "view/chrome/status_line.h"

#include <algorithm>

#include "core/text/encodings/text_decoding.h"
#include "core/document/large/large_file_buffer.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/document/background/progress_status.h"
#include "core/text/encodings/text_encodings.h"
#include "core/work/background_op.h"
#include "view/carets/caret_visibility.h"
#include "view/rows/display_text.h"
#include "view/rows/row_mappings.h"
#include "view/carets/selections.h"
#include "view/open/session_utilities.h"
#include "view/wiring/view_calls.h"
#include "view/wiring/view_settings.h"
#include "view/wiring/view_slots.h"
#include "logs/state/live_tail_state.h"
#include "view/state/rect_selection_state.h"
#include "view/state/pane_state.h"
#include "view/state/caret_state.h"

namespace {

// std::to_string yields only ASCII digits and a minus sign, so widening each char is a complete
// conversion.
std::u16string N(int64_t v) {
  std::u16string out;
  for (const char c : std::to_string(v)) out += char16_t(c);
  return out;
}

// An unset slot answers false.
bool Ask(const std::function<int()>& slot) { return slot && slot(); }

// Adds at most one of three groups: the JSON grid, CSV table mode or the hint for a JSON array
// file. The first two return at their end, so their order here is their precedence.
void AppendGridTags(EditorSession* s, std::u16string& t) {
  const TableState& tm = TableModeOf(s);
  const ViewTabularSlots& slots = G_ViewTabularSlots;
  // A negative record count means the grid has nothing to report, and the CSV and hint checks get
  // their turn.
  if (ShownRecordGrid(s) == kJsonGrid && slots.jsonGridRecordCount && slots.jsonGridRecordCount(s) >= 0) {
    t += u"    [JSON Grid Mode | " + N(slots.jsonGridRecordCount(s)) + u" Rows | " +
         N(slots.jsonGridColumnCount ? slots.jsonGridColumnCount(s) : 0) + u" Cols]";
    const std::u16string message = slots.jsonGridMessage ? slots.jsonGridMessage(s) : u"";
    if (!message.empty()) t += u"    " + message;
    return;
  }
  if (tm.CsvTableMode) {
    std::u16string delimiter;
    // An empty delimiter is shown as a comma, and a tab is spelled as a backslash and t so that it
    // stays visible.
    for (const char16_t c : tm.CsvDelimiter.empty() ? std::u16string(u",") : tm.CsvDelimiter) delimiter += c == u'\t' ? std::u16string(u"\\t") : std::u16string(1, c);
    t += u"    CSV(" + delimiter + u")";
    if (tm.CsvGridView) t += u" C:" + N(tm.CsvCursorColumn + 1);
    // While the filter runs, dots stand in place of the row count.
    if (tm.CsvFilterRunning) t += u" F:...";
    else if (slots.filterProjectionActive && slots.filterProjectionActive(s))
      t += u" F:" + N(tm.CsvFilterRowCount);
    // Column numbers are stored from 0 and shown from 1: sort column 2, ascending, reads "S:3^".
    if (tm.CsvSortActive) t += u" S:" + N(tm.CsvSortColumn + 1) + (tm.CsvSortAscending ? u"^" : u"v");
    const std::u16string stats = slots.selectionStatsText ? slots.selectionStatsText(s) : u"";
    if (!stats.empty()) t += u"    " + stats;
    return;
  }
  if (G_ViewDataToolsSlots.isJsonArrayFile && G_ViewDataToolsSlots.isJsonArrayFile(s)) t += u"    [Open in Grid]";
}

// The caret's line, 1-based: in the side-by-side diff the active pane's file line ("-" on a gap),
// not the row.
std::u16string LineText(EditorSession* s) {
  const int64_t row = CaretOf(s).caretLine;
  // Outside the side-by-side diff, or with the slot unset, the caret's own line is the number to
  // show.
  if (!IsSideBySideDiffActive() || !G_ViewSearchSlots.sideBySideActiveLine) return N(row + 1);
  const int64_t line = G_ViewSearchSlots.sideBySideActiveLine(row);
  return line >= 0 ? N(line + 1) : std::u16string(u"-");
}

// Builds the line for a session from left to right; each optional part brings its own four leading
// blanks, so parts can be left out without leaving a stray separator.
std::u16string SessionText(EditorSession* s) {
  const SessionCaretState& c = CaretOf(s);
  // An open cell edit replaces the whole line, including the encoding, filter and diff parts.
  if (TableModeOf(s).CsvEditModeActive)
    return u"Editing: row " + N(TableModeOf(s).CsvEditRow + 1) + u", column " + N(TableModeOf(s).CsvEditColumn + 1) +
           u" | Enter - Commit | Esc - Cancel";
  std::u16string t = u"Line: " + LineText(s) + u"    Column: " + N(c.caretColumn + 1);
  if (IsMultiCaretActive(s)) {
    const SessionRectangleSelection& r = RectSelectionOf(s);
    t += u"    MC: " + N(std::abs(r.activeLine - r.anchorLine) + 1);
  }
  const int64_t encoding = s->encoding.decodedEncoding;
  std::u16string name = GetSessionEncodingName(s);
  // The suffix needs both a byte order mark found in the file and a decoded encoding from 1 to 3.
  if (s->encoding.hadByteOrderMark && encoding >= 1 && encoding <= 3) name += u" BOM";
  t += u"    Enc: " + name + u"    EOL: " + GetLineEndingName(s);
  t += u"    Tab: " + N(G_TabSize) + (G_UseSpacesForTabs ? u" Spaces" : u" Tabs");
  // 0 means no encoding was requested, and the part is left out.
  if (s->encoding.requestedEncoding)
    t += u"    Reopen: " + EncodingDisplayName(NormalizeEncodingId(TextEncodingId(s->encoding.requestedEncoding), 1));
  // The read-only tag and the reason are independent, so both can appear.
  if (IsSessionReadOnly(s)) t += u"    LFM: read-only";
  if (!s->source.readOnlyReason.empty()) t += u"    " + s->source.readOnlyReason;
  if (IsLineFilterActive(s))
    // Both counts as the view has them now: a filter that hides nothing shows every line, also
    // when an index still being built has grown or shrunk the count since the filter was set.
    t += u"    Filter: " + N(GetFilterVisibleLineCount(s)) + u"/" + N(std::max<int64_t>(1, GetSessionLineCount(s)));
  AppendGridTags(s, t);
  // A far jump kept until the index reaches its line (view/carets/indexed_jump.h).
  if (IsMappedLargeFile(s) && (PaneStateOf(s).jumpLine >= 0 || PaneStateOf(s).jumpFrom >= 0))
    t += u"    Indexing file... " + N(LargeFile_Buffer::IndexedPercent(s->largeIndex)) + u"% (going to " +
         (PaneStateOf(s).jumpLine >= 0 ? u"line " + N(PaneStateOf(s).jumpLine + 1) : std::u16string(u"the match")) +
         u"; Esc stays here)";
  if (LiveTailOf(s).LiveTailEnabledState) t += u"    Tail: live";
  if (PaneStateOf(s).splitMode != 0)
    t += std::u16string(PaneStateOf(s).splitMode == 1 ? u"    Split: vertical" : u"    Split: horizontal") +
         (PaneStateOf(s).activePane == 1 ? u" (secondary)" : u" (primary)");
  if (IsSideBySideDiffActive()) t += G_DiffActiveSide == 1 ? u"    DiffSplit: right" : u"    DiffSplit: left";
  const int64_t hunks = GetDiffHunkCount();
  if (hunks > 0) {
    // An unset slot gives -1, which selects the form without a position: 5 hunks with current 0
    // read "Diff Hunk: 1/5", and with -1 "Diff Hunks: 5".
    const int64_t current = G_ViewSearchSlots.currentDiffHunk ? G_ViewSearchSlots.currentDiffHunk() : -1;
    t += current >= 0 && current < hunks ? u"    Diff Hunk: " + N(current + 1) + u"/" + N(hunks)
                                         : u"    Diff Hunks: " + N(hunks);
  }
  // The index is checked against the count before it is shown, so an index outside the list falls
  // back to the plain total.
  const int64_t errors = s->encodingErrors.count, index = s->encodingErrors.currentIndex;
  if (errors > 0)
    t += index >= 0 && index < errors ? u"    Encoding Errors: " + N(index + 1) + u"/" + N(errors) + u" (F4)"
                                      : u"    Encoding Errors: " + N(errors) + u" (F4)";
  if (Ask(G_ViewShellSlots.isMacroRecording)) t += u"    Macro: recording...";
  return t;
}

}  // namespace

// Picks one source for the text: a message that holds the line, then the message of a running
// background operation, then the session. The selection's time span is appended to the last two.
StatusLineText ComposeStatusLine() {
  StatusLineText out;
  if (Ask(G_ViewShellSlots.statusMessageHoldsLine)) {
    // A held message returns at once, so the extra text is not added to it.
    out.keep = true;
    out.text = G_StatusMessage;
    return out;
  }
  EditorSession* s = GetSessionOrActive(nullptr);
  // This test comes before the session check, so an operation's message shows even with no session
  // open. A running operation with an empty message falls through to the normal session text.
  if (IsBackgroundOpRunning() && !G_StatusMessage.empty()) out.text = G_StatusMessage;
  else if (!s) return out;
  else out.text = SessionText(s);
  if (!G_StatusBarExtraText.empty()) out.text += u"    " + G_StatusBarExtraText;
  return out;
}

// LF is the answer without a session and for every kind other than CRLF and CR.
std::u16string GetLineEndingName(EditorSession* s) {
  const int64_t kind = s ? Document_Core::GetLineEndingKind(s->text) : kLineEndingLf;
  return kind == kLineEndingCrLf ? u"CRLF" : kind == kLineEndingCr ? u"CR" : u"LF";
}

// Flips the blink phase and then repaints as little as the caret's shape allows: one line, the
// block of caret lines, or the whole editor.
void BlinkCaret() {
  EditorSession* s = GetSessionOrActive(nullptr);
  if (!s) return;
  CaretOf(s).blinkPhase = CaretOf(s).blinkPhase ? 0 : 1;
  if (!IsMultiCaretActive(s)) {
    RepaintLineRows(CaretOf(s).caretLine);
    return;
  }
  // When display rows do not match document lines, the block is not repainted by its line range;
  // the whole editor is refreshed instead.
  if (DisplayRowsDifferFromLines(s)) {
    RefreshActiveEditor();
    return;
  }
  int64_t first = 0, last = 0;
  // Only the lines matter for the repaint, so the column outputs are passed as null.
  GetRectSelectionBounds(&first, &last, nullptr, nullptr, s);
  RepaintLineRange(first, last);
}
