// Word wrap: the wrap width, the break positions (segments) of a line, the segment that holds
// a column, and the mode switch.
//
// One program-wide mode (G_WordWrapMode) applies to every tab: 0 off, 1 at G_WrapCharsColumn,
// 2 at the width of the pane's text area, 3 at G_WrapPageColumn. A session whose large-document
// flag is set (memory-mapped, or 0x2000000 characters and more) never wraps.
//
// Segments are computed on the line's display text with tabs expanded, so starts, ends and the
// width are visual columns. From a segment start p, when the rest is longer than the width w:
// a blank exactly at p + w ends the segment and is swallowed (the next starts after it); else
// the segment ends after the last word separator (space, tab, "-", "/") in (p, p + w); else the
// break is hard at p + w. A line gets as many segments as it needs; none is wider than w (a
// swallowed blank is not shown).
//
// Each pane keeps the segments of the last four lines it was asked for (key: session, line,
// width, mode, tab size, revision, cache generation), each as the expanded text (and the raw one
// only when it has tabs) and the start of every 16th segment, so even a line of millions of rows
// is read once and costs little more than its text; the starts between two kept ones are found
// again by stepping the break rule. A long line without tabs (one the screen holds as a window,
// viewport_lines.h) is not held whole: it is read in parts of 1 Mi units while its segments are
// counted, and a part of 64 Ki units around the rows asked for is kept. The rows of a screen ask for their lines and the caret's in
// turn, so a long line among them stays cached. "The pane's cached line" below is the one asked
// for last. GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct EditorSession;

inline constexpr int64_t kWrapCheckpointEvery = 16;

int IsWordSeparator(char16_t c);

// The start of the segment after the one starting at pos (text already tab-expanded); the text
// length when the rest from pos fits in the width.
int64_t NextWrapSegmentStart(std::u16string_view text, int64_t pos, int64_t width);
// The number of segments of a (tab-expanded) text at a width, without keeping them.
int64_t CountWrapSegments(std::u16string_view text, int64_t width);

int64_t GetWrapWidthColumns(EditorSession* session, int64_t pane);
// Segment count (at least 1); the pane's cache then holds the line's segments.
int64_t GetLineWrapSegments(EditorSession* session, int64_t line, int64_t width, int64_t pane);
// The pane's cached line: the start of segment `index` (clamped into the segments), the segment
// count and the expanded text's length.
int64_t WrapSegmentStartAt(int64_t pane, int64_t index);
int64_t WrapSegmentCount(int64_t pane);
int64_t WrapSegmentTextLength(int64_t pane);
// The line with its tabs expanded as the pane's segment cache holds it (read once for all of its
// rows); valid until the cache takes another line. For lines with tabs: of a long line without
// tabs the cache holds only a part (the rows read it from the screen's window instead).
std::u16string_view GetWrapExpandedLine(EditorSession* session, int64_t line, int64_t pane);

// Index of the last segment whose start is at or before the column's visual position (the
// column is a buffer column; negative counts as 0); 0 when none.
int64_t GetWrapSegmentIndex(EditorSession* session, int64_t line, int64_t column, int64_t pane);
// Start and last column of that segment; without active wrap 0 and the line's length.
int64_t GetWrapSegmentStart(EditorSession* session, int64_t line, int64_t column, int64_t pane);
int64_t GetWrapSegmentEnd(EditorSession* session, int64_t line, int64_t column, int64_t pane);
// The caret column within its wrapped row (the caret column itself without wrap).
int64_t GetCaretVisualColumn(EditorSession* session);

// Switches the program-wide mode (outside 0..3 becomes 0; the current mode again does nothing).
void SetWordWrapMode(EditorSession* session, int64_t mode);

// Makes every pane's segment cache miss on its next request.
void InvalidateWrapSegmentCaches();
