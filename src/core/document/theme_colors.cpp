// The built-in palettes and the colour helpers; see theme_colors.h.
#include "core/document/theme_colors.h"

#include <string>

#include "core/document/settings_record.h"
#include "core/text/ascii_text.h"

namespace {

// Holds the palettes as one table of theme members against colours, applies a theme chosen by
// name, and computes the colours that follow from a palette. ApplyThemeByName lays down Default
// Dark first, writes the chosen column over it and then derives the icon, scroll bar and overview
// colours from the result. Derivation reads the background, tab bar, diff, search and caret
// colours, so it has to run after a palette is written. The small helpers work on luminance and
// are shared with the normalisation of the settings record, which fills gaps where the derivation
// here overwrites.
constexpr int64_t kUnset = -1;  // a palette that keeps the colour Default Dark set

// The 45 members the palettes write. Default Dark writes each member's default (the defaults
// table of settings_record.h); the other three columns are Dracula, Monokai and GitHub Light.
struct PaletteRow {
  // A pointer to member lets one loop write any field of any theme, so a palette colour is changed
  // in the table alone.
  int64_t ThemeConfig::*member;
  int64_t dracula, monokai, githubLight;
};

constexpr int64_t C(int r, int g, int b) { return ConfigRgb(r, g, b); }

// Members without a row are either derived later or left alone: applying a theme does not touch
// the CsvDiff and LogDedup colours of the record.
const PaletteRow kPalettes[] = {
    {&ThemeConfig::BgColor, C(40, 42, 54), C(39, 40, 34), C(255, 255, 255)},
    {&ThemeConfig::TextColor, C(248, 248, 242), C(248, 248, 242), C(36, 41, 47)},
    {&ThemeConfig::LineNumberColor, C(98, 114, 164), C(117, 113, 94), C(111, 120, 128)},
    {&ThemeConfig::FillerColor, C(98, 114, 164), C(117, 113, 94), C(149, 157, 165)},
    {&ThemeConfig::CaretColor, kUnset, kUnset, C(31, 35, 40)},
    {&ThemeConfig::SelectionColor, C(68, 71, 90), C(73, 72, 62), C(201, 221, 255)},
    {&ThemeConfig::SearchHighlightColor, C(80, 68, 120), C(94, 81, 58), C(255, 235, 163)},
    {&ThemeConfig::LogErrorBgColor, C(90, 35, 35), C(94, 38, 40), C(255, 235, 233)},
    {&ThemeConfig::LogErrorTextColor, C(255, 210, 210), C(255, 215, 215), C(130, 32, 44)},
    {&ThemeConfig::LogWarnBgColor, C(96, 88, 40), C(97, 86, 34), C(255, 247, 214)},
    {&ThemeConfig::LogWarnTextColor, C(248, 236, 180), C(249, 236, 182), C(93, 76, 13)},
    {&ThemeConfig::DiffPaneGapColor, C(32, 34, 44), C(32, 33, 28), C(240, 243, 246)},
    {&ThemeConfig::DiffPaneBorderColor, C(189, 147, 249), C(166, 226, 46), C(208, 215, 222)},
    {&ThemeConfig::DiffLeftHunkBgColor, C(78, 64, 58), C(84, 64, 50), C(255, 236, 235)},
    {&ThemeConfig::DiffLeftActiveBgColor, C(98, 80, 72), C(107, 80, 60), C(255, 220, 218)},
    {&ThemeConfig::DiffRightHunkBgColor, C(54, 71, 92), C(48, 72, 60), C(234, 250, 240)},
    {&ThemeConfig::DiffRightActiveBgColor, C(72, 90, 116), C(67, 95, 79), C(206, 239, 220)},
    {&ThemeConfig::DiffRemovedBgColor, C(108, 62, 74), C(108, 55, 60), C(255, 206, 202)},
    {&ThemeConfig::DiffAddedBgColor, C(62, 108, 84), C(57, 101, 72), C(173, 228, 186)},
    {&ThemeConfig::TabBarBgColor, C(35, 36, 48), C(33, 34, 29), C(246, 248, 250)},
    {&ThemeConfig::TabBarActiveTextColor, C(248, 248, 242), C(248, 248, 242), C(36, 41, 47)},
    {&ThemeConfig::TabBarInactiveTextColor, C(145, 153, 191), C(160, 158, 139), C(87, 96, 106)},
    {&ThemeConfig::TabBarActiveBgColor, C(68, 71, 90), C(68, 70, 59), C(255, 255, 255)},
    {&ThemeConfig::TabBarInactiveBgColor, C(47, 49, 65), C(48, 49, 42), C(246, 248, 250)},
    {&ThemeConfig::TabBarActiveAccentColor, C(189, 147, 249), C(166, 226, 46), C(9, 105, 218)},
    {&ThemeConfig::TabBarDividerColor, C(80, 84, 111), C(80, 82, 69), C(208, 215, 222)},
    {&ThemeConfig::TabBarScrollAreaColor, C(40, 42, 54), C(39, 40, 34), C(246, 248, 250)},
    {&ThemeConfig::TabBarScrollButtonBgColor, C(52, 55, 72), C(50, 52, 44), C(234, 238, 242)},
    {&ThemeConfig::TabBarScrollButtonEnabledColor, C(248, 248, 242), C(248, 248, 242), C(36, 41, 47)},
    {&ThemeConfig::TabBarScrollButtonDisabledColor, C(120, 126, 158), C(128, 124, 104), C(140, 149, 159)},
    {&ThemeConfig::TabBarBottomBorderColor, C(80, 84, 111), C(80, 82, 69), C(208, 215, 222)},
    {&ThemeConfig::CommandPaletteBgColor, C(40, 42, 54), C(39, 40, 34), C(255, 255, 255)},
    {&ThemeConfig::CommandPaletteInputBgColor, C(50, 52, 68), C(46, 47, 40), C(246, 248, 250)},
    {&ThemeConfig::CommandPaletteInputTextColor, C(248, 248, 242), C(248, 248, 242), C(36, 41, 47)},
    {&ThemeConfig::CommandPaletteListBgColor, C(50, 52, 68), C(46, 47, 40), C(246, 248, 250)},
    {&ThemeConfig::CommandPaletteListTextColor, C(248, 248, 242), C(248, 248, 242), C(36, 41, 47)},
    {&ThemeConfig::CsvHeaderBgColor, C(68, 71, 90), C(68, 70, 59), C(234, 238, 242)},
    {&ThemeConfig::CsvRowBgColor, C(40, 42, 54), C(39, 40, 34), C(255, 255, 255)},
    {&ThemeConfig::CsvGridColor, C(80, 84, 111), C(80, 82, 69), C(208, 215, 222)},
    {&ThemeConfig::CsvTextColor, C(248, 248, 242), C(248, 248, 242), C(36, 41, 47)},
    {&ThemeConfig::CsvSelectedRowBgColor, C(57, 60, 78), C(58, 60, 51), C(240, 247, 255)},
    {&ThemeConfig::CsvCellHighlightColor, C(98, 114, 164), C(102, 111, 53), C(201, 221, 255)},
    {&ThemeConfig::CsvHoverCellColor, C(84, 97, 136), C(86, 93, 46), C(230, 240, 255)},
    {&ThemeConfig::CsvResizeBoundaryActiveColor, C(189, 147, 249), C(166, 226, 46), C(9, 105, 218)},
    {&ThemeConfig::CsvResizeBoundaryHoverColor, C(140, 130, 200), C(132, 184, 36), C(84, 174, 255)},
};

// Selects the column in WritePalette, which treats anything other than the first two values as
// GitHub Light.
enum PaletteColumn { kDracula, kMonokai, kGithubLight };

// The defaults go into a scratch theme first and only the members in the table are copied over.
// Writing them straight into the record would also reset the colours that themes leave alone.
void WriteDefaultDark(ThemeConfig& theme) {
  ThemeConfig defaults;
  SetDefaultThemeColors(defaults);
  for (const PaletteRow& row : kPalettes) theme.*row.member = defaults.*row.member;
  theme.Name = u"Default Dark";
}

// Expects Default Dark in the theme already, since a kUnset entry writes nothing and lets the
// earlier colour show through. Dracula and Monokai keep the white caret in this way.
void WritePalette(ThemeConfig& theme, PaletteColumn column, const char16_t* name) {
  for (const PaletteRow& row : kPalettes) {
    const int64_t value = column == kDracula ? row.dracula : column == kMonokai ? row.monokai : row.githubLight;
    // The marker is -1 because packed colours run from 0 to 16777215, and 0 is a real black.
    if (value != kUnset) theme.*row.member = value;
  }
  theme.Name = name;
}

}  // namespace

