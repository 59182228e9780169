// The clipboard, as Unicode text. Needs the GUI context and creates it (ui_context.h).
// GUI thread only.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace Ui {

bool SetClipboardText(const std::u16string& text);
std::u16string GetClipboardText();   // "" when the clipboard holds no text
// The same without a copy: the toolkit's own text, shared. The units stay valid and unchanged
// while the pointer lives and may be read (and the pointer released) on any thread. Null with
// *size 0 when the clipboard holds no text.
std::shared_ptr<const char16_t> GetClipboardTextShared(size_t* size);
bool ClipboardHasText();
void ClearClipboard();

}  // namespace Ui
