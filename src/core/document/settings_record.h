// The settings record: every persisted preference of the editor in one plain record, its
// defaults and the repair of out-of-range values.
//
// Three instances live for the whole run: `AppConfig`, the live settings every painter and
// command reads; `G_PreferencesDraft`, the copy the Preferences dialog edits; `G_CommittedConfig`,
// the last committed settings. `ConfigSetDefaults` and `ConfigNormalize` act on `AppConfig`; the
// other instances reach them by being copied into it first.
//
// Units: every number is a 64-bit signed integer; a flag holds 0 or 1 after normalisation; a
// colour packs red + 256 * green + 65536 * blue (red in the low byte), and a colour of 0 counts
// as unset where normalisation names a fallback. Texts are UTF-16.
//
// A value-initialised `ConfigState{}` is the cleared record (zeros and empty texts); the defaults
// are written only by `ConfigSetDefaults`. The field lists below are the one description of the
// record: the settings file, the preferences and the themes walk them, so a field is added here
// and nowhere else. Reading and writing the file is the shell's (shell/settings/settings_file.h).
// GUI thread only.
#pragma once

#include <cstdint>
#include <string>

// ---- the field lists: X(name, default) for texts and numbers, X(name, r, g, b) for colours

// In the order of the settings file's "Editor" object (texts interleave with numbers there).
#define QV_EDITOR_FIELDS(TEXT, NUMBER)                                                            \
  TEXT(FontName, u"Consolas") TEXT(FontFallbackName, u"Courier New") NUMBER(FontSize, 10)         \
  NUMBER(FontMinSize, 7) NUMBER(FontMaxSize, 48) TEXT(TabBarFontName, u"Consolas")                \
  TEXT(TabBarFontFallbackName, u"Courier New") NUMBER(TabBarFontSize, 10) NUMBER(TabSize, 4)      \
  NUMBER(UseSpacesForTabs, 0) NUMBER(ShowIndentGuides, 0) NUMBER(WrapMode, 0)                     \
  NUMBER(WrapCharsColumn, 120) NUMBER(WrapPageColumn, 100) NUMBER(MarkdownPreviewWrap, 1)         \
  NUMBER(DefaultMarkdownMode, 1) NUMBER(TrimTrailingWhitespaceOnSave, 0)

