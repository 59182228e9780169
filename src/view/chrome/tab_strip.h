// The tab strip's decisions: tab titles and widths, the scrolled strip with its two scroll
// buttons, the hit test of a click, the layout of the bar, and switching tabs (by click, by
// cycling, through the session manager's activate hook). Tabs stand in the order of
// G_SessionList.
//
// Sizes are window units scaled to pixels by the display scale (U(n) = round(n x scale)); the
// 180-pixel scroll step is not scaled. The visible width is the bar's width while the strip
// fits, else the width less two scroll buttons of U(22) at the bar's right end (scroll-left
// first). The bar's pixel width comes from the caller (the tab bar canvas, gadget 1).
// GUI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "view/paint/draw_list.h"

struct EditorSession;
struct TabContext;

// Pixels of the strip scrolled off to the left, kept within 0 .. strip - visible width.
inline int64_t G_TabBarScrollOffset = 0;
inline constexpr int64_t kTabScrollStep = 180;

int64_t TabUnits(int64_t units);
// The file part of the path (the whole path when that is empty), "Untitled" without a path,
// then " *" when modified; "" without a session.
std::u16string GetTabTitle(EditorSession* session);
// A title over 30 characters becomes its first 27 and "...".
std::u16string TabDisplayTitle(const std::u16string& title);
// U(8 x length + 36, clamped to 120 .. 260) of the display title.
int64_t GetTabWidthForTitle(const std::u16string& displayTitle);
int64_t GetSessionTabWidth(EditorSession* session);
int64_t GetTabStripWidth();
int64_t TabBarVisibleWidth(int64_t barWidth);
void ClampTabBarScroll(int64_t barWidth);
void ScrollActiveTabIntoView(int64_t barWidth);

enum TabHitKind : int { kTabHitNone = 0, kTabHitTab = 1, kTabHitScrollLeft = 2, kTabHitScrollRight = 3 };
struct TabHit {
  int64_t index = -1;
  int onClose = 0;  // in the tab's last U(20)
  int kind = kTabHitNone;
};
// 1 when x hits a tab or a scroll button.
int TabBarHitTest(int64_t x, int64_t barWidth, TabHit* hit);

// The bar of the given size: backgrounds, accents, dividers, titles (textHeight centres them),
// close crosses, the scroll buttons.
void LayoutTabBar(int64_t width, int64_t height, int64_t textHeight, DrawList& list);

// Refused (0) without a tab record, while a background operation runs, or with fewer than 2
// tabs; wraps around at the ends.
int CycleActiveTab(TabContext* tab, int direction);
// Refused (0) without both, or while a background operation runs; an open cell edit of the
// session active so far is committed first. Then the window follows the new session.
int ActivateSession(TabContext* tab, EditorSession* session);
