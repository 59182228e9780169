// The command palette: a panel over the main window (controls 26 container, 27 input, 28 list)
// where a few typed letters pick any command or user script from a ranked list.
//
// The candidates are rebuilt each time the palette opens (BuildScriptCommandList); each
// keystroke scores them all against the typed text (FuzzyMatchScore), keeps the runnable ones
// that match, best first, and shows at most 100. The list state (selection, first row, hover)
// is palette_list.h's. Every operation is a no-op while its controls do not exist. GUI thread
// only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/fuzzy_match.h"

namespace Ui {
struct UiEvent;
}

struct PaletteEntry {
  int64_t id = 0;
  std::u16string label;     // "File: Save"
  std::u16string shortcut;  // "Ctrl+S"; "" when none
  std::u16string search;    // label + " " + shortcut, lower case
};
inline std::vector<PaletteEntry> G_PaletteEntries;
// The shown items, best first (ids: G_PaletteItemIds).
inline std::vector<std::u16string> G_PaletteItemLabels;
inline std::vector<std::u16string> G_PaletteItemShortcuts;
inline int G_PaletteVisible = 0;
inline constexpr int kPaletteMaxItems = 100;


// 1 for a registered command of 1..600 other than Exit (22) and the palette itself (30).
int IsPaletteCommand(int64_t id);
// Rebuilds G_PaletteEntries: every palette command as "<category>: <label>" with its shortcut,
// then the first 51 user scripts as "Script: <file name>" (ids 144..194).
void BuildScriptCommandList();

// Ranks the candidates against the text and repaints the list.
void PopulateCommandPalette(const std::u16string& text);
void ShowCommandPalette();
// Hides the palette; with refocus the focus goes to the find field when the find bar is open,
// else to the editor canvas.
void HideCommandPalette(int refocus);

struct PaletteGeometry {
  int x = 0, y = 0, width = 0, height = 0;
};
// The panel's place in a client area of width by height whose content starts at top.
PaletteGeometry CommandPaletteGeometry(int width, int height, int top);
// 0 when laid out, 1 without the main window or the panel.
int LayoutCommandPalette();
void DrawCommandPaletteList();
void ApplyCommandPaletteColors();

// The input's Up and Down.
void CommandPaletteMoveSelection(int delta);
// A press in the list: 1 when an item was hit (it is selected and the input gets the focus).
int CommandPaletteClick(int x, int y);
void CommandPaletteHover(int x, int y);
// Scrolls by rows (negative: up) and clears the hover.
void ScrollCommandPalette(int rows);
// The rows a wheel delta scrolls: 3 per notch, down for negative deltas; a delta that is a
// multiple of 120 counts in raw units, any other in notches.
int PaletteWheelRows(int delta);

// The palette's part of the main window's control events: the input's changes and Up, Down,
// Enter and Esc, the list's presses, double clicks, moves and wheel. True for an event of 27 or
// 28 (handled here), false for every other.
bool HandleCommandPaletteEvent(const Ui::UiEvent& event, int* quitFlag);
