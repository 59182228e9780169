// The toolbar's icon sets: one image per icon for each button state (normal, hot, pressed or
// checked, disabled), painted in the theme's state colours and handed to the runtime's toolbar
// with their face colours, which draws every button from them. Also the toggle buttons' check
// marks and enabled states, kept in step with the active tab after every event.
//
// The sets are painted only when the theme is applied (RefreshToolbarTheme); a button paint is
// one fill and one copy. The normal set is the icons module's table. GUI thread only.
#pragma once

#include <cstdint>

struct EditorSession;

// Raised by one at every rebuild of the sets (the self-checks read it).
inline int64_t G_ToolbarThemeCounter = 0;

// The image of an icon in a state's set (0 normal, 1 hot, 2 pressed, 3 disabled); -1 while empty.
int ToolbarStateIconImage(int state, int index);
// Paints one icon of state 1, 2 or 3 into its set with the foreground (-1: the state's own). The
// new image is made before the old one goes; an index outside 0..34 or a failed image changes
// nothing. 1 when an image was stored.
int BuildToolbarStateIcon(int state, int index, int64_t foreground);
int BuildHotToolbarIcon(int index, int64_t foreground);
int BuildPressedToolbarIcon(int index, int64_t foreground);
int BuildDisabledToolbarIcon(int index, int64_t foreground);
// Every icon of the hot, pressed or disabled set, in the state's own foreground.
void BuildToolbarIconsState1();
void BuildToolbarIconsState2();
void BuildToolbarIconsState3();
// Frees the hot, pressed and disabled sets (the normal set: FreeToolbarIcons).
void FreeToolbarStateIcons();

// Rebuilds the four sets, installs them with their faces on every button of the window's toolbar
// (0: the main window), colours the strip and raises the counter. Nothing without a toolbar.
void RefreshToolbarTheme(int window = 0);
// The check marks and enabled states of the toggle buttons for the active session (or none).
void UpdateToolbarToggleStates(EditorSession* session);
