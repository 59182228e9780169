// The file manager's colours by role, chosen by the name of the program's colour theme, and the
// display-scale helpers every file manager drawing converts its unscaled sizes with.
//
// Colours are red + 256 x green + 65536 x blue (the runtime's form). The palette is one record
// per process, filled once when the mode is entered; a theme change made elsewhere is seen at
// the next start. GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct FmPalette {
  int64_t PanelBack = 0, HeaderBackActive = 0, HeaderBack = 0, InfoBarBack = 0, StatusBarBack = 0,
          KeyBarBack = 0, KeyFace = 0, DialogBack = 0, ScrollTrack = 0, RowAltBack = 0, FtpPathBack = 0,
          FtpPathText = 0, FileText = 0, DirText = 0, MarkedText = 0, HeaderText = 0, InfoText = 0,
          InfoAccentText = 0, StatusText = 0, KeyNumberText = 0, KeyLabelText = 0, KeyDisabledText = 0,
          DialogText = 0, ErrorText = 0, CursorBackActive = 0, CursorFrameActive = 0, CursorBack = 0,
          CursorFrame = 0, MarkedBack = 0, ActiveFrame = 0, GridLine = 0, ColumnLine = 0, DividerBack = 0,
          ThumbBack = 0, ThumbDragBack = 0, KeyHighlight = 0, KeyShadow = 0;
};

enum FmTheme : int { FmTheme_DefaultDark = 0, FmTheme_Dracula, FmTheme_Monokai, FmTheme_GitHubLight };

// The theme a name selects: trimmed and lower-cased, "dracula", "monokai", "github light" /
// "github" / "light"; anything else (the empty name too) is Default Dark.
FmTheme FmThemeFromName(std::string_view name);
// Writes every colour of the theme the name selects.
void FM_FillThemePalette(std::string_view name, FmPalette& palette);
// The string "Theme"/"Name" of the settings file at `path`; empty for any other shape.
std::string FmThemeNameFromSettings(const std::string& path);
// Fills the process's palette: an empty name reads it from FileManagerSettingsPath().
void FM_LoadTheme(std::string_view name);
// The process's palette, loaded with FM_LoadTheme("") first when it is not loaded.
const FmPalette& FM_ThemePalette();
// Zero-fills the palette (tests; the next FM_ThemePalette loads it again).
void FM_ResetPalette();

// Display scale (device pixels per unscaled pixel). The window sets it from the runtime when it
// is built; 1 until then.
void FM_SetDisplayScale(double scale);
double FM_DisplayScale();
// round(v x scale), and the inverse floor(v / scale + 0.5).
int64_t FM_ScaleX(int64_t v);
int64_t FM_ScaleY(int64_t v);
int64_t FM_UnscaleX(int64_t v);

// The icon cache key of an extension: trimmed, lower-cased, with a leading dot; ".txt" when empty.
std::string FM_IconKey(std::string_view ext);
