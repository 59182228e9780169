// What the editor paints on a view row, as texts: the tests that check the lines a window shows
// read them from the row painter's own draw list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/document/session/editor_session.h"
#include "core/text/text_utf.h"
#include "view/paint/draw_list.h"
#include "view/paint/row_renderer.h"

namespace QuorvexTest {

// The texts drawn on view row `row`, in drawing order (the gutter's line number first), laid out
// `width` pixels wide.
inline std::vector<std::string> DrawnRowTexts(EditorSession* s, int64_t row, int64_t width) {
  DrawList list;
  LayoutTextRow(s, row, 0, width, list);
  std::vector<std::string> texts;
  for (const DrawItem& item : list.items)
    if (item.kind == DrawItem::kText) texts.push_back(Utf16ToUtf8(item.text));
  return texts;
}

// The same as one text: the line number, "|", then the other texts joined by `between` (empty
// when nothing was drawn).
inline std::string DrawnRowLine(EditorSession* s, int64_t row, int64_t width, const std::string& between = "") {
  const std::vector<std::string> texts = DrawnRowTexts(s, row, width);
  if (texts.empty()) return {};
  std::string out = texts.front() + "|";
  for (size_t i = 1; i < texts.size(); ++i) out += (i > 1 ? between : "") + texts[i];
  return out;
}

}  // namespace QuorvexTest
