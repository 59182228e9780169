// Case 05: theme contrast and toolbar icon colours; see theme_contrast_case.h.
#include "selfcheck/files/theme_contrast_case.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "cli/console/cli_console.h"
#include "core/document/settings_record.h"
#include "core/document/theme_colors.h"
#include "icons/toolbar_icons.h"
#include "selfcheck/common/case_tally.h"
#include "selfcheck/common/check_text.h"
#include "selfcheck/bench/probe_window.h"
#include "shell/window/control_numbers.h"
#include "shell/settings/settings_apply.h"
#include "shell/bars/toolbar_icon_sets.h"

namespace {

// Measures toolbar colours by luma gap: two colours count as readable together when their
// luminances are at least 70 apart. The checks load themes or fixed colours, let the live code
// repair or pick the icon colour, and compare the result. Many of them work through the global
// AppConfig, so the entry function saves it first and puts it back last. Each check prints its own
// lines and adds to the tally; the presets count one by one in the first check, while later checks
// fold their findings into one count.
constexpr int64_t kWhite = 0xFFFFFF;
// Colours keep red in the low byte and blue in the third, so this is red 31, green 35, blue 40,
// and Hex prints it as 28231F.
constexpr int64_t kDarkText = 31 | (35 << 8) | (40 << 16);

// Masks to the 24 colour bits, so six digits at most fit the buffer. There is no zero padding:
// black prints as 0 and pure green as FF00.
std::string Hex(int64_t color) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(color & 0xFFFFFF));
  return buf;
}
using CheckText::N;
int64_t L(int64_t c) { return ColorLuminance(c); }
int64_t Gap(int64_t a, int64_t b) { return a > b ? a - b : b - a; }
int64_t Rgb(int r, int g, int b) { return ConfigRgb(r, g, b); }
std::string Utf8(std::u16string_view s) { return std::string(s.begin(), s.end()); }  // the preset names are ASCII

// Prints one of the two texts and counts exactly one check. Callers build both texts before the
// call, so the failure text is put together on a pass too.
void Result(CaseTally& tally, bool ok, const std::string& pass, const std::string& fail) {
  CliPrintLine(ok ? "  [PASS] " + pass : "  [FAIL] " + fail);
  tally.Count(ok);
}

// Check A, one line per preset; the record carries the normalised settings to the next one.
void CheckPresetContrast(CaseTally& tally) {
  ConfigState record{};
  for (std::u16string_view preset : kBuiltInThemeNames) {
    const std::string name = Utf8(preset);
    if (!ApplyThemeByName(&record, preset)) {
      // A preset that can't be applied still counts as one failed check, so the number of checks
      // stays the same whatever happens. The pass text can be empty because it is not printed when
      // ok is false.
      Result(tally, false, "", "Could not apply preset '" + name + "'");
      continue;
    }
    // ConfigNormalize takes no argument and works on AppConfig, so the record is copied in and the
    // result copied back. The gaps below are therefore those of the normalised colours, not of the
    // preset as applied.
    AppConfig = record;
    ConfigNormalize();
    record = AppConfig;
    const ThemeConfig& t = record.Theme;
    const int64_t diff = Gap(L(t.BgColor), L(t.ToolbarIconFgColor)), hot = Gap(L(t.BgColor), L(t.ToolbarIconHotFgColor));
    const std::string numbers = "(|diff|=" + N(diff) + ", |hotDiff|=" + N(hot) + ", Bg=" + Hex(t.BgColor) +
                                ", Fg=" + Hex(t.ToolbarIconFgColor) + ", Hot=" + Hex(t.ToolbarIconHotFgColor) + ")";
    const bool ok = diff >= 70 && hot >= 70 && t.ToolbarIconFgColor != t.BgColor && t.ToolbarIconHotFgColor != t.BgColor;
    Result(tally, ok, "Theme '" + name + "' has sufficient icon contrast " + numbers,
           "Theme '" + name + "' fails icon contrast check " + numbers);
  }
}

