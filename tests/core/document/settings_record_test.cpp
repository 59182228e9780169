// The settings record's defaults and its normalisation: every repair rule, the version ladder,
// and that normalising twice changes nothing.
#include "core/document/settings_record.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/document/recent_files.h"
#include "core/document/theme_colors.h"

namespace {

// Checks the settings record by driving the process-wide AppConfig through ConfigSetDefaults and
// ConfigNormalize and reading the fields back. SetUp keeps copies of AppConfig and of the
// recent-files text before it loads the defaults, since that call overwrites both, and TearDown
// puts the copies back. The recent and favourite file lists are globals beside the record, so
// comparing two ConfigState values says nothing about them and they are tested apart. The repair
// rules sit in one table whose cases start from fresh defaults, so a checked value comes from the
// fields the case changed and the defaults around them.
class SettingsRecord : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = AppConfig;
    // The recent-files text is no part of ConfigState, so the copy of AppConfig does not cover it.
    savedRecent_ = Document_Core::G_RecentFilesText;
    ConfigSetDefaults();
  }
  void TearDown() override {
    AppConfig = saved_;
    Document_Core::G_RecentFilesText = savedRecent_;
    // The favourites are not saved in SetUp. They go back to the empty array that
    // ConfigSetDefaults also gives, so text set by one test does not reach the next.
    G_FavoriteFilesJson = u"[]";
  }
  ConfigState saved_;
  std::string savedRecent_;
};

// SetUp has already loaded the defaults, so both list texts are first filled with other values.
// Without that, the checks at the end could not tell a reset by ConfigSetDefaults from text that
// was empty all along.
TEST_F(SettingsRecord, DefaultsAreTheDocumentedValues) {
  Document_Core::G_RecentFilesText = "/a";
  G_FavoriteFilesJson = u"[\"x\"]";
  ConfigSetDefaults();
  const ConfigState& c = AppConfig;
  EXPECT_EQ(c.ConfigVersion, 9);
  EXPECT_EQ(c.Editor.FontName, u"Consolas");
  EXPECT_EQ(c.Editor.FontFallbackName, u"Courier New");
  EXPECT_EQ(c.Editor.TabBarFontName, u"Consolas");
  EXPECT_EQ(c.Editor.FontSize, 10);
  EXPECT_EQ(c.Editor.FontMinSize, 7);
  EXPECT_EQ(c.Editor.FontMaxSize, 48);
  EXPECT_EQ(c.Editor.WrapCharsColumn, 120);
  EXPECT_EQ(c.Editor.WrapPageColumn, 100);
  EXPECT_EQ(c.Editor.MarkdownPreviewWrap, 1);
  EXPECT_EQ(c.Editor.DefaultMarkdownMode, 1);
  EXPECT_EQ(c.Theme.Name, u"Default Dark");
  EXPECT_EQ(c.Theme.BgColor, ConfigRgb(43, 43, 43));
  EXPECT_EQ(c.Theme.LogDedupBg, ConfigRgb(58, 65, 72));
  EXPECT_EQ(c.Csv.GridV2Enabled, 1);
  EXPECT_EQ(c.LogColors.log_color_trace, 6316128);
  EXPECT_EQ(c.LogColors.log_color_info, 15453831);
  EXPECT_EQ(c.LogColors.log_color_warn, 42495);
  EXPECT_EQ(c.LogColors.log_color_error, 4474111);
  EXPECT_EQ(c.LogColors.log_color_fatal_fg, 16777215);
  EXPECT_EQ(c.LogColors.log_color_fatal_bg, 139);
  EXPECT_EQ(c.AI.Enabled, 1);
  EXPECT_EQ(c.AI.EndpointUrl, kDefaultAiEndpoint);
  EXPECT_EQ(c.AI.TimeoutSec, 30);
  EXPECT_EQ(c.AI.Temperature, u"0.1");
  EXPECT_EQ(c.font_size, 10);
  EXPECT_EQ(Document_Core::G_RecentFilesText, "");
  EXPECT_EQ(G_FavoriteFilesJson, u"[]");
  // A fresh default record is already normal.
  const ConfigState before = AppConfig;
  ConfigNormalize();
  EXPECT_TRUE(AppConfig == before);
}

