// The built-in themes and the colour helpers.
#include "core/document/theme_colors.h"

#include <gtest/gtest.h>

#include "core/document/settings_record.h"

namespace {

// Applies the built-in themes by name to copies of the default record and checks the colours they
// set, derive or leave alone, then tests the helpers that choose a colour from a background's
// brightness. ApplyThemeByName works on the record it is given, but ConfigSetDefaults and
// ConfigNormalize work on the global AppConfig. Tests that need those two therefore save AppConfig
// first and put it back afterwards.
constexpr int64_t Rgb(int r, int g, int b) { return ConfigRgb(r, g, b); }

// ConfigSetDefaults can fill only AppConfig, so the defaults are made there, copied out, and the
// earlier record is restored before returning.
ConfigState Defaults() {
  const ConfigState saved = AppConfig;
  ConfigSetDefaults();
  ConfigState d = AppConfig;
  AppConfig = saved;
  return d;
}

TEST(Themes, NamesAreTrimmedAndCaseIsIgnored) {
  const struct {
    const char16_t* name;
    // An unknown name returns 0 but still applies Default Dark, so 0 does not mean that the record
    // was left unchanged. The empty name selects the same theme and returns 1.
    int result;
    const char16_t* applied;
    int64_t background;
  } cases[] = {
      {u"  DRACULA ", 1, u"Dracula", Rgb(40, 42, 54)},
      {u"", 1, u"Default Dark", Rgb(43, 43, 43)},
      {u"dark", 1, u"Default Dark", Rgb(43, 43, 43)},
      {u"Light", 1, u"GitHub Light", Rgb(255, 255, 255)},
      {u"github", 1, u"GitHub Light", Rgb(255, 255, 255)},
      {u"monokai", 1, u"Monokai", Rgb(39, 40, 34)},
      {u"Solarized", 0, u"Default Dark", Rgb(43, 43, 43)},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.name, k.name + std::char_traits<char16_t>::length(k.name)));
    ConfigState c = Defaults();
    // The default background is already 43, 43, 43, so without this odd value a call that wrote
    // nothing would pass the Default Dark cases.
    c.Theme.BgColor = 1;
    EXPECT_EQ(ApplyThemeByName(&c, k.name), k.result);
    EXPECT_EQ(c.Theme.Name, k.applied);
    EXPECT_EQ(c.Theme.BgColor, k.background);
  }
  EXPECT_EQ(ApplyThemeByName(nullptr, u"dracula"), 0);
}

// The caret is overwritten with white, while the CSV and log colours keep the values put in before
// the call. A theme switch is thus no full reset of the theme's fields.
TEST(Themes, MonokaiKeepsDefaultDarkCaretAndColoursNoThemeTouches) {
  ConfigState c = Defaults();
  c.Theme.CaretColor = Rgb(1, 2, 3);
  c.Theme.CsvDiffAddedBgColor = Rgb(9, 9, 9);
  c.Theme.LogDedupText = Rgb(8, 8, 8);
  ASSERT_EQ(ApplyThemeByName(&c, u"Monokai"), 1);
  EXPECT_EQ(c.Theme.CaretColor, Rgb(255, 255, 255));
  EXPECT_EQ(c.Theme.CsvDiffAddedBgColor, Rgb(9, 9, 9));
  EXPECT_EQ(c.Theme.LogDedupText, Rgb(8, 8, 8));
  EXPECT_EQ(c.Theme.DiffPaneBorderColor, Rgb(166, 226, 46));
  EXPECT_EQ(c.Theme.ScrollOverviewActiveDiffMarkerColor, Rgb(166, 226, 46));
}

