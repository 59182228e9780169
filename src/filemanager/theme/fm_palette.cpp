// Theme palettes and display-scale helpers; see fm_palette.h.
#include "filemanager/theme/fm_palette.h"

#include <cmath>

#include "core/files/settings_document.h"
#include "filemanager/window/fm_settings.h"

namespace {

// Holds the colour table and copies one theme's column of it into the process's palette. A theme
// name, given directly or read from the settings file, is mapped to a column number, and each
// role's colour is packed into one integer. FM_ThemePalette does this on first use, so callers
// need no explicit load. The scale helpers share a separate process-wide factor, and the icon key
// shares the trimming and lower-casing used for theme names.
struct Rgb3 {
  int r, g, b;
};

// One row per role in FmPalette field order; one column per theme (FmTheme order).
const Rgb3 kThemes[][4] = {
    {{43, 43, 43}, {40, 42, 54}, {39, 40, 34}, {255, 255, 255}},       // PanelBack
    {{50, 56, 62}, {55, 58, 75}, {56, 58, 49}, {225, 230, 236}},       // HeaderBackActive
    {{40, 45, 50}, {47, 49, 65}, {48, 49, 42}, {242, 242, 242}},       // HeaderBack
    {{32, 36, 40}, {35, 36, 48}, {33, 34, 29}, {242, 242, 242}},       // InfoBarBack
    {{32, 36, 40}, {35, 36, 48}, {33, 34, 29}, {240, 240, 240}},       // StatusBarBack
    {{32, 36, 40}, {35, 36, 48}, {33, 34, 29}, {230, 230, 230}},       // KeyBarBack
    {{48, 54, 60}, {52, 55, 72}, {50, 52, 44}, {245, 245, 245}},       // KeyFace
    {{43, 43, 43}, {40, 42, 54}, {39, 40, 34}, {255, 255, 255}},       // DialogBack
    {{37, 41, 46}, {37, 41, 46}, {37, 41, 46}, {245, 245, 245}},       // ScrollTrack
    {{48, 48, 48}, {45, 47, 60}, {44, 45, 38}, {250, 250, 250}},       // RowAltBack
    {{25, 45, 70}, {45, 35, 65}, {50, 45, 25}, {220, 240, 255}},       // FtpPathBack
    {{130, 200, 255}, {189, 147, 249}, {230, 219, 116}, {9, 105, 218}},  // FtpPathText
    {{169, 183, 198}, {248, 248, 242}, {248, 248, 242}, {36, 41, 47}},   // FileText
    {{100, 180, 255}, {139, 233, 253}, {102, 217, 239}, {15, 60, 160}},  // DirText
    {{255, 215, 100}, {241, 250, 140}, {230, 219, 116}, {180, 20, 20}},  // MarkedText
    {{176, 184, 192}, {145, 153, 191}, {160, 158, 139}, {70, 70, 70}},   // HeaderText
    {{176, 184, 192}, {145, 153, 191}, {160, 158, 139}, {60, 60, 60}},   // InfoText
    {{90, 145, 210}, {189, 147, 249}, {166, 226, 46}, {0, 70, 150}},     // InfoAccentText
    {{200, 205, 215}, {248, 248, 242}, {248, 248, 242}, {40, 40, 40}},   // StatusText
    {{90, 145, 210}, {189, 147, 249}, {166, 226, 46}, {0, 70, 150}},     // KeyNumberText
    {{230, 236, 242}, {248, 248, 242}, {248, 248, 242}, {30, 30, 30}},   // KeyLabelText
    {{110, 118, 126}, {120, 126, 158}, {128, 124, 104}, {160, 160, 160}},  // KeyDisabledText
    {{169, 183, 198}, {248, 248, 242}, {248, 248, 242}, {36, 41, 47}},   // DialogText
    {{236, 195, 195}, {255, 210, 210}, {255, 215, 215}, {180, 40, 40}},  // ErrorText
    {{52, 59, 66}, {68, 71, 90}, {68, 70, 59}, {205, 232, 255}},       // CursorBackActive
    {{90, 145, 210}, {189, 147, 249}, {166, 226, 46}, {100, 160, 230}},  // CursorFrameActive
    {{45, 48, 52}, {50, 52, 68}, {52, 54, 45}, {235, 238, 242}},       // CursorBack
    {{70, 75, 82}, {80, 84, 111}, {80, 82, 69}, {190, 195, 205}},      // CursorFrame
    {{70, 95, 135}, {68, 71, 90}, {73, 72, 62}, {255, 245, 220}},      // MarkedBack
    {{90, 145, 210}, {189, 147, 249}, {166, 226, 46}, {90, 150, 220}},   // ActiveFrame
    {{58, 65, 72}, {80, 84, 111}, {80, 82, 69}, {210, 210, 210}},      // GridLine
    {{52, 52, 52}, {55, 57, 72}, {55, 56, 48}, {240, 240, 240}},       // ColumnLine
    {{58, 65, 72}, {80, 84, 111}, {80, 82, 69}, {210, 210, 210}},      // DividerBack
    {{125, 133, 142}, {125, 133, 142}, {125, 133, 142}, {195, 195, 195}},  // ThumbBack
    {{150, 160, 170}, {150, 160, 170}, {150, 160, 170}, {140, 140, 140}},  // ThumbDragBack
    {{70, 78, 86}, {98, 114, 164}, {117, 113, 94}, {210, 210, 210}},   // KeyHighlight
    {{24, 27, 31}, {30, 32, 40}, {25, 26, 22}, {180, 180, 180}},       // KeyShadow
};
constexpr size_t kRoles = sizeof(kThemes) / sizeof(kThemes[0]);
// Checks only the number of rows. A new role must also go at the same position in the table and in
// FmPalette, or colours would shift to other roles unnoticed.
static_assert(kRoles * sizeof(int64_t) == sizeof(FmPalette), "one table row per palette role");

FmPalette g_palette;
double g_scale = 1.0;

std::string TrimmedLower(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
  std::string out(s);
  // Folds ASCII letters only, independent of the locale; other bytes pass unchanged.
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
  return out;
}

}  // namespace

