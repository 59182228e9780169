// The tab bar canvas (gadget 1): painting the strip (view/chrome/tab_strip.h lays it out), the hit test
// against the bar's width, and bringing the window up to date after a tab switch. Nothing
// happens while the gadget does not exist. GUI thread only.
#pragma once

#include <cstdint>

#include "view/chrome/tab_strip.h"

struct EditorSession;

inline constexpr int kTabBarGadget = 1;

void DrawTabBar();
// 0 without the tab bar; else as TabBarHitTest (view/chrome/tab_strip.h) for the bar's width.
int TabBarHitTestGadget(int64_t x, TabHit* hit);
void ScrollActiveTabIntoViewGadget();
// Language, line filter, find bar, caret, scroll bars, tab bar, canvas, status line, title and
// command states for the newly active session (null: the current one).
void RefreshAfterTabSwitch(EditorSession* session);