TEST(Themes, GithubLightDerivesLightChrome) {
  ConfigState c = Defaults();
  ASSERT_EQ(ApplyThemeByName(&c, u"GitHub Light"), 1);
  EXPECT_EQ(c.Theme.CaretColor, Rgb(31, 35, 40));
  EXPECT_EQ(c.Theme.ToolbarIconNewBgColor, Rgb(234, 238, 242));
  EXPECT_EQ(c.Theme.ToolbarIconReplaceBgColor, Rgb(234, 238, 242));
  EXPECT_EQ(c.Theme.ToolbarIconFgColor, Rgb(31, 35, 40));
  EXPECT_EQ(c.Theme.ToolbarIconHotFgColor, Rgb(0, 0, 0));
  EXPECT_EQ(c.Theme.HScrollFaceColor, Rgb(242, 242, 242));
  EXPECT_EQ(c.Theme.HScrollThumbActiveColor, Rgb(122, 122, 122));
  EXPECT_EQ(c.Theme.ToolbarIconBorderColor, Rgb(208, 215, 222));
  EXPECT_EQ(c.Theme.ScrollOverviewViewportBorderColor, Rgb(31, 35, 40));
}

// A fresh record and an applied Default Dark share a name but not their icon colours: the theme
// gives both icons 48, 54, 60, and its icon text is 230, 236, 242, not white.
TEST(Themes, DefaultDarkGivesOneIconBackgroundUnlikeAFreshRecord) {
  ConfigState c = Defaults();
  EXPECT_NE(c.Theme.ToolbarIconNewBgColor, c.Theme.ToolbarIconOpenBgColor);
  ASSERT_EQ(ApplyThemeByName(&c, u"Default Dark"), 1);
  EXPECT_EQ(c.Theme.ToolbarIconNewBgColor, Rgb(48, 54, 60));
  EXPECT_EQ(c.Theme.ToolbarIconOpenBgColor, Rgb(48, 54, 60));
  EXPECT_EQ(c.Theme.ToolbarIconFgColor, Rgb(230, 236, 242));
  EXPECT_EQ(c.Theme.HScrollFaceColor, Rgb(49, 54, 60));
  // A theme's result is a normal record: normalising it changes nothing.
  const ConfigState saved = AppConfig;
  for (const char16_t* name : {u"Default Dark", u"Dracula", u"Monokai", u"GitHub Light"}) {
    // ConfigNormalize takes no record, so the theme has to be applied to AppConfig itself.
    AppConfig = Defaults();
    ApplyThemeByName(&AppConfig, name);
    const ConfigState themed = AppConfig;
    ConfigNormalize();
    EXPECT_TRUE(AppConfig == themed);
  }
  AppConfig = saved;
}

TEST(ColourHelpers, LuminanceTextColourAndAccentRed) {
  EXPECT_EQ(ColorLuminance(Rgb(255, 255, 255)), 255);
  EXPECT_EQ(ColorLuminance(Rgb(128, 128, 128)), 128);
  EXPECT_EQ(ColorLuminance(Rgb(127, 127, 127)), 127);
  EXPECT_EQ(ColorLuminance(Rgb(255, 0, 0)), 76);  // red is the low byte
  EXPECT_EQ(TextColorForBackground(Rgb(128, 128, 128)), Rgb(31, 35, 40));
  EXPECT_EQ(TextColorForBackground(Rgb(127, 127, 127)), Rgb(255, 255, 255));
  // The second argument picks the red here: 94 gives the bright one, 95 the deep one and 200 the
  // middle one. With -1 in its place the first argument decides, and the change falls between 128
  // and 129.
  EXPECT_EQ(AccentRedForBackground(0, Rgb(95, 95, 95)), Rgb(105, 0, 15));
  EXPECT_EQ(AccentRedForBackground(0, Rgb(94, 94, 94)), Rgb(255, 115, 105));
  EXPECT_EQ(AccentRedForBackground(0, Rgb(200, 200, 200)), Rgb(207, 34, 46));
  EXPECT_EQ(AccentRedForBackground(Rgb(128, 128, 128), -1), Rgb(207, 34, 46));
  EXPECT_EQ(AccentRedForBackground(Rgb(129, 129, 129), -1), Rgb(255, 115, 105));
}

}  // namespace