// Matches a few short forms beside the full names: "  GitHub " is trimmed and lowered to "github"
// and gives GitHub Light. The name stored in the theme is the full one, whichever form was asked
// for.
int ApplyThemeByName(ConfigState* config, std::u16string_view name) {
  if (!config) return 0;
  std::u16string key = AsciiLowerCopy(TrimBlanks(name));
  if (key.empty()) key = u"default dark";
  // Written before the name is checked, so an unknown name still ends with a complete theme and
  // not a mix of the old one and the new.
  WriteDefaultDark(config->Theme);
  // Needed here for the two exits that follow without another derivation: the Default Dark names
  // and an unknown name.
  DeriveThemeChromeColors(config);
  if (key == u"default dark" || key == u"default" || key == u"dark") return 1;
  if (key == u"dracula") {
    WritePalette(config->Theme, kDracula, u"Dracula");
  } else if (key == u"monokai") {
    WritePalette(config->Theme, kMonokai, u"Monokai");
  } else if (key == u"github light" || key == u"github" || key == u"light") {
    WritePalette(config->Theme, kGithubLight, u"GitHub Light");
  } else {
    return 0;
  }
  // The palette has replaced the source colours, so what was derived from Default Dark is stale
  // and is computed again.
  DeriveThemeChromeColors(config);
  return 1;
}

