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
// True while the clipboard still holds what this program last put there: false once another
// program (or nothing) owns it, even when that program's text is the same.
bool ClipboardHeldByThisProgram();

// A clipboard text written in place and handed over without a copy: the toolkit's own string,
// made and filled on any thread, then given to the clipboard on the GUI thread.
class ClipboardTextBuffer {
 public:
  // Null when the units cannot be had.
  static std::unique_ptr<ClipboardTextBuffer> Make(size_t units);
  ~ClipboardTextBuffer();
  char16_t* Units();
  size_t Size() const;

 private:
  struct Text;
  explicit ClipboardTextBuffer(std::unique_ptr<Text> text);
  std::unique_ptr<Text> text_;
  friend bool SetClipboardText(std::unique_ptr<ClipboardTextBuffer> text);
};
// Puts the buffer's text on the clipboard (the string is shared, not copied).
bool SetClipboardText(std::unique_ptr<ClipboardTextBuffer> text);

}  // namespace Ui