FmTheme FmThemeFromName(std::string_view name) {
  const std::string n = TrimmedLower(name);
  if (n == "dracula") return FmTheme_Dracula;
  if (n == "monokai") return FmTheme_Monokai;
  if (n == "github light" || n == "github" || n == "light") return FmTheme_GitHubLight;
  return FmTheme_DefaultDark;
}

void FM_FillThemePalette(std::string_view name, FmPalette& palette) {
  // The enum value is the table's column index, so FmTheme and the columns must be reordered
  // together.
  const int theme = FmThemeFromName(name);
  // Fields are filled by position from the first one, which relies on FmPalette holding nothing
  // but consecutive int64_t members with PanelBack first.
  int64_t* field = &palette.PanelBack;
  for (size_t role = 0; role < kRoles; ++role) {
    const Rgb3& c = kThemes[role][theme];
    // For example, {100, 180, 255} gives 100 + 46080 + 16711680 = 16757860.
    field[role] = int64_t(c.r) + int64_t(c.g) * 256 + int64_t(c.b) * 65536;
  }
}

std::string FmThemeNameFromSettings(const std::string& path) {
  const SettingsDocument d = ReadSettingsDocument(path);
  // Each early return gives an empty name, which FmThemeFromName turns into Default Dark, so an
  // unreadable or odd settings file still yields a full palette.
  if (!d.loaded) return {};
  const auto theme = d.root.find("Theme");
  if (theme == d.root.end() || !theme->is_object()) return {};
  const auto name = theme->find("Name");
  if (name == theme->end() || !name->is_string()) return {};
  return name->get<std::string>();
}

void FM_LoadTheme(std::string_view name) {
  if (name.empty()) {
    FM_FillThemePalette(FmThemeNameFromSettings(FileManagerSettingsPath()), g_palette);
  } else {
    FM_FillThemePalette(name, g_palette);
  }
}

const FmPalette& FM_ThemePalette() {
  // Two zeros mean not loaded yet. PanelBack is nonzero in every theme column, so a filled palette
  // never triggers another read of the settings file.
  if (g_palette.PanelBack == 0 && g_palette.FileText == 0) FM_LoadTheme("");
  return g_palette;
}

void FM_ResetPalette() { g_palette = FmPalette(); }

// Zero, negative and NaN all fail the comparison and become 1.0, so FM_UnscaleX never divides by
// zero.
void FM_SetDisplayScale(double scale) { g_scale = scale > 0.0 ? scale : 1.0; }
double FM_DisplayScale() { return g_scale; }
// Halves round away from zero: at scale 1.5, 3 becomes 4.5 and then 5, and -3 becomes -5.
int64_t FM_ScaleX(int64_t v) { return int64_t(std::llround(double(v) * g_scale)); }
int64_t FM_ScaleY(int64_t v) { return int64_t(std::llround(double(v) * g_scale)); }
// Halves round upward here, unlike in FM_ScaleX: at scale 2, 1 gives 1 but -1 gives 0.
int64_t FM_UnscaleX(int64_t v) { return int64_t(std::floor(double(v) / g_scale + 0.5)); }

std::string FM_IconKey(std::string_view ext) {
  std::string key = TrimmedLower(ext);
  // Must come before front(), which needs a non-empty string. An extension of blanks alone also
  // ends here, while " JPG " goes on to become ".jpg".
  if (key.empty()) return ".txt";
  if (key.front() != '.') key.insert(key.begin(), '.');
  return key;
}
