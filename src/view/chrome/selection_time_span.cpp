// The selection's time span; see selection_time_span.h.
#include "view/chrome/selection_time_span.h"

#include <algorithm>

#include "core/document/session/editor_session.h"
#include "core/text/timestamps/log_timestamps.h"
#include "core/text/number_text.h"
#include "view/chrome/status_line.h"
#include "view/wiring/view_calls.h"
#include "view/state/rect_selection_state.h"
#include "view/state/caret_state.h"

namespace {

// Trims the space character alone; tabs stay. Text made up of spaces becomes empty.
std::u16string TrimBlanks(const std::u16string& text) {
  const size_t first = text.find_first_not_of(u' ');
  if (first == std::u16string::npos) return std::u16string();
  return text.substr(first, text.find_last_not_of(u' ') - first + 1);
}

}  // namespace

std::u16string SelectionTimeDeltaText(int64_t differenceMs) {
  const int64_t ms = differenceMs < 0 ? -differenceMs : differenceMs;
  // The remainder is at most 999, so it has one to three digits and the padding count cannot go
  // negative: 61005 ms gives "5", padded to "005", and the text ends in 61.005s.
  std::u16string fraction = FormatIntU16(ms % 1000);
  fraction.insert(0, 3 - fraction.size(), u'0');
  return u"\u0394: " + FormatIntU16(ms / 1000) + u"." + fraction + u"s";
}

// Each way out that finds no span goes through ClearSelectionTimeDelta, so the text of an earlier
// selection does not linger.
void ShowSelectionTimeDelta() {
  EditorSession* s = GetSessionOrActive(nullptr);
  if (!s || !CaretOf(s).hasStreamSelection || HasRectSelection(s)) return ClearSelectionTimeDelta();
  const int64_t start = GetSelectionStart(s), end = GetSelectionEnd(s);
  if (start >= end) return ClearSelectionTimeDelta();
  // The line holding the end offset is used as it is: a selection that stops at the first column
  // of a line is timed against that line.
  const int64_t firstLine = GetSessionLineFromPos(s, start), lastLine = GetSessionLineFromPos(s, end);
  if (firstLine == lastLine) return ClearSelectionTimeDelta();
  int64_t firstMs = 0, firstForm = 0, lastMs = 0, lastForm = 0;
  if (!ParseLineTimestamp(GetSessionLine(s, firstLine), &firstMs, &firstForm) ||
      !ParseLineTimestamp(GetSessionLine(s, lastLine), &lastMs, &lastForm))
    return ClearSelectionTimeDelta();
  // When the two lines carry different timestamp forms, the lower form number supplies the name in
  // the tooltip.
  SetSelectionTimeDelta(SelectionTimeDeltaText(lastMs - firstMs),
                        u"Recognized format: " + TimestampFormatName(std::min(firstForm, lastForm)));
}

// The texts are trimmed before the comparison because the stored ones are trimmed too. Equal texts
// return early, so repeated calls with an unchanged selection do not refresh the status bar.
void SetSelectionTimeDelta(const std::u16string& delta, const std::u16string& format) {
  std::u16string text = TrimBlanks(delta), tooltip = TrimBlanks(format);
  if (text == G_StatusBarExtraText && tooltip == G_StatusBarExtraTooltip) return;
  G_StatusBarExtraText = std::move(text);
  G_StatusBarExtraTooltip = std::move(tooltip);
  ShellUpdateStatusBar();
}

void ClearSelectionTimeDelta() { SetSelectionTimeDelta(std::u16string(), std::u16string()); }
