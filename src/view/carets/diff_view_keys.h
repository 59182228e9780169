// The keyboard while the side-by-side diff view is shown: arrows, Home, End and the page keys
// move the caret over the aligned rows, Tab switches the side that holds it, and the editing
// shortcuts (Ctrl with A, C, X, V, Z or Y) are refused with a status message. The canvas's key
// handler offers every key here first. GUI thread only.
#pragma once

#include <cstdint>

inline constexpr int kDiffKeyCtrl = 4;  // modifier bit of Ctrl

// 1 when the key was taken; 0 when the diff view is not shown, there is no session, or the key
// is not one of the above. Key codes are virtual-key numbers.
int HandleDiffViewKey(int64_t keyCode, int modifiers);