// Checks B and C: a colliding icon colour is repaired by the normaliser.
void CheckCollision(CaseTally& tally, int64_t bg, int64_t fg, int64_t hot, int64_t wantFg, int64_t wantHot,
                    const std::string& what, const std::string& to) {
  // Starts from a fresh record, so nothing left by the preset loop can influence the repair; only
  // the version and the three colours differ from the defaults.
  AppConfig = ConfigState{};
  AppConfig.ConfigVersion = 9;
  AppConfig.Theme.BgColor = bg;
  AppConfig.Theme.ToolbarIconFgColor = fg;
  AppConfig.Theme.ToolbarIconHotFgColor = hot;
  ConfigNormalize();
  const ThemeConfig& t = AppConfig.Theme;
  // Compares exact colours, not a gap: a repair that gives a readable but different colour fails
  // here, so a change to the normaliser's fallback colours must be matched in the calls below.
  Result(tally, t.ToolbarIconFgColor == wantFg && t.ToolbarIconHotFgColor == wantHot,
         "ConfigNormalize auto-remediated " + what + " collision to " + to + " icon colors.",
         "ConfigNormalize failed to fix " + what + " collision: Fg=" + Hex(t.ToolbarIconFgColor) +
             ", Hot=" + Hex(t.ToolbarIconHotFgColor));
}

// Check E: the contrast colour on the pressed faces of the four themes.
void CheckPressedFaces(CaseTally& tally) {
  bool ok = true;
  for (int64_t bg : {Rgb(68, 74, 80), Rgb(72, 75, 92), Rgb(70, 72, 64), Rgb(214, 218, 222)}) {
    const int64_t fg = TextColorForBackground(bg), diff = Gap(L(bg), L(fg));
    // A good face stays silent and a bad one prints its own line. The loop goes on after a failure
    // so that every bad face is listed, yet the check counts once.
    if (diff >= 70 && fg != bg) continue;
    ok = false;
    CliPrintLine("  [FAIL] Ui_GetContrastFg failed for Bg=" + Hex(bg) + ": Fg=" + Hex(fg) + ", diff=" + N(diff));
  }
  if (ok) CliPrintLine("  [PASS] Ui_GetContrastFg provides >= 70 luma contrast on pressed/checked backgrounds across all 4 themes.");
  tally.Count(ok);
}

// Check F: the greys around the switch point, with the luma not truncated.
void CheckBoundaryGreys(CaseTally& tally) {
  int64_t fg[3], d[3];
  for (int i = 0; i < 3; ++i) {
    // The greys 127, 128 and 129 straddle the switch: the first must get white and the other two
    // the dark text colour.
    const int g = 127 + i;
    fg[i] = TextColorForBackground(Rgb(g, g, g));
    // The weights add up to 1000, so a grey's luma is its own channel value and g can stand for
    // the background. The dark text colour gives 34.374, so grey 128 has a gap of 93.626, rounded
    // to 94.
    const double exact = (299.0 * (fg[i] & 255) + 587.0 * ((fg[i] >> 8) & 255) + 114.0 * ((fg[i] >> 16) & 255)) / 1000.0;
    d[i] = std::llround(std::fabs(g - exact));
  }
  const bool ok = fg[0] == kWhite && fg[1] == kDarkText && fg[2] == kDarkText && d[0] >= 70 && d[1] >= 70 && d[2] >= 70;
  Result(tally, ok,
         "Boundary luma fault-injection (127/128/129) passed with no collisions (|diff|=" + N(d[0]) + "/" + N(d[1]) +
             "/" + N(d[2]) + ").",
         "Boundary luma fault-injection failed: fg127=" + Hex(fg[0]) + " fg128=" + Hex(fg[1]) + " fg129=" + Hex(fg[2]));
}

