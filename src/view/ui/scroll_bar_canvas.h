// The custom scroll bars on their canvases: the vertical bars of pane 0 and pane 1 (gadgets 20
// and 21) with the proportional thumb and the scroll overview marks, and the horizontal bars
// (gadgets 23 and 24, painted by the main window's bar painter from the geometry here): when
// they show, what their thumbs look like, and what presses and drags on them do to the panes'
// top rows and first columns. The geometry is view/chrome/scroll_bar_geometry.h's. GUI thread only.
#pragma once

#include <cstdint>

struct EditorSession;

inline constexpr int kVScrollGadget[2] = {20, 21};
inline constexpr int kHScrollGadget[2] = {23, 24};

// A thumb drag of a vertical or a horizontal bar (pane 0 or 1; grab = pointer - thumb start;
// pointer = where the bar's last mouse event had the pointer along the bar, in its pixels: the
// bar keeps the mouse from the press to the release, so its events go on outside it).
struct ScrollBarDrag {
  int active = 0;
  int pane = 0;
  int64_t grab = 0;
  int64_t pointer = 0;
};
inline ScrollBarDrag G_ScrollBarDrag;
inline ScrollBarDrag G_HScrollBarDrag;

int64_t GetPaneScrollGadget(EditorSession* session, int64_t pane);
// Outputs 0, 1, 0, 1, 0 without a session or the bar; every output may be null.
int GetScrollBarThumbGeometry(EditorSession* session, int64_t* trackTop, int64_t* trackHeight, int64_t* thumbTop,
                              int64_t* thumbHeight, int64_t* largestTop, int64_t pane);
int GetHScrollBarThumbGeometry(EditorSession* session, int64_t* trackLeft, int64_t* trackWidth, int64_t* thumbLeft,
                               int64_t* thumbWidth, int64_t* largestFirst, int64_t pane);

// Shows, hides, clamps and paints the vertical bars of the active session (a change of what
// shows re-lays the main window out instead). Named apart from the view's UpdateVerticalScrollBars
// and UpdateScrollBars (view/wiring/view_calls.h), which reach these through their slots: two global
// functions of one name in two libraries would leave it to the loader which one a call meets.
void RefreshVerticalScrollBarCanvases();
void DrawScrollBarCanvas(EditorSession* session, int64_t pane);
void UpdatePaneHScrollBars(EditorSession* session);
// The scroll state of the active session and its overview marks (force: rebuild them).
void RefreshScrollBarCanvases(EditorSession* session, int force);

// Presses on a vertical bar (y in the bar's pixels): a jump with Ctrl or the middle button, the
// thumb grabbed, or one page up or down.
void HandleVScrollBarPress(EditorSession* session, int64_t pane, int64_t y, int jump);
void EndVScrollBarDrag();
// One step of a vertical thumb drag (timer 2 and after every event) to the last pointer position.
void HandleScrollbarGadgetEvent(EditorSession* session);
// A vertical bar's new position (bar gadget 20 or 21, pane 0 or 1; -1: the bar's stored value)
// moves the pane's top row through ScrollSessionToTop (view/carets/live_tail_follow.h), so the bar
// freezes and follows Live Tail as the wheel does. Nothing without the bar, or for pane 1 unsplit.
void ScrollSessionFromBar(EditorSession* session, int bar, int64_t pane, int64_t position);
void ScrollActiveSessionFromBar(int bar, int64_t pane, int64_t position);
// The stored position of bar 20 or 21 (the bar is redrawn for the active session).
void SetScrollBarValue(int bar, int64_t value);
int64_t GetScrollBarValue(int bar);
// Presses on a horizontal bar (x in the bar's pixels) start its thumb drag.
void HandleHScrollBarPress(EditorSession* session, int64_t pane, int64_t x);
void EndHScrollBarDrag();
void HandleHScrollBarEvent(EditorSession* session);
// Moves the pane's first column (the grid's first visible column) by `columns`, within the range.
void ScrollHScrollBarBy(EditorSession* session, int64_t pane, int64_t columns);
