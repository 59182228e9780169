// Column arithmetic and pane scroll columns; see display_columns.h.
#include "view/rows/display_columns.h"

#include <algorithm>

#include "core/document/session/editor_session.h"
#include "view/wiring/view_settings.h"
#include "view/state/pane_state.h"

namespace {

bool PaneOneShown(const EditorSession* s) { return PaneStateOf(s).splitMode == 1 || PaneStateOf(s).splitMode == 2; }

}  // namespace

// The result is at least 1 in each case, so the functions below can divide by it.
int64_t ResolveTabSize(int64_t tabSize) {
  if (tabSize >= 1) return tabSize;
  return G_TabSize >= 1 ? G_TabSize : 4;
}

std::vector<int64_t> IndentGuideColumns(std::u16string_view text, int64_t tabSize) {
  const int64_t tab = std::max<int64_t>(1, ResolveTabSize(tabSize));
  int64_t indent = 0;
  for (const char16_t c : text) {
    if (c == u' ') ++indent;
    else if (c == u'\t') indent = (indent / tab + 1) * tab;
    else break;
  }
  std::vector<int64_t> columns;
  // An indent of 8 at size 4 gives guides at 0 and 4; an indent of 6 gives just the one at 0.
  for (int64_t k = 0; k < indent / tab; ++k) columns.push_back(k * tab);
  return columns;
}

int64_t BufferColToVisualCol(std::u16string_view text, int64_t column, int64_t tabSize) {
  const int64_t tab = ResolveTabSize(tabSize);
  if (column <= 0 || text.empty()) return std::max<int64_t>(column, 0);
  const int64_t n = int64_t(text.size());
  const int64_t walked = std::min(column, n);
  int64_t v = 0;
  // A tab's width depends on the column it starts at. In "a\tb" at size 4 the tab starts at 1 and
  // takes 3 cells, so buffer column 2 is visual column 4.
  for (int64_t k = 0; k < walked; ++k) v += text[size_t(k)] == u'\t' ? tab - v % tab : 1;
  return column > n ? v + (column - n) : v;
}

int64_t VisualColToBufferCol(std::u16string_view text, int64_t visualColumn, int64_t tabSize) {
  const int64_t tab = ResolveTabSize(tabSize);
  if (visualColumn <= 0 || text.empty()) return std::max<int64_t>(visualColumn, 0);
  int64_t cur = 0;
  const int64_t n = int64_t(text.size());
  for (int64_t k = 1; k <= n; ++k) {
    const bool isTab = text[size_t(k - 1)] == u'\t';
    // The unit at k - 1 covers the cells from cur up to next, and the first unit whose end lies
    // beyond the wanted column holds it.
    const int64_t next = isTab ? cur + (tab - cur % tab) : cur + 1;
    if (visualColumn < next) {
      // For a tab over cells 0 to 3 the middle is 2: visual column 1 returns the position before
      // the tab, 2 the one after it.
      if (isTab) return visualColumn >= cur + (next - cur) / 2 ? k : k - 1;
      return k - 1;
    }
    cur = next;
  }
  // Here cur is the visual length of the whole line, so the remainder counts cells past its end.
  return n + (visualColumn - cur);
}

std::u16string ExpandTabsInLine(std::u16string_view text, int64_t tabSize) {
  const int64_t tab = ResolveTabSize(tabSize);
  if (text.find(u'\t') == std::u16string_view::npos) return std::u16string(text);
  std::u16string out;
  out.reserve(text.size() + 16);
  for (char16_t c : text) {
    if (c == u'\t') {
      // The output's size serves as the current visual column, because each unit already written
      // takes one cell.
      out.append(size_t(tab - int64_t(out.size()) % tab), u' ');
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::u16string ExpandTabsSlice(std::u16string_view text, int64_t tabSize, int64_t from, int64_t count,
                               int64_t* expandedLength) {
  const int64_t tab = ResolveTabSize(tabSize);
  from = std::max<int64_t>(from, 0);
  const int64_t to = from + std::max<int64_t>(count, 0);
  std::u16string out;
  int64_t v = 0;  // the visual column of the next unit
  for (const char16_t c : text) {
    const int64_t cells = c == u'\t' ? tab - v % tab : 1;
    // Copies the part of this unit's cells that falls inside the window. For "\tx" at size 4, from
    // 2 and count 3, the tab adds two spaces and x follows.
    for (int64_t k = std::max(v, from); k < std::min(v + cells, to); ++k) out.push_back(c == u'\t' ? u' ' : c);
    // The walk goes on past the window's end because the expanded length needs the whole line.
    v += cells;
  }
  if (expandedLength) *expandedLength = v;
  return out;
}

int64_t GetPaneScrollColumn(EditorSession* s, int64_t pane) {
  if (!s) return 0;
  return pane == 1 && PaneOneShown(s) ? PaneStateOf(s).firstColumnPane1 : PaneStateOf(s).firstColumnPane0;
}

int64_t GetActivePaneScrollColumn(EditorSession* s) {
  if (!s) return 0;
  return GetPaneScrollColumn(s, PaneStateOf(s).activePane == 1 ? 1 : 0);
}

// Uses the same pane test as the getter, so a column stored for pane 1 while it is not shown is
// read back from pane 0.
void SetPaneScrollColumn(EditorSession* s, int64_t pane, int64_t column) {
  if (!s) return;
  column = std::max<int64_t>(column, 0);
  if (pane == 1 && PaneOneShown(s)) {
    PaneStateOf(s).firstColumnPane1 = column;
  } else {
    PaneStateOf(s).firstColumnPane0 = column;
  }
}

void SetActivePaneScrollColumn(EditorSession* s, int64_t column) {
  if (!s) return;
  SetPaneScrollColumn(s, PaneStateOf(s).activePane == 1 ? 1 : 0, column);
}