// One repair rule. The set function spoils a default record, check reads the same record after
// normalisation, and name labels a failure in the trace.
struct NormalizeCase {
  const char* name;
  std::function<void(ConfigState&)> set;
  std::function<void(const ConfigState&)> check;
};

// Fields that set leaves alone hold their defaults, and several checks lean on that: a font size
// of 50 ends at 48 because the default maximum is 48, and a size of 3 ends at 7, the default
// minimum.
TEST_F(SettingsRecord, NormalizationRepairsEveryRuleAndIsIdempotent) {
  const NormalizeCase cases[] = {
      {"version 0 runs the whole ladder",
       [](ConfigState& c) {
         // An old version overwrites settings whatever they hold. The preview wrap of 0 set here
         // becomes 1, while the same 0 survives in the version 12 case below, so it is the version
         // step and not a range rule that changes it.
         c.ConfigVersion = 0;
         c.Editor.MarkdownPreviewWrap = 0;
         c.Editor.DefaultMarkdownMode = 2;
         c.LogColors.log_color_info = 5;
         c.AI.ModelName = u"m";
         c.AI.Enabled = 0;
       },
       [](const ConfigState& c) {
         EXPECT_EQ(c.ConfigVersion, 9);
         EXPECT_EQ(c.Editor.MarkdownPreviewWrap, 1);
         EXPECT_EQ(c.Editor.DefaultMarkdownMode, 1);
         EXPECT_EQ(c.LogColors.log_color_info, 15453831);
         EXPECT_EQ(c.AI.ModelName, u"");
         EXPECT_EQ(c.AI.Enabled, 1);
       }},
      {"version 8 with bad assistant bounds",
       [](ConfigState& c) {
         c.ConfigVersion = 8;
         c.AI.EndpointUrl.clear();
         // A timeout below the range goes to the default 30 instead of the nearest bound, and so
         // does 0 in a later case. The temperature also returns to its default, 0.1, and is not
         // cut to 2, which is still accepted.
         c.AI.TimeoutSec = -10;
         c.AI.Temperature = u"9.99";
       },
       [](const ConfigState& c) {
         EXPECT_EQ(c.ConfigVersion, 9);
         EXPECT_EQ(c.AI.EndpointUrl, kDefaultAiEndpoint);
         EXPECT_EQ(c.AI.TimeoutSec, 30);
         EXPECT_EQ(c.AI.Temperature, u"0.1");
       }},
      {"version 12 becomes 9 without a ladder step",
       [](ConfigState& c) {
         // A version above the current one is set to 9 but runs no step, so the wrap of 0 and the
         // model name stay as they were.
         c.ConfigVersion = 12;
         c.Editor.MarkdownPreviewWrap = 0;
         c.AI.ModelName = u"kept";
       },
       [](const ConfigState& c) {
         EXPECT_EQ(c.ConfigVersion, 9);
         EXPECT_EQ(c.Editor.MarkdownPreviewWrap, 0);
         EXPECT_EQ(c.AI.ModelName, u"kept");
       }},
      {"temperature 2 stays", [](ConfigState& c) { c.AI.Temperature = u"2"; },
       [](const ConfigState& c) { EXPECT_EQ(c.AI.Temperature, u"2"); }},
      {"temperature 0 stays", [](ConfigState& c) { c.AI.Temperature = u"0"; },
       [](const ConfigState& c) { EXPECT_EQ(c.AI.Temperature, u"0"); }},
      {"temperature 2.01", [](ConfigState& c) { c.AI.Temperature = u"2.01"; },
       [](const ConfigState& c) { EXPECT_EQ(c.AI.Temperature, u"0.1"); }},
      {"temperature -0.5", [](ConfigState& c) { c.AI.Temperature = u"-0.5"; },
       [](const ConfigState& c) { EXPECT_EQ(c.AI.Temperature, u"0.1"); }},
      {"temperature empty", [](ConfigState& c) { c.AI.Temperature.clear(); },
       [](const ConfigState& c) { EXPECT_EQ(c.AI.Temperature, u"0.1"); }},
      {"temperature that is no number stays", [](ConfigState& c) { c.AI.Temperature = u"warm"; },
       [](const ConfigState& c) { EXPECT_EQ(c.AI.Temperature, u"warm"); }},
      {"timeout 0", [](ConfigState& c) { c.AI.TimeoutSec = 0; },
       [](const ConfigState& c) { EXPECT_EQ(c.AI.TimeoutSec, 30); }},
      {"minimum font size 2", [](ConfigState& c) { c.Editor.FontMinSize = 2; },
       [](const ConfigState& c) { EXPECT_EQ(c.Editor.FontMinSize, 4); }},
      {"maximum below minimum",
       [](ConfigState& c) {
         // The minimum wins over a maximum below it: 3 is raised to 4. The font size of 10 then
         // has the range 4 to 4 and ends at 4, so the size must be held to the repaired maximum.
         c.Editor.FontMinSize = 4;
         c.Editor.FontMaxSize = 3;
         c.Editor.FontSize = 10;
       },
       [](const ConfigState& c) {
         EXPECT_EQ(c.Editor.FontMaxSize, 4);
         EXPECT_EQ(c.Editor.FontSize, 4);
       }},
      {"font size 50 with maximum 48", [](ConfigState& c) { c.Editor.FontSize = 50; },
       [](const ConfigState& c) { EXPECT_EQ(c.Editor.FontSize, 48); }},
      {"font size below the minimum", [](ConfigState& c) { c.Editor.FontSize = 3; },
       [](const ConfigState& c) { EXPECT_EQ(c.Editor.FontSize, 7); }},
      {"tab bar size 3 takes the font size",
       [](ConfigState& c) {
         // A tab bar size that is too small follows the editor's font size, not the minimum of 7.
         // The font size is set to 12 so that the result differs from the default 10 as well. Too
         // large a size is treated differently: 60 is cut to the maximum, 48.
         c.Editor.TabBarFontSize = 3;
         c.Editor.FontSize = 12;
       },
       [](const ConfigState& c) { EXPECT_EQ(c.Editor.TabBarFontSize, 12); }},
      {"tab bar size above the maximum", [](ConfigState& c) { c.Editor.TabBarFontSize = 60; },
       [](const ConfigState& c) { EXPECT_EQ(c.Editor.TabBarFontSize, 48); }},
      {"empty font names",
       [](ConfigState& c) {
         c.Editor.FontName.clear();
         c.Editor.FontFallbackName.clear();
         c.Editor.TabBarFontName.clear();
         c.Editor.TabBarFontFallbackName.clear();
       },
       [](const ConfigState& c) {
         EXPECT_EQ(c.Editor.FontName, u"Consolas");
         EXPECT_EQ(c.Editor.FontFallbackName, u"Courier New");
         EXPECT_EQ(c.Editor.TabBarFontName, u"Consolas");
         EXPECT_EQ(c.Editor.TabBarFontFallbackName, u"Courier New");
       }},
      {"tab bar names take the editor names",
       [](ConfigState& c) {
         // With both editor and tab bar names empty, the result Consolas could come from either
         // source. A name unlike the built-in one proves that the tab bar copies the editor's
         // font.
         c.Editor.FontName = u"Mono A";
         c.Editor.TabBarFontName.clear();
       },
       [](const ConfigState& c) { EXPECT_EQ(c.Editor.TabBarFontName, u"Mono A"); }},
      {"tab size 0", [](ConfigState& c) { c.Editor.TabSize = 0; },
       [](const ConfigState& c) { EXPECT_EQ(c.Editor.TabSize, 4); }},
      {"tab size 40", [](ConfigState& c) { c.Editor.TabSize = 40; },
       [](const ConfigState& c) { EXPECT_EQ(c.Editor.TabSize, 16); }},
      {"flags become 0 or 1",
       [](ConfigState& c) {
         // A non-zero number counts as on, negative ones included, so 7, -3, 2 and 9 all become 1.
         c.Editor.UseSpacesForTabs = 7;
         c.Editor.ShowIndentGuides = -3;
         c.Editor.MarkdownPreviewWrap = 2;
         c.Editor.TrimTrailingWhitespaceOnSave = 9;
       },
       [](const ConfigState& c) {
         EXPECT_EQ(c.Editor.UseSpacesForTabs, 1);
         EXPECT_EQ(c.Editor.ShowIndentGuides, 1);
         EXPECT_EQ(c.Editor.MarkdownPreviewWrap, 1);
         EXPECT_EQ(c.Editor.TrimTrailingWhitespaceOnSave, 1);
       }},
      {"markdown mode 3", [](ConfigState& c) { c.Editor.DefaultMarkdownMode = 3; },
       [](const ConfigState& c) { EXPECT_EQ(c.Editor.DefaultMarkdownMode, 1); }},
      {"wrap columns below 1",
       [](ConfigState& c) {
         // Zero and negative columns return to the defaults 120 and 100; they are not raised to 1.
         c.Editor.WrapCharsColumn = 0;
         c.Editor.WrapPageColumn = -5;
       },
       [](const ConfigState& c) {
         EXPECT_EQ(c.Editor.WrapCharsColumn, 120);
         EXPECT_EQ(c.Editor.WrapPageColumn, 100);
       }},
      {"wrap mode is left as it is", [](ConfigState& c) { c.Editor.WrapMode = 7; },
       [](const ConfigState& c) { EXPECT_EQ(c.Editor.WrapMode, 7); }},
      {"light background re-derives white icon colours",
       [](ConfigState& c) { c.Theme.BgColor = ConfigRgb(250, 250, 250); },
       [](const ConfigState& c) {
         // The icon colours were white, as in the next case, which would not show on a background
         // of 250. Normalisation replaces both the plain and the hot colour.
         EXPECT_EQ(c.Theme.ToolbarIconFgColor, ConfigRgb(31, 35, 40));
         EXPECT_EQ(c.Theme.ToolbarIconHotFgColor, ConfigRgb(0, 0, 0));
       }},
      {"dark background keeps white icon colours", [](ConfigState&) {},
       [](const ConfigState& c) {
         // Nothing is changed here: the default background of 43, 43, 43 is dark enough for the
         // white icons to stay.
         EXPECT_EQ(c.Theme.ToolbarIconFgColor, ConfigRgb(255, 255, 255));
         EXPECT_EQ(c.Theme.ToolbarIconHotFgColor, ConfigRgb(255, 255, 255));
       }},
      {"unset chrome colours take their fallbacks",
       [](ConfigState& c) {
         // Zero marks a colour as unset. The first four take another colour of the same theme, so
         // they follow the theme in use.
         c.Theme.ToolbarIconBorderColor = 0;
         c.Theme.ToolbarIconNewBgColor = 0;
         c.Theme.ScrollOverviewViewportBorderColor = 0;
         c.Theme.ScrollOverviewBgColor = 0;
         c.Theme.HScrollFaceColor = 0;
         // The thumb colour is set, yet it is replaced too: an unset face colour makes
         // normalisation derive the scroll-bar colours again. The last case keeps the face colour,
         // and there the same 1, 2, 3 survives.
         c.Theme.HScrollThumbColor = ConfigRgb(1, 2, 3);
       },
       [](const ConfigState& c) {
         EXPECT_EQ(c.Theme.ToolbarIconBorderColor, c.Theme.TabBarDividerColor);
         EXPECT_EQ(c.Theme.ToolbarIconNewBgColor, c.Theme.TabBarScrollButtonBgColor);
         EXPECT_EQ(c.Theme.ScrollOverviewViewportBorderColor, c.Theme.CaretColor);
         EXPECT_EQ(c.Theme.ScrollOverviewBgColor, c.Theme.TabBarBgColor);
         EXPECT_EQ(c.Theme.HScrollFaceColor, ConfigRgb(49, 54, 60));
         EXPECT_EQ(c.Theme.HScrollThumbColor, ConfigRgb(125, 133, 142));
       }},
      {"icon base without a scroll-button colour",
       [](ConfigState& c) {
         // The cut icon would normally fall back to the scroll-button colour. With that at zero as
         // well, the fixed 48, 54, 60 is the last resort.
         c.Theme.TabBarScrollButtonBgColor = 0;
         c.Theme.ToolbarIconCutBgColor = 0;
       },
       [](const ConfigState& c) { EXPECT_EQ(c.Theme.ToolbarIconCutBgColor, ConfigRgb(48, 54, 60)); }},
      {"a set face colour leaves the scroll-bar colours alone",
       [](ConfigState& c) { c.Theme.HScrollThumbColor = ConfigRgb(1, 2, 3); },
       [](const ConfigState& c) { EXPECT_EQ(c.Theme.HScrollThumbColor, ConfigRgb(1, 2, 3)); }},
  };
  for (const NormalizeCase& k : cases) {
    SCOPED_TRACE(k.name);
    ConfigSetDefaults();
    k.set(AppConfig);
    ConfigNormalize();
    k.check(AppConfig);
    // Repairs feed one another, as when the tab bar size takes the font size, so they must run in
    // an order that settles in one pass. A second pass that still changed something would mean a
    // rule read a value before it was repaired.
    const ConfigState once = AppConfig;
    ConfigNormalize();
    EXPECT_TRUE(AppConfig == once) << "a second normalisation changed the record";
  }
}

