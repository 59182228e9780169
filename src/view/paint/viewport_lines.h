// The lines on screen through the session's viewport cache: each line's display text, its pixel
// width at the character width and its log severity, read from the document only on a miss,
// and the cache kept to the rows both panes show.
//
// Session fields (viewport group): ViewportCache[line] = {text, keys[0] width, keys[1] level (-1
// until it is first asked for), keys[2] 1 when the text holds a tab, from / length};
// a long line of the document (kLongLineUnits on) without a tab keeps only a window of its text
// around what was last asked for (from / length), decoded again from the document when a row
// asks for columns outside it: the screen never holds a second copy of a line of millions of
// characters. A long line with tabs is kept whole (its visual columns need all of it).
// windowStart / windowSize / cacheRevision are the top row, the visible rows and the revision
// the cache was last trimmed for (-1: after an invalidation). GUI thread only.
#pragma once

#include <cstdint>
#include <string>

struct EditorSession;

// The whole display text of a line (its width in pixels through `width` when given); "" and 0
// for a line outside the view. The text is the cache's own, not a copy: it stays valid until the
// cache is trimmed for another top row, row count or text revision. A windowed long line is read
// whole for it (the record tables ask so); the rows ask for windows instead.
const std::u16string& GetViewportLineText(EditorSession* session, int64_t line, int64_t* width = nullptr);
// Part of a line's display text: `text` holds units [from, from + text->size()) of a line of
// `length` units, and covers [first, first + count) of it (cut to the line). A line that is not
// windowed answers its whole text (from 0). The text is the cache's own, valid until the next
// question about the same line or a trim.
struct ViewportLineWindow {
  const std::u16string* text = nullptr;
  int64_t from = 0;
  int64_t length = 0;
  bool windowed = false;  // a long line without tabs, only part of it held
};
ViewportLineWindow GetViewportLineWindow(EditorSession* session, int64_t line, int64_t first, int64_t count);
// True when the line is a long line held as a window (it holds no tab).
bool IsLongLineWindowed(EditorSession* session, int64_t line);
// The first units of a line (up to `maxUnits`), for questions about how it begins (its log level,
// its indentation, the highlight rules of a long line): never more of a long line.
std::u16string ViewportLineHead(EditorSession* session, int64_t line, int64_t maxUnits);
// 1 when the cached display text of the line holds a tab (its visual columns differ from its
// buffer columns), filling the entry when it is missing.
int LookupViewportLineHasTab(EditorSession* session, int64_t line);
// The cached severity of a line (0 .. 3), filling the entry when it is missing.
int64_t LookupViewportLineCache(EditorSession* session, int64_t line);
// The next and previous word starts of a line from a buffer column (word_motion.h's
// FindNextWordStart / FindPrevWordStart over the line): a long line is read a window around the
// column at a time, widened only while a word runs past its edge.
int64_t NextWordStartInLine(EditorSession* session, int64_t line, int64_t column);
int64_t PrevWordStartInLine(EditorSession* session, int64_t line, int64_t column);
// The run of one character class around a column of a long line of the screen (what a double
// click selects, word_motion.h), as columns [*from, *to), read a window at a time.
void WordRunInLongLine(EditorSession* session, int64_t line, int64_t column, int64_t* from, int64_t* to);
// True when the line is known to hold no tab: a long line of the screen kept as a window, or one
// an edit left so (below).
bool IsLongLineKnownTabFree(EditorSession* session, int64_t line);
// An edit at the caret: `removed` units at `column` of `line` replaced by `inserted` ones, the
// text going from generation `before` to `after`.
struct LineEdit {
  int64_t line = -1, column = 0, removed = 0, inserted = 0;
  int64_t before = -1, after = -1;
};
// Called after an edit at the caret made at text generation `edit.before` (`after` is taken
// now). `inLine`: it changed no line break, so what is kept of the line's rows can follow it
// (word_wrap.h); `wasTabFree`: besides, it brought no tab into a line known to hold none, which
// then still holds none and is not searched for tabs again. Any other edit forgets both.
void NoteLineEdit(EditorSession* session, LineEdit edit, bool inLine, bool wasTabFree);
// The last edit noted for the session while it was the last change of its text; false else.
bool LastLineEdit(EditorSession* session, LineEdit* edit);
// A line's buffer column as a visual column (tabs expanded) and back (display_columns.h); a long
// line without tabs is not walked, its columns being the same.
int64_t LineBufferToVisualColumn(EditorSession* session, int64_t line, int64_t column);
int64_t LineVisualToBufferColumn(EditorSession* session, int64_t line, int64_t visual);
// Without word wrap: entries outside the rows either pane shows go when the top row, the row
// count or the revision changed; under word wrap a changed revision empties the cache.
void TrimViewportCache(EditorSession* session);
