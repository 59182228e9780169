// The status line's text (gadget 25): the caret position, encoding, line ending and tab
// settings of the active tab, then its optional mode tags, each introduced by four spaces; a
// running operation's progress or a transient message take precedence. Also the caret blink of
// timer 1 and the line-ending name. Composing is headless; view/ui writes the text.
// GUI thread only.
#pragma once

#include <cstdint>
#include <string>

struct EditorSession;

// The extra text and tooltip the log tools put after the status text.
inline std::u16string G_StatusBarExtraText;
inline std::u16string G_StatusBarExtraTooltip;

struct StatusLineText {
  // A transient message holds the line: the line shows it (text) and nothing else. A message
  // given before the line existed shows once it does.
  bool keep = false;
  std::u16string text;
};
StatusLineText ComposeStatusLine();
// "CRLF" for a session whose line-ending kind is 2, else "LF".
std::u16string GetLineEndingName(EditorSession* session);
// Timer 1: toggles the caret's phase and repaints the caret's rows.
void BlinkCaret();