// ConfigNormalize also cleans this text, though it is outside AppConfig. Both the CR LF pair and
// the lone CR become one LF, and the spaces at both ends go, but the line end after the last path
// stays.
TEST_F(SettingsRecord, RecentFilesTextGetsLfLineEndsAndTrimmedSpaces) {
  Document_Core::G_RecentFilesText = "  /a/one\r\n/b/two\r/c/three\n  ";
  ConfigNormalize();
  EXPECT_EQ(Document_Core::G_RecentFilesText, "/a/one\n/b/two\n/c/three\n");
}

// ConfigState carries no defaults of its own: a value-initialised record has version 0, zero
// colours and empty names. The usual values come from ConfigSetDefaults, which SetUp has called
// for the AppConfig compared here.
TEST_F(SettingsRecord, ClearedRecordIsAllZero) {
  const ConfigState cleared{};
  EXPECT_EQ(cleared.ConfigVersion, 0);
  EXPECT_EQ(cleared.Theme.BgColor, 0);
  EXPECT_TRUE(cleared.Editor.FontName.empty());
  EXPECT_FALSE(cleared == AppConfig);
}

// White space is removed at the ends only, so the space inside the path is kept. Text that is
// blank and text that is empty both become the empty array, so the stored value is not an empty
// string in either case.
TEST_F(SettingsRecord, FavoriteFilesTextIsKeptTrimmedAndBlanksBecomeAnEmptyArray) {
  SetFavoriteFilesJson(u"  \t\r\n ");
  EXPECT_EQ(G_FavoriteFilesJson, u"[]");
  SetFavoriteFilesJson(u" [\"/a b\"]\n");
  EXPECT_EQ(G_FavoriteFilesJson, u"[\"/a b\"]");
  SetFavoriteFilesJson(u"");
  EXPECT_EQ(G_FavoriteFilesJson, u"[]");
}

}  // namespace
