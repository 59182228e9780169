// The JSON formatter command; see json_format_command.h.
#include "datagrids/json/json_format_command.h"

#include "core/text/number_text.h"

#include <algorithm>

#include "core/document/session/editor_session.h"
#include "datagrids/json/grid_view_slots.h"
#include "datagrids/json/json_formatter.h"
#include "search/inspect/json_document.h"
#include "view/state/rect_selection_state.h"
#include "view/state/caret_state.h"

namespace {

// Looks for JSON in the narrowest source first and passes a laid-out copy to the editor through a
// slot. The selection, or the caret's line when there is no selected text, is searched first; the
// whole document follows only if that fails and its length is under the limit. Each failure after
// the session check ends in a status message and 0.
void Status(const std::u16string& text) { CallGridViewSlot(G_JsonGridViewSlots.statusMessage, text); }

constexpr char16_t kTooLarge[] = u"JSON formatter: select the JSON text first - document is too large to auto-detect.";

std::u16string SelectionCandidate(EditorSession* s) {
  // A shown rectangle wins over a stream selection. If its text is empty, the caller goes on to
  // the caret's line, not to the stream selection.
  if (RectSelectionOf(s).shown)
    return G_JsonFormatterSlots.rectSelectionText ? G_JsonFormatterSlots.rectSelectionText(s) : u"";
  const SessionCaretState& c = CaretOf(s);
  if (!c.hasStreamSelection || c.selectionAnchor == c.selectionActive) return {};
  // The anchor may lie after the active end: anchor 20 and active 5 give start 5 and length 15.
  const int64_t from = std::min(c.selectionAnchor, c.selectionActive);
  const int64_t to = std::max(c.selectionAnchor, c.selectionActive);
  return Document_Core::GetText(s->text, from, to - from);
}

// Whether the text stops being JSON at `offset` by going deeper than the formatter does: a value
// begins there with the deepest level already open (brackets inside strings aside).
bool TooDeepAt(std::u16string_view text, int64_t offset) {
  // The validator refuses a level before it skips blanks, so after a comma or colon the offset can
  // stand on a space in front of the value.
  int64_t at = offset;
  while (at < int64_t(text.size()) && (text[size_t(at)] == u' ' || text[size_t(at)] == u'\t' ||
                                       text[size_t(at)] == u'\n' || text[size_t(at)] == u'\r'))
    ++at;
  constexpr std::u16string_view kValueStarts = u"{[\"-0123456789tfn";
  if (at >= int64_t(text.size()) || kValueStarts.find(text[size_t(at)]) == std::u16string_view::npos) return false;
  int64_t open = 0;
  bool inString = false;
  for (int64_t i = 0; i < offset; ++i) {
    const char16_t c = text[size_t(i)];
    if (inString) {
      // Steps over the escaped unit, so an escaped quote does not end the string.
      if (c == u'\\') ++i;
      else if (c == u'"') inString = false;
    } else if (c == u'"') {
      inString = true;
    } else if (c == u'{' || c == u'[') {
      ++open;
    } else if (c == u'}' || c == u']') {
      --open;
    }
  }
  // The root is level 1: with a limit of 128, a value that starts inside 128 open containers would
  // be level 129.
  return open >= kJsonDocumentMaxDepth;
}

}  // namespace

int FormatJsonSelection(EditorSession* s) {
  if (!s) return 0;
  if (s->largeFile.largeFileMode) {
    Status(kTooLarge);
    return 0;
  }
  std::u16string candidate = SelectionCandidate(s);
  if (candidate.empty()) candidate = GetSessionLine(s, CaretOf(s).caretLine);
  JsonValue found;
  std::u16string json;
  int64_t errorAt = -1;
  // An empty candidate skips the search and leaves errorAt at -1, so the final message names no
  // position.
  bool ok = !candidate.empty() && FindJsonInText(candidate, found, &json, nullptr, &errorAt);
  if (!ok) {
    const int64_t length = GetSessionTextLength(s);
    if (length >= kJsonFormatWholeDocumentLimit) {
      Status(kTooLarge);
      return 0;
    }
    // No error offset is asked for here; errorAt keeps describing the candidate.
    if (length > 0) ok = FindJsonInText(Document_Core::GetText(s->text, 0, length), found, &json);
  }
  if (!ok) {
    std::u16string where;
    // Text that opens as JSON but is not: say where it stops being JSON.
    const std::u16string_view opened = TrimJsonWhitespace(candidate);
    // The offset counts from the start of the untrimmed candidate, not of the document, and is
    // shown 1-based: offset 0 reads as character 1.
    if (errorAt >= 0 && !opened.empty() && (opened.front() == u'{' || opened.front() == u'[')) {
      // A text that is only deeper than the formatter goes is told so, not given an "error".
      if (TooDeepAt(candidate, errorAt))
        where = u" It is nested deeper than the " + FormatIntU16(kJsonDocumentMaxDepth) + u" levels it formats.";
      else
        where = u" The first error is at character " + FormatIntU16(errorAt + 1) + u".";
    }
    Status(u"JSON formatter: valid JSON not found in selection/line/document." + where);
    return 0;
  }
  // Only the text is printed, so the parsed tree is released before the pretty copy is built.
  found = JsonValue{};
  const std::u16string pretty = PrettyPrintJson(json);
  if (pretty.empty()) {
    Status(u"JSON formatter: could not compose pretty output.");
    return 0;
  }
  // An unset slot is tested first because calling an empty std::function throws.
  if (!G_JsonFormatterSlots.openPreviewTab || !G_JsonFormatterSlots.openPreviewTab(pretty)) {
    Status(u"JSON formatter: could not create preview tab.");
    return 0;
  }
  Status(u"JSON formatter: preview opened in a new tab.");
  return 1;
}
