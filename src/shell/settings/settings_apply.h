// Applying the settings to the running editor: the live values the view reads on every paint
// (view/wiring/view_settings.h), the editor and tab-bar fonts, the preview of the Preferences draft, the
// copy back at exit, and the font-size and indent-guide commands.
//
// Fonts: the toolkit substitutes any face it lacks, so a face counts as loaded only when it is
// installed. When neither the face nor its fallback is, the system's fixed-pitch font is used
// (the UI font for the tab bar) and the status line says so once: the editor never runs without
// a font. GUI thread only.
#pragma once

#include <cstdint>
#include <functional>

struct EditorSession;

// The settings into the live values (bounded, and written back bounded); with updateSessions the
// open sessions' CSV grids follow. Start-up calls it once with 0.
int ApplyConfigToGlobals(int updateSessions);
// The Preferences draft becomes the live configuration and the running editor follows it; the
// settings-changed flag is left as it was (a preview never marks the settings changed).
int ApplyPreferencesToEditor(EditorSession* session);
// The live values back into AppConfig at exit; marks the settings changed when one differed.
int SyncSettingsFromUi();

// The editor font at a size bounded to the settings' minimum and maximum; 1 when G_EditorFont
// holds a font afterwards.
int LoadEditorFont(int64_t size);
// The tab-bar font, when none is loaded.
int LoadTabBarFont();
// Loads the editor font at the clamped size and lays the window out again; with announce the
// status line says "Font: <size>pt.". 1 on success or when nothing had to change.
int ApplyEditorFontSize(EditorSession* session, int64_t size, int announce);
// ApplyEditorFontSize on the active session (announced); nothing without one.
int ReapplyEditorFont(int64_t size);
// The "font_size" member of the live settings and the zoom's size.
int SetConfigFontSize(int64_t size);
// Command 46: flips the indent guides in the live value, the settings and the draft.
int ToggleIndentGuides(EditorSession* session);

// Forgets the fonts and the one-time font notice (tests).
void ResetEditorFonts();
