// The command palette's list state and its rules, and the category a command is listed under.
//
// The palette lists the commands that pass its filter, one per 30-pixel row of the list control
// (28). These helpers keep the selection, the first row shown and the row under the mouse in
// range, scroll to the selection, hit-test a point and run the selected command. The palette's
// window, filter and drawing are the palette's own module. GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/text/command_ids.h"

inline constexpr int kPaletteListGadget = 28;
inline constexpr int kPaletteRowHeight = 30;

inline std::vector<int64_t> G_PaletteItemIds;  // ids passing the filter, in display order
inline int64_t G_PaletteItemCount = 0;
inline int64_t G_PaletteSelected = -1;         // -1 none
inline int64_t G_PaletteTop = 0;               // first item shown
inline int64_t G_PaletteHover = -1;            // -1 none

// "File", "Edit", "Search", ... for a command id; "Command" for the rest.
std::u16string CommandCategoryName(int64_t commandId);

// Rows the list control shows (its height / 30, at least 1; 1 without the control).
int64_t PaletteVisibleRows();
int64_t PaletteMaxTop();
int ClampPaletteState();
int ScrollCommandPaletteToSelection();
// The item at a point of the list control, -1 for none.
int64_t CommandPaletteHitTest(int x, int y);
// Hides the palette and runs the selected command; while a background operation runs only
// Cancel Operation and Exit act, both by cancelling it (answer 1). 0 when nothing ran.
int RunPaletteSelection(int* quitFlag);

// The text shortened to maxWidth pixels of the current drawing font, ending in "..." when it had
// to be cut; "" when not even "..." fits.
std::u16string FitTextWithEllipsis(const std::u16string& text, int maxWidth);
