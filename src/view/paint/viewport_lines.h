// The lines on screen through the session's viewport cache: each line's display text, its pixel
// width at the character width and its log severity, read from the document only on a miss,
// and the cache kept to the rows both panes show.
//
// Session fields (viewport group): ViewportCache[line] = {text, keys[0] width, keys[1] level (-1
// until it is first asked for), keys[2] 1 when the text holds a tab};
// windowStart / windowSize / cacheRevision are the top row, the visible rows and the revision
// the cache was last trimmed for (-1: after an invalidation). GUI thread only.
#pragma once

#include <cstdint>
#include <string>

struct EditorSession;

// The display text of a line (its width in pixels through `width` when given); "" and 0 for a
// line outside the view. The text is the cache's own, not a copy: it stays valid until the cache
// is trimmed for another top row, row count or text revision.
const std::u16string& GetViewportLineText(EditorSession* session, int64_t line, int64_t* width = nullptr);
// 1 when the cached display text of the line holds a tab (its visual columns differ from its
// buffer columns), filling the entry when it is missing.
int LookupViewportLineHasTab(EditorSession* session, int64_t line);
// The cached severity of a line (0 .. 3), filling the entry when it is missing.
int64_t LookupViewportLineCache(EditorSession* session, int64_t line);
// The display text of a line for a question about its words or columns: a long line (from
// kLongLineUnits on) is the screen's own copy above, never copied again; a shorter one is read
// into `scratch`, as it always was.
const std::u16string& LineTextForColumns(EditorSession* session, int64_t line, std::u16string& scratch);
// A line's buffer column as a visual column (tabs expanded) and back (display_columns.h); a long
// line without tabs is not walked, its columns being the same.
int64_t LineBufferToVisualColumn(EditorSession* session, int64_t line, int64_t column);
int64_t LineVisualToBufferColumn(EditorSession* session, int64_t line, int64_t visual);
// Without word wrap: entries outside the rows either pane shows go when the top row, the row
// count or the revision changed; under word wrap a changed revision empties the cache.
void TrimViewportCache(EditorSession* session);
