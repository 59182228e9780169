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
#include <new>
#include <string>
#include <string_view>

namespace Document_Core {

// Puts `text` on the clipboard; true when the clipboard took it.
using ClipboardTextSetter = std::function<bool(std::u16string&& text)>;
inline ClipboardTextSetter G_SetClipboardText;
// The clipboard's Unicode text ("" when it holds none or cannot be read).
using ClipboardTextGetter = std::function<std::u16string()>;
inline ClipboardTextGetter G_GetClipboardText;
// Whether the clipboard still holds what this program put there (not another program's text).
// Empty: a clipboard that only this program reaches.
using ClipboardOwnerQuery = std::function<bool()>;
inline ClipboardOwnerQuery G_ClipboardHeldByThisProgram;

// Units kept by another owner (the clipboard's own text): readable on any thread while held.
struct SharedText {
  std::shared_ptr<const char16_t> units;
  size_t size = 0;
  std::u16string_view View() const { return units ? std::u16string_view(units.get(), size) : std::u16string_view(); }
};
// A text filled in place (on any thread) and handed to the clipboard without a copy.
struct ClipboardTextBuffer {
  virtual ~ClipboardTextBuffer() = default;
  virtual char16_t* Units() = 0;
  virtual size_t Size() const = 0;
};
// The runtime's buffer of `units` units (any thread; null when they cannot be had), and the
// clipboard taking one (GUI thread). Filled together at start-up.
using ClipboardBufferMaker = std::function<std::unique_ptr<ClipboardTextBuffer>(size_t units)>;
inline ClipboardBufferMaker G_MakeClipboardBuffer;
using ClipboardBufferSetter = std::function<bool(std::unique_ptr<ClipboardTextBuffer> text)>;
inline ClipboardBufferSetter G_SetClipboardBuffer;

// A buffer of our own, for a clipboard without buffers of its own (it goes to G_SetClipboardText).
struct StringClipboardBuffer final : ClipboardTextBuffer {
  std::u16string text;
  char16_t* Units() override { return text.data(); }
  size_t Size() const override { return text.size(); }
};

// G_MakeClipboardBuffer's buffer, or while it is empty a string of our own; null without memory.
inline std::unique_ptr<ClipboardTextBuffer> MakeClipboardTextBuffer(size_t units) {
  if (G_MakeClipboardBuffer && G_SetClipboardBuffer) return G_MakeClipboardBuffer(units);
  try {
    auto own = std::make_unique<StringClipboardBuffer>();
    own->text.resize(units);
    return own;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// The buffer's text on the clipboard; true when the clipboard took it.
inline bool SetClipboardTextBuffer(std::unique_ptr<ClipboardTextBuffer> text) {
  if (!text) return false;
  if (auto* own = dynamic_cast<StringClipboardBuffer*>(text.get()))
    return G_SetClipboardText && G_SetClipboardText(std::move(own->text));
  return G_SetClipboardBuffer && G_SetClipboardBuffer(std::move(text));
}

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