// The 76 theme colours in file order, with the defaults of a fresh configuration.
#define QV_THEME_COLORS(X)                                                                        \
  X(BgColor, 43, 43, 43) X(TextColor, 169, 183, 198) X(LineNumberColor, 100, 100, 100)            \
  X(FillerColor, 121, 125, 132) X(CaretColor, 255, 255, 255) X(SelectionColor, 70, 95, 135)       \
  X(SearchHighlightColor, 92, 74, 40) X(LogErrorBgColor, 80, 20, 20)                              \
  X(LogErrorTextColor, 236, 195, 195) X(LogWarnBgColor, 84, 72, 24)                               \
  X(LogWarnTextColor, 232, 218, 168) X(DiffPaneGapColor, 36, 36, 36)                              \
  X(DiffPaneBorderColor, 214, 168, 86) X(DiffLeftHunkBgColor, 57, 51, 45)                         \
  X(DiffLeftActiveBgColor, 83, 71, 58) X(DiffRightHunkBgColor, 49, 58, 70)                        \
  X(DiffRightActiveBgColor, 62, 75, 92) X(DiffRemovedBgColor, 92, 56, 56)                         \
  X(DiffAddedBgColor, 53, 88, 63) X(TabBarBgColor, 32, 36, 40)                                    \
  X(TabBarActiveTextColor, 230, 236, 242) X(TabBarInactiveTextColor, 176, 184, 192)               \
  X(TabBarActiveBgColor, 52, 59, 66) X(TabBarInactiveBgColor, 40, 45, 50)                         \
  X(TabBarActiveAccentColor, 90, 145, 210) X(TabBarDividerColor, 58, 65, 72)                      \
  X(TabBarScrollAreaColor, 34, 38, 42) X(TabBarScrollButtonBgColor, 48, 54, 60)                   \
  X(TabBarScrollButtonEnabledColor, 230, 236, 242) X(TabBarScrollButtonDisabledColor, 110, 118, 126) \
  X(TabBarBottomBorderColor, 60, 68, 76) X(CommandPaletteBgColor, 43, 43, 43)                     \
  X(CommandPaletteInputBgColor, 36, 36, 36) X(CommandPaletteInputTextColor, 228, 228, 228)        \
  X(CommandPaletteListBgColor, 36, 36, 36) X(CommandPaletteListTextColor, 228, 228, 228)          \
  X(CsvHeaderBgColor, 55, 67, 83) X(CsvRowBgColor, 43, 43, 43) X(CsvGridColor, 82, 82, 82)        \
  X(CsvTextColor, 185, 195, 210) X(CsvSelectedRowBgColor, 50, 58, 72)                             \
  X(CsvCellHighlightColor, 70, 95, 135) X(CsvHoverCellColor, 62, 84, 114)                         \
  X(CsvResizeBoundaryActiveColor, 120, 170, 230) X(CsvResizeBoundaryHoverColor, 100, 130, 180)    \
  X(CsvDiffAddedBgColor, 35, 65, 42) X(CsvDiffRemovedBgColor, 75, 38, 38)                         \
  X(CsvDiffModifiedCellColor, 110, 85, 25) X(ToolbarIconBorderColor, 32, 32, 32)                  \
  X(ToolbarIconFgColor, 255, 255, 255) X(ToolbarIconHotFgColor, 255, 255, 255)                    \
  X(ToolbarIconNewBgColor, 46, 128, 87) X(ToolbarIconOpenBgColor, 38, 99, 168)                    \
  X(ToolbarIconSaveBgColor, 144, 104, 44) X(ToolbarIconUndoBgColor, 120, 86, 150)                 \
  X(ToolbarIconRedoBgColor, 120, 86, 150) X(ToolbarIconCutBgColor, 160, 61, 61)                   \
  X(ToolbarIconCopyBgColor, 57, 125, 136) X(ToolbarIconPasteBgColor, 79, 133, 65)                 \
  X(ToolbarIconFindBgColor, 65, 83, 154) X(ToolbarIconReplaceBgColor, 133, 83, 57)                \
  X(HScrollFaceColor, 242, 242, 242) X(HScrollTrackColor, 226, 226, 226)                          \
  X(HScrollLightColor, 255, 255, 255) X(HScrollShadowColor, 188, 188, 188)                        \
  X(HScrollThumbColor, 96, 96, 96) X(HScrollThumbActiveColor, 122, 122, 122)                      \
  X(ScrollOverviewBgColor, 39, 43, 48) X(ScrollOverviewProgressColor, 118, 162, 98)               \
  X(ScrollOverviewDiffProgressColor, 95, 130, 172) X(ScrollOverviewSearchMarkerColor, 176, 134, 74) \
  X(ScrollOverviewDiffMarkerColor, 92, 138, 196) X(ScrollOverviewActiveDiffMarkerColor, 214, 168, 86) \
  X(ScrollOverviewViewportBorderColor, 236, 236, 236) X(LogDedupText, 176, 184, 192)              \
  X(LogDedupBg, 58, 65, 72)

#define QV_LOG_COLORS(X)                                                                          \
  X(log_color_trace, 96, 96, 96) X(log_color_debug, 128, 128, 128) X(log_color_info, 135, 206, 235) \
  X(log_color_warn, 255, 165, 0) X(log_color_error, 255, 68, 68) X(log_color_fatal_fg, 255, 255, 255) \
  X(log_color_fatal_bg, 139, 0, 0)

// The default endpoint: an OpenAI-style server on this machine.
inline constexpr char16_t kDefaultAiEndpoint[] = u"http://localhost:1234/v1";

