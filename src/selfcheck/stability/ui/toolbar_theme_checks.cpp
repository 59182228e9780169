// The stability suite's toolbar group; see toolbar_theme_checks.h.
#include "selfcheck/stability/ui/toolbar_theme_checks.h"

#include <cstdint>
#include <cstdio>

#include "core/document/settings_record.h"
#include "core/text/number_text.h"
#include "icons/toolbar_icons.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/windows/ui_menus.h"
#include "platform/ui/windows/ui_windows.h"
#include "selfcheck/stability/stability_suite_run.h"
#include "shell/bars/main_toolbar.h"
#include "shell/bars/toolbar_icon_sets.h"

namespace {

// Builds the main toolbar in an invisible window for each listed theme, grabs that window into an
// image and compares one pixel with the theme's background; then repaints the icons in the first
// theme and judges each one by its pixels. Both halves work by overwriting the colours in
// AppConfig.Theme and rebuilding the shared icon set, so the entry point saves the two colours and
// the cached toolbar height first and puts them back last. Failures reach the run as sentences,
// and an icon judgement returns an empty string for a pass.
struct ThemeCase {
  const char* name;
  int background;
  int icon;
};

constexpr ThemeCase kThemes[] = {
    {"GitHub Light", Ui::Rgb(255, 255, 255), Ui::Rgb(31, 35, 40)},
    {"Monokai", Ui::Rgb(39, 40, 34), Ui::Rgb(248, 248, 242)},
    {"Dracula", Ui::Rgb(40, 42, 54), Ui::Rgb(248, 248, 242)},
    {"Default Dark", Ui::Rgb(43, 43, 43), Ui::Rgb(230, 236, 242)},
};

constexpr int kIconCount = 35;

std::string Hex(int value) { return FormatHexUpper(static_cast<uint32_t>(value)); }

// The rebuild takes no colours as arguments, so both must be in AppConfig before it is called.
void SetThemeColours(int background, int icon) {
  AppConfig.Theme.BgColor = background;
  AppConfig.Theme.ToolbarIconFgColor = icon;
  RebuildToolbarIcons();
}

// Buttons of the dark theme with near-white pixels: a diagnostic, never a failure.
void PrintWhiteButtons(int window, int image, int originX, int originY) {
  const int width = Ui::ImageWidth(image), height = Ui::ImageHeight(image);
  const int count = Ui::ToolbarButtonCount(window);
  for (int index = 0; index < count; ++index) {
    const int command = Ui::ToolbarButtonId(window, index);
    int x = 0, y = 0, w = 0, h = 0;
    if (command <= 0 || !Ui::ToolbarButtonRect(window, index, &x, &y, &w, &h)) continue;
    int counted = 0, white = 0;
    for (int py = originY + y; py < originY + y + h; ++py) {
      for (int px = originX + x; px < originX + x + w; ++px) {
        // Parts of a button beyond the grabbed image are left out, so `counted` can be smaller
        // than w * h.
        if (px < 0 || py < 0 || px >= width || py >= height) continue;
        const int pixel = Ui::GetImagePixel(image, px, py);
        ++counted;
        // All three channels must exceed 230. Monokai's own icon colour (248, 248, 242) does, so
        // ordinary icon strokes are counted too.
        if (Ui::RedOf(pixel) > 230 && Ui::GreenOf(pixel) > 230 && Ui::BlueOf(pixel) > 230) ++white;
      }
    }
    if (white > 0) {
      std::printf("MONOKAI_RENDER_BTN: idx=%d Cmd=%d WhitePixels=%d/%d\n", index, command, white, counted);
    }
  }
  std::fflush(stdout);
}

void CheckThemeBackground(StabilitySuiteRun& run, const ThemeCase& theme) {
  const int window = Ui::OpenWindow(Ui::Any, 0, 0, 300, 150, u"TB Test", Ui::Window_Invisible);
  if (window < 0) return;
  Ui::SetWindowColor(window, theme.background);
  SetThemeColours(theme.background, theme.icon);
  CreateMainToolbar(window);
  int originX = 0, originY = 0;
  if (Ui::ToolbarHeight(window) <= 0 || !Ui::ToolbarOrigin(window, &originX, &originY)) {
    run.Fail(std::string("CreateToolBar failed for theme ") + theme.name);
    Ui::CloseWindow(window);
    return;
  }
  RefreshToolbarTheme(window);  // the buttons carry the theme's icons, as in the main window
  const int image = Ui::CreateImage(Ui::Any, 1200, 150, 0);
  if (image >= 0 && Ui::GrabWindowImage(window, image) >= 0) {
    // Samples 4 pixels in from the toolbar's origin, and the mask drops the top byte so that only
    // the colour is compared.
    const int pixel = Ui::GetImagePixel(image, originX + 4, originY + 4) & 0xFFFFFF;
    if (pixel != theme.background) {
      run.Fail(std::string("Toolbar background render mismatch in theme ") + theme.name + " (got Hex=" + Hex(pixel) +
               ", expected Hex=" + Hex(theme.background) + ")");
    }
    if (std::string_view(theme.name) == "Monokai") PrintWhiteButtons(window, image, originX, originY);
  }
  if (image >= 0) Ui::FreeImage(image);
  Ui::FreeToolbar(window);
  Ui::CloseWindow(window);
}

}  // namespace

