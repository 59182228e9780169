// The main toolbar: 35 buttons in ten groups, each button's id the command id it runs, so a click
// reaches the dispatcher exactly as the menu item does. Live Tail and the Markdown group stay at
// the right edge: the separator after Cancel Operation is a spacer that UpdateToolbarSpacer
// widens to the room left (at least 16 pixels). The icons are the toolbar icon sets'
// (toolbar_icon_sets.h), installed once the buttons are added; until then the buttons carry a
// blank image.
// GUI thread only.
#pragma once

#include <cstdint>
#include <string>

enum ToolbarButtonKind : int { Toolbar_Push = 0, Toolbar_ToggleButton = 1 };
enum ToolbarBefore : int { Before_Nothing = 0, Before_Separator = 1, Before_Spacer = 2 };

struct ToolbarButtonSpec {
  int id;
  int kind;
  int icon;  // index into the 35 toolbar icons
  const char16_t* tooltip;
  int before;
};
inline constexpr int kToolbarButtonCount = 35;
extern const ToolbarButtonSpec kToolbarButtons[kToolbarButtonCount];

struct ToolbarGroup {
  int id = 0;
  std::u16string caption;
  std::u16string settingsKey;
  int visible = 1;
  int buttonCount = 0;
  int buttons[16] = {};
};
inline ToolbarGroup G_ToolbarGroups[11];

// The toolbar's height as last measured (GetToolbarHeight), 0 before the toolbar exists.
inline int G_ToolbarHeightCache = 0;

// Creates toolbar 1 on the window with every button (nothing for a window below 1).
int CreateMainToolbar(int window);
// Fills G_ToolbarGroups (records 1..10).
int ToolbarGroupInfo();
// The tooltip of a toolbar button's id; "" for an id without a button.
std::u16string ToolbarTooltipText(int id);
// The colour of the toolbar strip: the theme's background, 30,30,30 when that is unset.
int ToolbarBackgroundColor();
// The toolbar's height minus 2 (when at least 3), cached; the cached value without a toolbar.
int GetToolbarHeight();
// Widens the spacer so the last two groups end 6 pixels before the toolbar's right edge.
void UpdateToolbarSpacer();
