// The fixed numbers of the editor's windows and of the main window's controls, shared by the
// shell's modules (the layout, the event routing, the command states, the title and status).
#pragma once

inline constexpr int kMainWindow = 1;
inline constexpr int kPreferencesWindow = 2;

enum MainControl : int {
  Gadget_TabBar = 1,
  Gadget_FindField = 3,
  Gadget_SearchResultsList = 16,
  Gadget_EditorCanvas = 17,
  Gadget_VScrollPane0 = 20,
  Gadget_VScrollPane1 = 21,
  Gadget_HScrollPane0 = 23,
  Gadget_HScrollPane1 = 24,
  Gadget_StatusBar = 25,
  Gadget_PaletteContainer = 26,
  Gadget_PaletteInput = 27,
  Gadget_PaletteList = 28,
  Gadget_SqlBar = 88,
  Gadget_SqlField = 89,
  Gadget_ResultsPanel = 93,
  Gadget_FindClearButton = 118,
};
