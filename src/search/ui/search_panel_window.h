// The search results panel on the main window: the set chooser (94), the filter field (95), the
// header (96), the four buttons (97 to 100) and the results list (16), a virtual list that asks
// for the text of the cells it shows. Their events reach the panel (search/editor/results/search_panel.h)
// through the gadgets' event filters; Enter and Space in the list go through the list's filter.
// GUI thread only.
#pragma once

// Fills the panel's control slots, the search tools' message box and their prompts (start-up).
void RegisterSearchPanelWindow();
// Binds the controls once the main window exists: the list's cell provider and every filter.
void InstallSearchPanelControls();
