// The welcome page: what the editor canvas shows while nothing is open (one untitled, untouched,
// empty tab, or none): the product's name under a small badge, two shortcut hints and up to five
// recent files, each a row that opens with one click (welcome_links.h keeps the rows last drawn).
//
// The page is laid out as a draw list (view/paint/draw_list.h) from a text measure, so its geometry
// needs no window; ShowWelcomePage paints it on the open drawing target. GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct DrawList;
struct EditorSession;

// 1 when the page is due for the session (null: the current session, else the first one): no
// side-by-side diff, no split view, and no session at all or exactly one pristine session.
int ShouldShowWelcomePage(EditorSession* session);

// The list column for a page width: width - 140 (at most 900), or width - 20 (at least 140) when
// that is below 220; centred, never left of 0.
struct WelcomeColumn {
  int left = 0, width = 0;
};
WelcomeColumn WelcomeListColumn(int pageWidth);

using TextMeasure = std::function<int(const std::u16string& text)>;
// The text, or its longest prefix + "..." that fits the width ("..." alone at worst; "" for a
// width of 0 or less).
std::u16string TruncateTextToWidth(const std::u16string& text, int maxWidth, const TextMeasure& width);

struct WelcomeMetrics {
  TextMeasure textWidth;
  TextMeasure textHeight;
  int lineHeight = 16;   // the editor's line height (device pixels)
};
// Lays the page out for a size and the recent files to list (at most five rows are drawn, while
// a row ends 8 pixels above the bottom or higher), and records the rows in WelcomeRecentLinks.
void LayoutWelcomePage(DrawList& out, int width, int height, const WelcomeMetrics& metrics,
                       const std::vector<std::string>& recentFiles);
// Paints the page on the open target of the given size with the recent files that still exist.
void ShowWelcomePage(int width, int height);
// Fills the document hook, the main window's and the view's welcome slots.
void RegisterWelcomePage();
