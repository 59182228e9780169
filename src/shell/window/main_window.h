// The editor's main window (window 1): opening it hidden with its background and icon, its menu
// bar from the command table, its fixed set of controls, and laying them out.
//
// Start-up calls OpenMainWindow (the program ends with exit code 1 when it answers 0),
// BuildMainMenu, CreateSqlBar; later it maximises and shows the window. Controls are created
// once and hidden; LayoutMainWindow places them from the client size and the state of the bars
// and the active session (the geometry is main_window_layout.h's).
//
// The runtime keeps the toolbar above the client area, so the client area's own top is 0: the
// layout's toolbar offset is 0 here. The icon is data/icons/quorvex.png. GUI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "shell/window/main_window_layout.h"

struct EditorSession;

inline constexpr int kMainWindowWidth = 1000, kMainWindowHeight = 700;
inline constexpr int kMainWindowMinWidth = 700, kMainWindowMinHeight = 500;

inline int G_MainWindowCreatedHidden = 0;
inline int G_MainMenuBar = 0;  // the menu bar's handle, 0 before BuildMainMenu
// The inputs and result of the last layout (the split-gap hit test reads them).
inline MainLayoutInputs G_LastLayoutInputs;
inline MainLayout G_LastLayout;

// Opens window 1 "Quorvex" hidden; non-zero when it opened.
int OpenMainWindow(int width, int height);
int MainWindowCreatedHidden();
// The title bar follows the desktop's theme here; nothing to do. Answers 0.
int ApplyDarkTitleBar(int window);
// data/icons/quorvex.png beside the program, one or two folders up, or in the current folder;
// "" when none of them is a file.
std::string FindAppIconPath();
// The window's large and small icons from that file; their handles are kept for DestroyAppIcons.
void SetMainWindowIcons(int window);
// Takes both icon handles out of the program state and destroys each one that is set (a handle
// held in both once). Shutdown runs it.
void DestroyAppIcons();
inline int64_t G_AppIconLarge = 0, G_AppIconSmall = 0;  // 0: none
// The menu bar of window 1 with every menu, then the keyboard shortcuts and the menu checks.
int BuildMainMenu();
// The toolbar and every child control of window 1 (hidden where they start hidden).
void CreateSqlBar();
// The largest first row of the SQL completion popup for a list of itemCount items: the items
// less the whole 24-pixel rows of its drawing surface (control 104), at least 0.
int SqlCompletionMaxScroll(int itemCount);
// Nothing is held for the window's background here; answers 0.
int FreeMainWindowGdiObject();

// The theme's background (30,30,30 when it is 0); the window takes it, the clear button repaints.
int64_t ThemeBackgroundColor();
void ApplyMainWindowBackground();
// Paints the find field's clear button (gadget 118) when it exists and shows; hot while hovered.
void DrawFindClearButton(int hot);

// Places every control of window 1 for the session (or none); nothing without the window.
int LayoutMainWindow(EditorSession* session);
// The inputs the layout reads now (sizes, bars, the session).
MainLayoutInputs GatherLayoutInputs(EditorSession* session);
// 1 when a point of the editor canvas lies on the gap between the session's split panes.
int IsOverSplitGap(int x, int y, EditorSession* session);
// Repaints pane 0's or pane 1's horizontal scroll bar (gadget 23 or 24).
void DrawPaneScrollBar(EditorSession* session, int pane);
