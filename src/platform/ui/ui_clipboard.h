// The clipboard, as Unicode text. Needs the GUI context and creates it (ui_context.h).
// GUI thread only.
#pragma once

#include <string>

namespace Ui {

bool SetClipboardText(const std::u16string& text);
std::u16string GetClipboardText();   // "" when the clipboard holds no text
bool ClipboardHasText();
void ClearClipboard();

}  // namespace Ui
