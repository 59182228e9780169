// The clipboard as the text store sees it: a slot that the window runtime fills at start-up.
//
// The core cannot reach the runtime (it sits below it), so copying hands the finished UTF-16 text
// to `G_SetClipboardText`. Until start-up fills the slot nothing is copied and the copy reports
// failure; tests fill it with a recording function.
#pragma once

#include <functional>
#include <string>

namespace Document_Core {

// Puts `text` on the clipboard; true when the clipboard took it.
using ClipboardTextSetter = std::function<bool(std::u16string&& text)>;
inline ClipboardTextSetter G_SetClipboardText;

}  // namespace Document_Core
