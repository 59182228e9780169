// Buffer columns and visual columns, and the first visible column of each pane.
//
// A buffer column counts UTF-16 code units of a line; a visual column counts cells after every
// tab is expanded to the next multiple of the tab size. Every other code unit takes one cell
// (wide, combining and surrogate characters get no width of their own). Positions past the end
// of a line count one cell each.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct EditorSession;

// The tab size to use: the argument, else G_TabSize, else 4.
int64_t ResolveTabSize(int64_t tabSize);

int64_t BufferColToVisualCol(std::u16string_view text, int64_t column, int64_t tabSize);
// A visual column inside a tab snaps to the nearer edge; the exact middle goes after the tab.
int64_t VisualColToBufferCol(std::u16string_view text, int64_t visualColumn, int64_t tabSize);
// The line with every tab replaced by spaces up to the next multiple of the tab size.
std::u16string ExpandTabsInLine(std::u16string_view text, int64_t tabSize);
// Cells [from, from + count) of ExpandTabsInLine(text), and its whole length through
// `expandedLength`, without making the whole expanded line.
std::u16string ExpandTabsSlice(std::u16string_view text, int64_t tabSize, int64_t from, int64_t count,
                               int64_t* expandedLength);
// The visual columns of a line's indent guides: one per full tab stop of its leading spaces and
// tabs (0, tabSize, 2 x tabSize, ...). The painter draws them; the self-checks compare them.
std::vector<int64_t> IndentGuideColumns(std::u16string_view text, int64_t tabSize);

// First visible column of a pane (pane 1's only while the split mode is 1 or 2; every other
// case reads and writes pane 0's). 0 without a session; negatives are stored as 0.
int64_t GetPaneScrollColumn(EditorSession* session, int64_t pane);
int64_t GetActivePaneScrollColumn(EditorSession* session);
void SetPaneScrollColumn(EditorSession* session, int64_t pane, int64_t column);
void SetActivePaneScrollColumn(EditorSession* session, int64_t column);
