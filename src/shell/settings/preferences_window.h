// The Preferences dialog (window 2): a draft copy of the settings edited by the controls, every
// change previewed on the running editor at once, kept by Apply or OK (which also write the
// settings file) and dropped by Cancel or the close box.
//
//   closed --ShowPreferencesWindow--> open (draft = committed = AppConfig)
//   open --control change--> draft changed, previewed (AppConfig follows the draft)
//   open --Apply--> committed = draft, saved when changed (stays open)
//   open --OK--> Apply, then closed; --Cancel/close box--> AppConfig = committed, closed
//
// A search over the sections and fields narrows what is shown. The API key field never shows the
// key in clear; the page says where the key is kept. GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int kPreferencesWidth = 780, kPreferencesHeight = 560;

inline int G_PreferencesChanged = 0;     // a control changed the draft since the last commit
inline int G_CommittedConfigDirty = 0;   // G_ConfigDirty at opening or at the last commit
inline int G_PreferencesUpdating = 0;    // the program fills controls: their events are ignored
inline int G_PreferencesPage = 1;        // 1 General, 2 Editor, 3 Colors, 5 Log Colors, 6 AI Assistant
inline std::vector<int> G_PreferenceSectionIds;  // the section of each row of the section list
inline std::vector<int> G_CustomColors;          // the colour dialog's custom colours (the run's)

// Command 82: opens the dialog, or brings it to the front.
void ShowPreferencesWindow();
// Shows that page's panel and hides the others (every one for an unknown page).
void ShowPreferencePage(int page);
// Commits (1) or reverts (0) the draft, closes window 2 and gives the editor the focus.
void ClosePreferencesWindow(int commit);
int IsPreferencesWindowOpen();
// One event of a control of window 2 (the event type of the runtime, ui_events.h).
void PreferencesGadgetEvent(int gadget, int eventType);
void CommitPreferencesDraft();
void RevertPreferencesDraft();
void PopulatePreferencesFromDraft();
void FilterPreferenceSections(const std::u16string& search);
void FilterPreferenceFields(const std::u16string& search);
// An empty query matches; else every blank-separated term must occur in the keywords (no case).
int MatchesAllTerms(const std::u16string& query, const std::u16string& keywords);
// Selects the item equal to the text (no case), adding the text as a last item when missing.
void SelectComboText(int gadget, const std::u16string& text);
void PaintPreferenceColorSwatches();
// The colour dialog over the owner window; -1 when cancelled.
int64_t PickColor(int ownerWindow, int64_t color);
// Sets a check box of the dialog without treating it as a change.
void SetPreferenceCheckBox(int gadget, int checked);
