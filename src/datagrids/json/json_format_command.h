// "Format JSON to New Tab": finds JSON in the selection, the caret's line or the whole document,
// lays it out and opens the result in a new tab. The source document is never changed.
#pragma once

#include <functional>
#include <string>

struct EditorSession;

// What the command asks of the editor, filled at start-up; empty members answer "" and 0.
struct JsonFormatterSlots {
  std::function<std::u16string(EditorSession*)> rectSelectionText;
  // A new tab holding the text as one unmodified undo step, JSON highlighting on, made active;
  // 1 when it was opened.
  std::function<int(const std::u16string& text)> openPreviewTab;
};
inline JsonFormatterSlots G_JsonFormatterSlots;

// Documents of this many characters or more are not searched whole.
inline constexpr int64_t kJsonFormatWholeDocumentLimit = 33554432;

// 1 when a preview tab was opened, else 0 (with a status message).
int FormatJsonSelection(EditorSession* session);
