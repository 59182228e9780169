// The Go to Line prompt; see goto_line_dialog.h.
#include "search/ui/goto_line_dialog.h"

#include <algorithm>

#include "core/document/session/editor_session.h"
#include "core/text/number_text.h"
#include "platform/ui/ui_requesters.h"
#include "search/editor/lines/line_operations.h"
#include "view/state/caret_state.h"

void GotoLineDialog(EditorSession* s) {
  if (!s) return;
  const int64_t count = std::max<int64_t>(1, GetSessionLineCount(s));
  const Ui::TextChoice answer = Ui::InputRequester(u"Go to Line", u"Line number (1 - " + FormatIntU16(count) + u"):",
                                                   FormatIntU16(CaretOf(s).caretLine + 1));
  if (answer.cancelled) return;
  const int64_t line = GotoLineAnswerNumber(answer.text, count);
  if (line > 0) GotoLine(s, line);
}