// Fails an icon when more than 35 % of its pixels differ from the face. The limit is rounded down:
// a 16-pixel icon allows 16 * 16 * 35 / 100 = 89 filled pixels, and 90 fail. The width serves as
// height too, so the icon must be square.
std::string ToolbarIconDensityFailure(int index, int image, int face) {
  if (!Ui::IsImage(image)) return "";
  const int s = Ui::ImageWidth(image);
  int filled = 0;
  for (int y = 0; y < s; ++y)
    for (int x = 0; x < s; ++x)
      if ((Ui::GetImagePixel(image, x, y) & 0xFFFFFF) != (face & 0xFFFFFF)) ++filled;
  if (filled <= s * s * 35 / 100) return "";
  return "Icon index " + std::to_string(index) + " fill density too high (" + std::to_string(filled) + "/" +
         std::to_string(s * s) + " pixels filled)";
}

std::string ToolbarAccentIconFailure(int index, int image, int face) {
  int sx = 0, sy = 0;
  if (!Ui::IsImage(image)) return "";
  const int s = Ui::ImageWidth(image);
  // The sample points are given on a 16-unit grid and scaled to the icon's size, rounding down:
  // for index 5 a 16-pixel icon is read at (7, 7) and a 24-pixel one at (10, 10).
  switch (index) {
    case 5: sx = s * 7 / 16, sy = s * 7 / 16; break;
    case 22: sx = s * 8 / 16, sy = s * 10 / 16; break;
    case 25: sx = s * 8 / 16, sy = s * 8 / 16; break;
    default: return "";
  }
  // The icons are opaque, painted on the button face: the corner must be the face itself.
  const int corner = Ui::GetImagePixel(image, 0, 0) & 0xFFFFFF;
  if (corner != (face & 0xFFFFFF)) {
    return "Accent icon index " + std::to_string(index) + " background is not the button face (got Hex=" +
           Hex(corner) + ", expected Hex=" + Hex(face & 0xFFFFFF) + ")";
  }
  const int pixel = Ui::GetImagePixel(image, sx, sy);
  const int r = Ui::RedOf(pixel), g = Ui::GreenOf(pixel), b = Ui::BlueOf(pixel);
  // Red must reach 180 and lead both other channels by at least 80: (200, 120, 100) passes, (200,
  // 121, 100) does not.
  if (r < 180 || r < g + 80 || r < b + 80) {
    return "Accent icon index " + std::to_string(index) + " symbol is not red (got Hex=" + Hex(pixel) + ")";
  }
  return "";
}

void RunToolbarThemeChecks(StabilitySuiteRun& run) {
  const int64_t savedBackground = AppConfig.Theme.BgColor, savedIcon = AppConfig.Theme.ToolbarIconFgColor;
  const int savedHeight = G_ToolbarHeightCache;
  for (const ThemeCase& theme : kThemes) CheckThemeBackground(run, theme);

  SetThemeColours(kThemes[0].background, kThemes[0].icon);
  // Read only after the light theme is set, because both judgements compare against the face of
  // the icons just painted.
  const int face = int(ToolbarIconStateColor(0));
  for (int index = 0; index < kIconCount; ++index) {
    const int image = ToolbarIconImage(index);
    for (const std::string& failure :
         {ToolbarIconDensityFailure(index, image, face), ToolbarAccentIconFailure(index, image, face)}) {
      if (!failure.empty()) run.Fail(failure);
    }
  }

  // The editor goes on in its own colours: the theme, its icons and the main toolbar put back.
  AppConfig.Theme.BgColor = savedBackground;
  AppConfig.Theme.ToolbarIconFgColor = savedIcon;
  RefreshToolbarTheme(0);
  RebuildToolbarIcons();
  // The height saved before the themes ran goes back first, so GetToolbarHeight starts from the
  // caller's value.
  G_ToolbarHeightCache = savedHeight;
  GetToolbarHeight();
}
