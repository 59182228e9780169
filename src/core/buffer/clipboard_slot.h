// The clipboard as the text store sees it: a slot that the window runtime fills at start-up.
//
// The core cannot reach the runtime (it sits below it), so copying hands the finished UTF-16 text
// to `G_SetClipboardText` and reads it back through `G_GetClipboardText`, or without a copy through
// `G_GetSharedClipboardText` (a paste too large to copy on the GUI thread). Until start-up fills
// the slots nothing is copied (the copy reports failure) and nothing is read; tests fill them.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace Document_Core {

// Puts `text` on the clipboard; true when the clipboard took it.
using ClipboardTextSetter = std::function<bool(std::u16string&& text)>;
inline ClipboardTextSetter G_SetClipboardText;
// The clipboard's Unicode text ("" when it holds none or cannot be read).
using ClipboardTextGetter = std::function<std::u16string()>;
inline ClipboardTextGetter G_GetClipboardText;

// Units kept by another owner (the clipboard's own text): readable on any thread while held.
struct SharedText {
  std::shared_ptr<const char16_t> units;
  size_t size = 0;
  std::u16string_view View() const { return units ? std::u16string_view(units.get(), size) : std::u16string_view(); }
};
// The clipboard's text without a copy (no units when it holds none).
using SharedClipboardTextGetter = std::function<SharedText()>;
inline SharedClipboardTextGetter G_GetSharedClipboardText;

// The clipboard's text through G_GetSharedClipboardText, or while that is empty G_GetClipboardText's
// text held in a SharedText.
inline SharedText ReadSharedClipboardText() {
  if (G_GetSharedClipboardText) return G_GetSharedClipboardText();
  SharedText out;
  if (!G_GetClipboardText) return out;
  auto text = std::make_shared<const std::u16string>(G_GetClipboardText());
  if (text->empty()) return out;
  out.size = text->size();
  out.units = std::shared_ptr<const char16_t>(text, text->data());
  return out;
}

}  // namespace Document_Core