// Overwrites its targets whatever they hold, unlike NormalizeThemeChromeColors, which keeps
// colours that are set and readable. Colours customised in these fields are lost by a call.
void DeriveThemeChromeColors(ConfigState* config) {
  if (!config) return;
  ThemeConfig& t = config->Theme;
  // The limit of 140 is the one normalisation uses, and the two must agree or a theme could be
  // derived as dark and repaired as light. Dracula's background 40, 42, 54 has luminance 42 and is
  // dark; white has 255 and is light.
  const bool dark = ColorLuminance(t.BgColor) < 140;
  const int64_t iconBase = ToolbarIconBaseColor(t, dark);
  t.ToolbarIconBorderColor = t.TabBarDividerColor;
  t.ToolbarIconFgColor = DerivedIconForeground(t, dark);
  t.ToolbarIconHotFgColor = DerivedIconHotForeground(dark);
  for (int64_t ThemeConfig::*icon :
       {&ThemeConfig::ToolbarIconNewBgColor, &ThemeConfig::ToolbarIconOpenBgColor, &ThemeConfig::ToolbarIconSaveBgColor,
        &ThemeConfig::ToolbarIconUndoBgColor, &ThemeConfig::ToolbarIconRedoBgColor, &ThemeConfig::ToolbarIconCutBgColor,
        &ThemeConfig::ToolbarIconCopyBgColor, &ThemeConfig::ToolbarIconPasteBgColor,
        &ThemeConfig::ToolbarIconFindBgColor, &ThemeConfig::ToolbarIconReplaceBgColor})
    t.*icon = iconBase;
  // The flag has the opposite sense to dark, hence the negation.
  WriteScrollBarColors(t, !dark);
  t.ScrollOverviewBgColor = t.TabBarBgColor;
  t.ScrollOverviewProgressColor = t.DiffAddedBgColor;
  t.ScrollOverviewDiffProgressColor = t.TabBarActiveAccentColor;
  t.ScrollOverviewSearchMarkerColor = t.SearchHighlightColor;
  t.ScrollOverviewDiffMarkerColor = t.TabBarActiveAccentColor;
  t.ScrollOverviewActiveDiffMarkerColor = t.DiffPaneBorderColor;
  // Follows the caret, so the viewport border is white in the dark palettes and 31, 35, 40 in
  // GitHub Light.
  t.ScrollOverviewViewportBorderColor = t.CaretColor;
}

