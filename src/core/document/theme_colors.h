// Themes and the colour helpers every painter shares.
//
// A theme is the `Theme` group of the settings record: a name and 76 colours. Four are built in
// ("Default Dark", "Dracula", "Monokai", "GitHub Light"); applying one writes its palette into a
// record and derives the chrome colours (toolbar icons, custom scroll bars, scroll overview)
// from it. Colours pack red + 256 * green + 65536 * blue. GUI thread only (pure functions).
#pragma once

#include <cstdint>
#include <string_view>

struct ConfigState;
struct ThemeConfig;

// 1 when the name (blanks trimmed, case ignored; empty = "default dark") is a built-in theme,
// else 0, also for no record. Unknown names leave the Default Dark palette in the record.
int ApplyThemeByName(ConfigState* config, std::u16string_view name);
// Recomputes the toolbar-icon, custom-scroll-bar and scroll-overview colours of the record.
void DeriveThemeChromeColors(ConfigState* config);
// The chrome colours derived from a theme on a dark or a light background: the icon base
// (TabBarScrollButtonBgColor, else a neutral grey), the icon foreground and its hot form.
int64_t ToolbarIconBaseColor(const ThemeConfig& theme, bool dark);
int64_t DerivedIconForeground(const ThemeConfig& theme, bool dark);
int64_t DerivedIconHotForeground(bool dark);
// The six custom-scroll-bar colours of a light or a dark background.
void WriteScrollBarColors(ThemeConfig& theme, bool lightBackground);

// (299 * red + 587 * green + 114 * blue) / 1000, 0..255.
int64_t ColorLuminance(int64_t color);
// White on a background darker than luminance 128, else 31,35,40.
int64_t TextColorForBackground(int64_t background);
// One of three reds readable on the background (-1: judged by the base colour instead).
int64_t AccentRedForBackground(int64_t baseColor, int64_t background);

// The built-in theme names, in the order the Preferences list offers them.
inline constexpr std::u16string_view kBuiltInThemeNames[] = {u"Default Dark", u"Dracula", u"Monokai",
                                                             u"GitHub Light"};
