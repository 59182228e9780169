// What the search tools ask of the window, the shell and the diff tools above them, through
// slots that start-up fills (the panel's controls live in search/ui, the panel's visibility and
// the message boxes in the shell). An empty slot answers the neutral value: no controls, no
// panel, no selection, and messages go to the status line. GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct EditorSession;

// The results panel's controls (the set chooser 94, the filter field 95, the header 96 and the
// virtual list 16).
struct SearchPanelUiSlots {
  std::function<std::u16string()> filterText;
  // Sets the list's row count and repaints it at once.
  std::function<void(int64_t rows)> setListRowCount;
  std::function<int64_t()> selectedRow;  // -1 none
  std::function<void(int64_t row)> selectRow;
  std::function<void(const std::u16string& text)> setHeaderText;
  std::function<std::u16string()> chooserText;
  std::function<void(const std::vector<std::u16string>& titles, int selected)> fillChooser;
};
inline SearchPanelUiSlots G_SearchPanelUi;

struct SearchShellSlots {
  std::function<void(EditorSession*, int visible)> setResultsPanelVisible;
  std::function<int()> resultsPanelVisible;
  // A message box with an information icon.
  std::function<void(const std::u16string& title, const std::u16string& text)> informationBox;
  // The CSV tools: a sort order and a column filter the line filter drops.
  std::function<void(EditorSession*)> resetCsvSortState;
  std::function<void(EditorSession*)> resetCsvColumnFilter;
};
inline SearchShellSlots G_SearchShellSlots;

// The prompts of Find in Files and Replace in Files: the folder requester, a one-line input
// (cancelled: false), a Yes/No question (warning: the warning icon, else information) and an
// error box. Empty slots answer "cancelled", "No" and show nothing.
struct SearchPromptSlots {
  std::function<std::u16string(const std::u16string& title, const std::u16string& initial)> pickFolder;
  std::function<bool(const std::u16string& title, const std::u16string& prompt, const std::u16string& initial,
                     std::u16string* answer)>
      inputText;
  std::function<bool(const std::u16string& title, const std::u16string& text, bool warning)> askYesNo;
  std::function<void(const std::u16string& title, const std::u16string& text)> errorBox;
};
inline SearchPromptSlots G_SearchPrompts;

// A status-bar message of the search tools (2500 ms where the shell keeps it).
void SearchStatus(const std::u16string& text);
