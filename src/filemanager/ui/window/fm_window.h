// The file manager mode and its window (window 70): entering and leaving the mode, building the
// window with its gadgets and panel views, the layout for a client size, the status line, the
// information lines, the active panel and the orderly close. GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Calls up the layers, filled at start-up registration (src/app).
struct FmWindowSlots {
  // Opens the help page at a topic over a window.
  std::function<void(const std::u16string& topic, int window)> openHelp;
};
inline FmWindowSlots G_FmWindowSlots;

inline constexpr char kFmWindowFailed[] = "The file manager window could not be opened.";

inline int64_t FmModeActive = 0;
inline int64_t FmWindowOpen = 0;
inline int64_t ActivePanel = 0;
// Operations a crash cut short that the start's recovery found (the notice shows when above 0),
// and the partial targets it removed (the count the notice names).
inline int64_t FmRecoveredJournalCount = 0;
inline int64_t FmRecoveredCleanedCount = 0;

int EnterFileManagerMode();
// The window until it closes; 0, or 1 when the window could not be opened.
int ShowFileManager(const std::string& startPath);
void LeaveFileManagerMode();
int OpenFileManager(const std::string& startPath);
int BuildFileManagerWindow(const std::u16string& title, int width, int height);
void LayoutFileManager(int width, int height);
void SetFmStatus(const std::u16string& text);
void DrawPanelInfoLine(int64_t p);
void SetActivePanel(int64_t p);
void CloseFileManager();
bool IsFileManagerOpen();
void DrawFunctionKeyBar();
// The "file_manager" member from and to the panels.
void LoadFileManagerState();
// The save goes to the settings file's background writer; a notice it has for the user arrives
// as Event_FmSettingsNotice, which the loop hands to ShowFmSettingsNotice.
void SaveFileManagerState();
inline constexpr int Event_FmSettingsNotice = 0x10024;
void ShowFmSettingsNotice();
// The window's UI font (the dialogs' controls use it too); -1 while the window is closed.
int FmUiFont();
// The last status text (tests read what the window showed).
const std::u16string& FmStatusText();
// The whole mode as start-up runs it: the exit code.
int RunFileManagerMode(const std::string& startPath);
