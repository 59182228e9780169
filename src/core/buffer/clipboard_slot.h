// The clipboard as the text store sees it: a slot that the window runtime fills at start-up.
//
// The core cannot reach the runtime (it sits below it), so copying hands the finished UTF-16 text
// to `G_SetClipboardText` and reads it back through `G_GetClipboardText`. Until start-up fills the
// slots nothing is copied (the copy reports failure) and nothing is read; tests fill them.
#pragma once

#include <functional>
#include <string>

namespace Document_Core {

// Puts `text` on the clipboard; true when the clipboard took it.
using ClipboardTextSetter = std::function<bool(std::u16string&& text)>;
inline ClipboardTextSetter G_SetClipboardText;
// The clipboard's Unicode text ("" when it holds none or cannot be read).
using ClipboardTextGetter = std::function<std::u16string()>;
inline ClipboardTextGetter G_GetClipboardText;

}  // namespace Document_Core