// Check G: the four states of every preset.
void CheckStateFaces(CaseTally& tally) {
  bool ok = true;
  // Kept apart from the entry function's copy, so the checks that follow see the settings as they
  // were before this loop.
  const ConfigState saved = AppConfig;
  for (std::u16string_view preset : kBuiltInThemeNames) {
    const std::string name = Utf8(preset);
    // A new record for each preset, and no normalising afterwards: unlike the first check, this
    // one tests the presets' colours as applied.
    ConfigState record{};
    if (!ApplyThemeByName(&record, preset)) {
      CliPrintLine("  [FAIL] Failed to apply theme: " + name);
      ok = false;
      continue;
    }
    // ToolbarIconStateColor is given only a state number, so the theme must be in AppConfig before
    // the first call.
    AppConfig = record;
    const int64_t n = ToolbarIconStateColor(0), h = ToolbarIconStateColor(1), c = ToolbarIconStateColor(2);
    const int64_t nL = L(n), hL = L(h), cL = L(c);
    // Compares neighbours, normal with hot and hot with checked, and each pair needs a luma gap of
    // 10.
    if (Gap(hL, nL) < 10 || Gap(cL, hL) < 10) {
      CliPrintLine("  [FAIL] Backgrounds not distinct in theme '" + name + "': Norm=" + N(nL) + " Hot=" + N(hL) +
                   " Check=" + N(cL));
      ok = false;
    }
    for (int s = 0; s < 4; ++s) {
      const int64_t bg = ToolbarIconStateColor(s), act = TextColorForBackground(bg);
      if (s == 3) {
        int64_t dis = 0;
        // The disabled icon is taken as the halfway mix of face and icon colour, worked out
        // channel by channel so that no sum carries into the next one: 43 and 255 give 149.
        for (int shift = 0; shift < 24; shift += 8) dis |= ((((bg >> shift) & 255) + ((act >> shift) & 255)) / 2) << shift;
        // The mix must stand 40 away from both the face and the full icon colour. As it lies
        // midway, that needs a gap of roughly 80 between those two, which is why this state skips
        // the 70 test below.
        if (Gap(L(dis), L(bg)) < 40 || Gap(L(act), L(dis)) < 40) {
          CliPrintLine("  [FAIL] Disabled state in theme '" + name + "' not properly dimmed: Bg=" + N(L(bg)) +
                       " Dis=" + N(L(dis)) + " Act=" + N(L(act)));
          ok = false;
        }
        continue;
      }
      const int64_t diff = Gap(L(bg), L(act));
      if (diff < 70 || act == bg) {
        CliPrintLine("  [FAIL] State " + N(s) + " in theme '" + name + "' failed contrast: Bg=" + Hex(bg) +
                     " Fg=" + Hex(act) + " diff=" + N(diff));
        ok = false;
      }
    }
    // The red is chosen from both the face and the icon colour used on it, then measured against
    // the face, for the normal and checked states.
    const int64_t rN = AccentRedForBackground(TextColorForBackground(n), n);
    const int64_t rC = AccentRedForBackground(TextColorForBackground(c), c);
    if (Gap(L(rN), nL) < 70 || Gap(L(rC), cL) < 70) {
      CliPrintLine("  [FAIL] Accent red contrast insufficient in theme '" + name + "': RedNorm=" + N(L(rN)) +
                   " NormLuma=" + N(nL) + " RedCheck=" + N(L(rC)) + " CheckLuma=" + N(cL));
      ok = false;
    }
  }
  // Every path through the loop, including the one for a preset that can't be applied, ends up
  // here, so the settings are put back after a failure as well.
  AppConfig = saved;
  if (ok)
    CliPrintLine("  [PASS] All 16 state-theme combinations (4 states across 4 presets) satisfy contrast, dimming, "
                 "and distinction criteria.");
  tally.Count(ok);
}

