// Defaults and normalisation of the settings record; see settings_record.h.
#include "core/document/settings_record.h"

#include "core/document/recent_files.h"
#include "core/document/theme_colors.h"
#include "core/text/ascii_text.h"
#include "core/text/number_text.h"

namespace {

// Expands the field lists of the settings record into default setters and field-by-field
// comparisons, and repairs the values of AppConfig in place. ConfigSetDefaults fills the live
// record group by group and also resets the recent and favourite files, which live outside it.
// ConfigNormalize first fills empty fonts and clamps numbers, then repairs chrome colours, climbs
// the version ladder and last bounds the assistant group. That order matters, because later steps
// read values that earlier ones have settled.
#define QV_SET_TEXT(name, value) g.name = value;
#define QV_SET_NUMBER(name, value) g.name = value;
// The green parameter is g_ because the body writes to a record called g; a parameter named g
// would replace that name too.
#define QV_SET_COLOR(name, r, g_, b) g.name = ConfigRgb(r, g_, b);
// Each use starts with && and so extends an expression that already has a left operand, such as
// true or a name comparison. The variadic part swallows the default value or the three channels,
// so one macro fits both kinds of list.
#define QV_SAME(name, ...) &&a.name == b.name

int64_t Flag(int64_t v) { return v != 0 ? 1 : 0; }

// A size below 1 falls back to 4 and not to the nearest bound, while a large one is cut: 0 gives
// 4, 40 gives 16.
void ClampTabSize(EditorConfig& e) {
  if (e.TabSize < 1) e.TabSize = 4;
  if (e.TabSize > 16) e.TabSize = 16;
}

// Leading and trailing space characters only; line ends at either end stay.
std::string TrimSpaces(const std::string& s) {
  // For a text of spaces only, a runs up to b, the second loop does not start and the result is
  // empty.
  size_t a = 0, b = s.size();
  while (a < b && s[a] == ' ') ++a;
  while (b > a && s[b - 1] == ' ') --b;
  return s.substr(a, b - a);
}

// Turns CR LF and a lone CR into one LF each: "a\r\r\nb" becomes "a\n\nb".
std::string LfLineEnds(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r') {
      out.push_back('\n');
      // Skips the LF of a CR LF pair, which would otherwise come out as a second line end.
      if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

// An empty model name, key or system prompt is left as it is; only the endpoint, the timeout and
// the temperature have fallbacks here.
void NormalizeAssistant(AiAssistantConfig& ai) {
  if (ai.EndpointUrl.empty()) ai.EndpointUrl = kDefaultAiEndpoint;
  if (ai.TimeoutSec <= 0) ai.TimeoutSec = 30;
  // A text that is no number reads as 0, which is in range and stays as written.
  const double t = LeadingDouble(ai.Temperature);
  // Both bounds are allowed: "2" stays, "2.5" becomes "0.1".
  if (ai.Temperature.empty() || t < 0 || t > 2) ai.Temperature = u"0.1";
}

}  // namespace

bool operator==(const EditorConfig& a, const EditorConfig& b) {
  return true QV_EDITOR_FIELDS(QV_SAME, QV_SAME);
}
bool operator==(const ThemeConfig& a, const ThemeConfig& b) { return a.Name == b.Name QV_THEME_COLORS(QV_SAME); }
bool operator==(const LogColorConfig& a, const LogColorConfig& b) { return true QV_LOG_COLORS(QV_SAME); }
bool operator==(const AiAssistantConfig& a, const AiAssistantConfig& b) {
  return true QV_AI_FIELDS(QV_SAME, QV_SAME);
}
// The CSV group is compared by its one member, as CsvConfig has no operator== of its own. Recent
// and favourite files are not part of the record and do not count here.
bool operator==(const ConfigState& a, const ConfigState& b) {
  return a.ConfigVersion == b.ConfigVersion && a.Editor == b.Editor && a.Theme == b.Theme &&
         a.Csv.GridV2Enabled == b.Csv.GridV2Enabled && a.LogColors == b.LogColors && a.AI == b.AI &&
         a.font_size == b.font_size && a.hotkey_conflict_warned == b.hotkey_conflict_warned;
}

// The setters name their parameter g because the QV_SET macros write to g.
void SetDefaultEditorConfig(EditorConfig& g) { QV_EDITOR_FIELDS(QV_SET_TEXT, QV_SET_NUMBER) }
// Leaves the theme's Name alone; a caller that wants a matching name sets it itself, as
// ConfigSetDefaults does.
void SetDefaultThemeColors(ThemeConfig& g) { QV_THEME_COLORS(QV_SET_COLOR) }
void SetDefaultLogColors(LogColorConfig& g) { QV_LOG_COLORS(QV_SET_COLOR) }
void SetDefaultAiConfig(AiAssistantConfig& g) { QV_AI_FIELDS(QV_SET_TEXT, QV_SET_NUMBER) }

int ConfigSetDefaults() {
  ConfigState& c = AppConfig;
  c.ConfigVersion = kConfigVersion;
  SetDefaultEditorConfig(c.Editor);
  c.Theme.Name = u"Default Dark";
  SetDefaultThemeColors(c.Theme);
  c.Csv.GridV2Enabled = 1;
  SetDefaultLogColors(c.LogColors);
  SetDefaultAiConfig(c.AI);
  c.font_size = 10;
  c.hotkey_conflict_warned = 0;
  Document_Core::G_RecentFilesText.clear();
  G_FavoriteFilesJson = u"[]";
  return 0;
}

// Works on the theme passed in, so it also serves themes outside AppConfig. A colour of 0 is read
// as unset, which means that pure black cannot be kept in the fields that have a fallback.
void NormalizeThemeChromeColors(ThemeConfig& t) {
  // One luminance for the whole step, taken before any colour changes.
  const int64_t l = ColorLuminance(t.BgColor);
  const bool dark = l < 140;
  const int64_t iconBase = ToolbarIconBaseColor(t, dark);
  if (t.ToolbarIconBorderColor == 0) t.ToolbarIconBorderColor = t.TabBarDividerColor;
  // Contrast is the luminance distance to the background and must reach 70. On a background of 43,
  // a grey of 100 is 57 away and is replaced, while white is 212 away and stays.
  auto lowContrast = [l](int64_t c) { return c == 0 || (l > ColorLuminance(c) ? l - ColorLuminance(c) : ColorLuminance(c) - l) < 70; };
  if (lowContrast(t.ToolbarIconFgColor)) t.ToolbarIconFgColor = DerivedIconForeground(t, dark);
  if (lowContrast(t.ToolbarIconHotFgColor)) t.ToolbarIconHotFgColor = DerivedIconHotForeground(dark);
  for (int64_t ThemeConfig::*icon :
       {&ThemeConfig::ToolbarIconNewBgColor, &ThemeConfig::ToolbarIconOpenBgColor, &ThemeConfig::ToolbarIconSaveBgColor,
        &ThemeConfig::ToolbarIconUndoBgColor, &ThemeConfig::ToolbarIconRedoBgColor, &ThemeConfig::ToolbarIconCutBgColor,
        &ThemeConfig::ToolbarIconCopyBgColor, &ThemeConfig::ToolbarIconPasteBgColor,
        &ThemeConfig::ToolbarIconFindBgColor, &ThemeConfig::ToolbarIconReplaceBgColor})
    if (t.*icon == 0) t.*icon = iconBase;
  // Only the face colour is tested, but all six scroll bar colours are written together, so the
  // set stays matched.
  if (t.HScrollFaceColor == 0) WriteScrollBarColors(t, !dark);
  const struct {
    int64_t ThemeConfig::*color;
    int64_t ThemeConfig::*fallback;
  } overview[] = {
      {&ThemeConfig::ScrollOverviewBgColor, &ThemeConfig::TabBarBgColor},
      {&ThemeConfig::ScrollOverviewProgressColor, &ThemeConfig::DiffAddedBgColor},
      {&ThemeConfig::ScrollOverviewDiffProgressColor, &ThemeConfig::TabBarActiveAccentColor},
      {&ThemeConfig::ScrollOverviewSearchMarkerColor, &ThemeConfig::SearchHighlightColor},
      {&ThemeConfig::ScrollOverviewDiffMarkerColor, &ThemeConfig::TabBarActiveAccentColor},
      {&ThemeConfig::ScrollOverviewActiveDiffMarkerColor, &ThemeConfig::DiffPaneBorderColor},
      {&ThemeConfig::ScrollOverviewViewportBorderColor, &ThemeConfig::CaretColor},
  };
  // No fallback is itself a target in this table, so the order of the rows does not matter.
  for (const auto& o : overview)
    if (t.*o.color == 0) t.*o.color = t.*o.fallback;
}

int ConfigNormalize() {
  ConfigState& c = AppConfig;
  EditorConfig& e = c.Editor;
  // A cleared record has version 0 and enters the ladder at 1, so it passes through each step.
  if (c.ConfigVersion < 1) c.ConfigVersion = 1;

  if (e.FontName.empty()) e.FontName = u"Consolas";
  if (e.FontFallbackName.empty()) e.FontFallbackName = u"Courier New";
  // Must follow the editor font checks, so that an empty tab bar font takes a name that is already
  // filled.
  if (e.TabBarFontName.empty()) e.TabBarFontName = e.FontName;
  if (e.TabBarFontFallbackName.empty()) e.TabBarFontFallbackName = e.FontFallbackName;

  // The minimum is settled first, then the maximum against it, then the sizes against both. With
  // minimum 2, maximum 3 and size 10, the three end as 4, 4 and 4.
  if (e.FontMinSize < 4) e.FontMinSize = 4;
  if (e.FontMaxSize < e.FontMinSize) e.FontMaxSize = e.FontMinSize;
  if (e.FontSize < e.FontMinSize) e.FontSize = e.FontMinSize;
  if (e.FontSize > e.FontMaxSize) e.FontSize = e.FontMaxSize;
  // A tab bar size that is too small takes the editor's size, already in range by now, not the
  // minimum.
  if (e.TabBarFontSize < e.FontMinSize) e.TabBarFontSize = e.FontSize;
  if (e.TabBarFontSize > e.FontMaxSize) e.TabBarFontSize = e.FontMaxSize;

  ClampTabSize(e);
  e.UseSpacesForTabs = Flag(e.UseSpacesForTabs);
  e.ShowIndentGuides = Flag(e.ShowIndentGuides);
  e.MarkdownPreviewWrap = Flag(e.MarkdownPreviewWrap);
  e.TrimTrailingWhitespaceOnSave = Flag(e.TrimTrailingWhitespaceOnSave);
  if (e.DefaultMarkdownMode < 0 || e.DefaultMarkdownMode > 2) e.DefaultMarkdownMode = 1;
  if (e.WrapCharsColumn < 1) e.WrapCharsColumn = 120;
  if (e.WrapPageColumn < 1) e.WrapPageColumn = 100;

  NormalizeThemeChromeColors(c.Theme);

  // The version ladder: each step only below its number, each ends at its number.
  if (c.ConfigVersion < 3) {
    ClampTabSize(e);
    e.UseSpacesForTabs = Flag(e.UseSpacesForTabs);
    c.ConfigVersion = 3;
  }
  std::string& recent = Document_Core::G_RecentFilesText;
  // Runs at every version, not only during a migration. Line ends are unified first; the trim then
  // removes outer spaces only.
  recent = TrimSpaces(LfLineEnds(recent));
  if (c.ConfigVersion < 4) c.ConfigVersion = 4;
  if (c.ConfigVersion < 5) {
    // Overwrites the stored choice: a record below version 5 that had wrapping off comes out with
    // it on.
    e.MarkdownPreviewWrap = 1;
    c.ConfigVersion = 5;
  }
  if (c.ConfigVersion < 6) {
    e.DefaultMarkdownMode = 1;
    c.ConfigVersion = 6;
  }
  if (c.ConfigVersion < 7) {
    // Steps like this replace a whole group. A record at version 6 gets default log colours here
    // and default assistant settings below, but keeps its Markdown fields.
    SetDefaultLogColors(c.LogColors);
    c.ConfigVersion = 7;
  }
  if (c.ConfigVersion < 8) c.ConfigVersion = 8;
  if (c.ConfigVersion < 9) {
    SetDefaultAiConfig(c.AI);
    c.ConfigVersion = 9;
  }

  // Comes after the ladder, so it checks the group that the step for version 9 may just have
  // filled.
  NormalizeAssistant(c.AI);
  c.ConfigVersion = kConfigVersion;
  return 0;
}

void SetFavoriteFilesJson(std::u16string_view text) {
  const std::u16string_view trimmed = TrimBlanks(text);
  // The new string is built before the assignment, so the text may be a view into
  // G_FavoriteFilesJson itself.
  G_FavoriteFilesJson = trimmed.empty() ? std::u16string(u"[]") : std::u16string(trimmed);
}