// A button colour of 0 counts as unset and gives way to a grey suited to the background.
int64_t ToolbarIconBaseColor(const ThemeConfig& t, bool dark) {
  if (t.TabBarScrollButtonBgColor != 0) return t.TabBarScrollButtonBgColor;
  return dark ? C(48, 54, 60) : C(234, 238, 242);
}

// On a light background the theme's own button colour is ignored and a fixed dark tone is used;
// only a dark background consults the theme.
int64_t DerivedIconForeground(const ThemeConfig& t, bool dark) {
  if (!dark) return C(31, 35, 40);
  return t.TabBarScrollButtonEnabledColor != 0 ? t.TabBarScrollButtonEnabledColor : C(230, 236, 242);
}

// The light result is black, which packs to 0, the value normalisation reads as unset. It then
// derives the same black again, so repeated runs do not change it.
int64_t DerivedIconHotForeground(bool dark) { return dark ? C(255, 255, 255) : C(0, 0, 0); }

// Writes fixed colours that depend on the flag alone, not on other colours of the theme.
void WriteScrollBarColors(ThemeConfig& t, bool lightBackground) {
  if (lightBackground) {
    t.HScrollFaceColor = C(242, 242, 242);
    t.HScrollTrackColor = C(226, 226, 226);
    t.HScrollLightColor = C(255, 255, 255);
    t.HScrollShadowColor = C(188, 188, 188);
    t.HScrollThumbColor = C(96, 96, 96);
    t.HScrollThumbActiveColor = C(122, 122, 122);
  } else {
    t.HScrollFaceColor = C(49, 54, 60);
    t.HScrollTrackColor = C(37, 41, 46);
    t.HScrollLightColor = C(86, 95, 104);
    t.HScrollShadowColor = C(24, 27, 31);
    t.HScrollThumbColor = C(125, 133, 142);
    t.HScrollThumbActiveColor = C(150, 160, 170);
  }
}

int64_t ColorLuminance(int64_t color) {
  // The masks drop everything above the low 24 bits, so -1 reads as white.
  const int64_t r = color & 255, g = (color >> 8) & 255, b = (color >> 16) & 255;
  // The weights add up to 1000, which keeps the result within 0 to 255, and the division rounds
  // down: 90, 145, 210 gives 135965 / 1000 = 135.
  return (299 * r + 587 * g + 114 * b) / 1000;
}

int64_t TextColorForBackground(int64_t background) {
  return ColorLuminance(background) < 128 ? C(255, 255, 255) : C(31, 35, 40);
}

// A known background decides alone, and the base colour is then not read.
int64_t AccentRedForBackground(int64_t baseColor, int64_t background) {
  // The marker has to be caught before the luminance is taken, because ColorLuminance(-1) is 255
  // and would pass for a white background.
  if (background != -1) {
    const int64_t l = ColorLuminance(background);
    // Tested from light to dark: 128 and above takes the strong red, 95 to 127 a very dark one
    // that still stands out on a middle tone, and below 95 a pale one.
    if (l >= 128) return C(207, 34, 46);
    if (l >= 95) return C(105, 0, 15);
    return C(255, 115, 105);
  }
  // The base colour works the other way round from a background: a dark one gives the strong red,
  // a light one the pale red. Default Dark's text colour, luminance 180, gives 255, 115, 105;
  // GitHub Light's, luminance 40, gives 207, 34, 46.
  return ColorLuminance(baseColor) <= 128 ? C(207, 34, 46) : C(255, 115, 105);
}