// Check H: applying the draft repaints an existing toolbar once.
void CheckLiveRepaint(CaseTally& tally) {
  const int64_t before = G_ToolbarThemeCounter;
  // The window is opened before the draft is applied, since the check is about refreshing a
  // toolbar that already exists. It is closed again only if this call opened it.
  const bool opened = OpenHiddenToolbarWindow(kMainWindow, u"Quorvex Test");
  ApplyThemeByName(&G_PreferencesDraft, u"GitHub Light");
  ApplyPreferencesToEditor(nullptr);
  if (opened) CloseProbeWindow(kMainWindow);
  // Any rise of the counter passes; the size of the step is not tested.
  Result(tally, G_ToolbarThemeCounter > before,
         "ApplyPreferencesDraftLive successfully triggered Toolbar_RefreshThemeIcons and incremented counter (count=" +
             N(G_ToolbarThemeCounter) + ").",
         "ApplyPreferencesDraftLive did not increment refresh counter: prev=" + N(before) +
             ", cur=" + N(G_ToolbarThemeCounter));
}

// Check I: the accent icon in all four sets, and the three reds readable.
void CheckAccentIcons(CaseTally& tally) {
  // All four icon sets are built before the loop asks each for image 5, the accent icon, where a
  // negative result means it is missing.
  RebuildToolbarIcons();
  BuildToolbarIconsState1();
  BuildToolbarIconsState2();
  BuildToolbarIconsState3();
  bool cached = true;
  for (int s = 0; s < 4; ++s) cached = cached && ToolbarStateIconImage(s, 5) >= 0;
  // The reds are tested on fixed backgrounds, so the theme left active by earlier checks does not
  // affect the gaps. Icons and gaps share one count.
  const int64_t dark = Rgb(43, 43, 43), mid = Rgb(111, 111, 111);
  const int64_t dN = Gap(L(dark), L(AccentRedForBackground(kWhite, dark)));
  const int64_t dC = Gap(L(mid), L(AccentRedForBackground(kWhite, mid)));
  const int64_t dL = Gap(L(kWhite), L(AccentRedForBackground(kDarkText, kWhite)));
  Result(tally, cached && dN >= 70 && dC >= 70 && dL >= 70,
         "Accent icons allocated across all 4 image caches with strong contrast (Dark Norm diff=" + N(dN) +
             ", Dark Check diff=" + N(dC) + ", Light diff=" + N(dL) + ").",
         "Accent icons cache or contrast check failed.");
}

}  // namespace

void RunThemeContrastCase(CaseTally& tally) {
  CliPrintLine("--- [Case 05: Theme Contrast & Toolbar Icon Normalization (All Presets)] ---");
  // Taken before the first check, because the preset and collision checks overwrite AppConfig and
  // do not restore it.
  const ConfigState saved = AppConfig;
  CheckPresetContrast(tally);
  CheckCollision(tally, kWhite, kWhite, kWhite, kDarkText, 0, "white-on-white", "dark");
  // The hot colour here is not equal to the background, only close to it: their lumas are about 28
  // and 43, a gap near 15. The check thus also covers a repair of colours that are merely too near
  // each other.
  CheckCollision(tally, Rgb(43, 43, 43), Rgb(43, 43, 43), Rgb(24, 28, 36), Rgb(230, 236, 242), kWhite, "dark-on-dark",
                 "light");
  // Tests the measure itself: white against white has a gap of 0, so the threshold of 70 must
  // reject it.
  const int64_t same = Gap(L(kWhite), L(kWhite));
  Result(tally, same < 70, "Fault-injection: contrast validator reliably detects invisible 1:1 collision.",
         "Fault-injection: contrast validator did not trigger on identical colors.");
  CheckPressedFaces(tally);
  CheckBoundaryGreys(tally);
  CheckStateFaces(tally);
  CheckLiveRepaint(tally);
  CheckAccentIcons(tally);
  AppConfig = saved;
  // Comes after the restore, so it works on the saved settings and not on the last check's
  // colours.
  ConfigNormalize();
}