#define QV_AI_FIELDS(TEXT, NUMBER)                                                                \
  NUMBER(Enabled, 1) TEXT(EndpointUrl, kDefaultAiEndpoint) TEXT(ModelName, u"") TEXT(ApiKey, u"")  \
  NUMBER(TimeoutSec, 30) TEXT(Temperature, u"0.1") TEXT(SystemPrompt, u"")

#define QV_DECLARE_TEXT(name, value) std::u16string name;
#define QV_DECLARE_NUMBER(name, value) int64_t name = 0;
#define QV_DECLARE_COLOR(name, r, g, b) int64_t name = 0;

struct EditorConfig {
  QV_EDITOR_FIELDS(QV_DECLARE_TEXT, QV_DECLARE_NUMBER)
};

struct ThemeConfig {
  std::u16string Name;
  QV_THEME_COLORS(QV_DECLARE_COLOR)
};

struct CsvConfig {
  int64_t GridV2Enabled = 0;
};

struct LogColorConfig {
  QV_LOG_COLORS(QV_DECLARE_COLOR)
};

// ApiKey is the key in clear while the program runs; right after a load it may still hold the
// stored (protected) form, which shell/settings/settings_secret.h opens on first use.
struct AiAssistantConfig {
  QV_AI_FIELDS(QV_DECLARE_TEXT, QV_DECLARE_NUMBER)
};

struct ConfigState {
  int64_t ConfigVersion = 0;  // layout version; normalisation brings it to 9
  EditorConfig Editor;
  ThemeConfig Theme;
  CsvConfig Csv;
  LogColorConfig LogColors;
  AiAssistantConfig AI;
  int64_t font_size = 0;               // points, set by the zoom commands (6..72)
  int64_t hotkey_conflict_warned = 0;  // the shortcut-conflict notice was shown
};

#undef QV_DECLARE_TEXT
#undef QV_DECLARE_NUMBER
#undef QV_DECLARE_COLOR

bool operator==(const EditorConfig& a, const EditorConfig& b);
bool operator==(const ThemeConfig& a, const ThemeConfig& b);
bool operator==(const LogColorConfig& a, const LogColorConfig& b);
bool operator==(const AiAssistantConfig& a, const AiAssistantConfig& b);
bool operator==(const ConfigState& a, const ConfigState& b);

inline constexpr int64_t kConfigVersion = 9;

inline ConfigState AppConfig;
inline ConfigState G_PreferencesDraft;
inline ConfigState G_CommittedConfig;

// The favourite files as the text of a JSON array of paths ("[]" when there are none).
inline std::u16string G_FavoriteFilesJson = u"[]";
// Keeps the favourites' JSON array text (blank-trimmed; "[]" when nothing is left) as the
// settings member "favorite_files".
void SetFavoriteFilesJson(std::u16string_view text);

// A colour from its channels, as every colour of the settings is packed.
constexpr int64_t ConfigRgb(int r, int g, int b) { return int64_t(r) | (int64_t(g) << 8) | (int64_t(b) << 16); }

// Every field of AppConfig to its default (version 9), G_RecentFilesText emptied and
// G_FavoriteFilesJson "[]". Returns 0.
int ConfigSetDefaults();
// The defaults of one group, for the parts of the program that reset a group alone.
void SetDefaultEditorConfig(EditorConfig& editor);
void SetDefaultThemeColors(ThemeConfig& theme);
void SetDefaultLogColors(LogColorConfig& colors);
void SetDefaultAiConfig(AiAssistantConfig& ai);

// Migrates and clamps AppConfig in place (fonts, tabs, flags, chrome colours, the version
// ladder, the assistant bounds) and brings the version to 9. Never fails; a second call changes
// nothing. Also normalises the line ends of G_RecentFilesText. Returns 0.
int ConfigNormalize();

// The chrome-colour repair of normalisation on any theme: colours that are 0 take their
// fallbacks, icon foregrounds without contrast are derived again (step 8 of ConfigNormalize).
void NormalizeThemeChromeColors(ThemeConfig& theme);
