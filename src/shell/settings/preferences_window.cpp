// The Preferences dialog; see preferences_window.h.
#include "shell/settings/preferences_window.h"

#include "core/document/recent_files.h"
#include "core/document/settings_record.h"
#include "core/document/theme_colors.h"
#include "core/text/ascii_text.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/ui_requesters.h"
#include "platform/ui/windows/ui_windows.h"
#include "shell/assistant/ai_connection_test.h"
#include "shell/window/control_numbers.h"
#include "shell/settings/settings_apply.h"
#include "shell/settings/settings_file.h"
#include "shell/settings/settings_secret.h"
#include "shell/bars/status_messages.h"

namespace {

// Builds the Preferences dialog from two tables and moves values between its controls and a draft
// copy of the settings. Opening copies AppConfig into G_CommittedConfig and G_PreferencesDraft; an
// event then reads its control into the draft, and a change is applied to the editor at once.
// Apply and OK copy the draft into AppConfig and the committed copy, while Cancel restores both
// from the committed copy. G_PreferencesUpdating is raised while code fills controls, so that
// their events are not taken for edits. Gadget numbers are the key that joins table rows, controls
// and settings fields.
constexpr int kWindow = kPreferencesWindow;
constexpr int kSearchLabel = 300, kSearchField = 301, kSectionList = 302;
constexpr int kApply = 370, kOk = 371, kCancel = 372, kKeyNote = 373;
constexpr int kTestConnection = 362, kConnectionStatus = 363, kResetLogColors = 334;

// The id is the page number that Control::page and G_PreferencesPage hold, not a list row. AI
// Assistant has id 6 but sits in row 4 of the unfiltered list; G_PreferenceSectionIds translates
// between the two.
struct Section {
  int id;
  int container;
  const char16_t* title;
  const char16_t* keywords;
};
// The section list is searched by these keywords alone, so a word that should bring up a page has
// to be here as well as in the keywords of its field.
const Section kSections[] = {
    {1, 303, u"General", u"general wrap editor line width options tab tabs spaces indent guide guides"},
    {2, 304, u"Editor", u"editor font size family fallback tabbar"},
    {3, 305, u"Colors", u"colors colour color theme fonts dracula monokai light dark"},
    {5, 333, u"Log Colors", u"log colors trace debug info warn warning error fatal"},
    {6, 356, u"AI Assistant", u"ai assistant model lmstudio endpoint timeout temperature llm query"},
};

// The kind decides how a value travels: kIndexCombo stores the row number, kNameCombo the text of
// the chosen item, kSpin a number and kCheck 0 or 1. kSwatch, kButton and kStatus hold nothing
// that ReadControl reads.
enum Kind { kIndexCombo, kNameCombo, kSpin, kCheck, kText, kPassword, kSwatch, kButton, kStatus };

// One control of a page: its gadget, the label beside it (0 none), geometry inside the page,
// the number range of a spin, and the search keywords. A log colour row's gadget is its swatch;
// its "Modify..." button is the next number.
struct Control {
  int gadget, page, label;
  const char16_t* labelText;
  Kind kind;
  int x, y, w, h;
  int minimum, maximum;
  const char16_t* keywords;
};

// A row creates the control, but its value reaches the draft only if NumberOf, TextOf or
// LogColorOf knows the gadget number; the theme, 332, has its own path in ReadTheme. Swatches must
// stay three numbers apart from 336 on, because LogColorOf and PaintPreferenceColorSwatches
// compute with that step.
const Control kControls[] = {
    {308, 1, 307, u"Wrap mode", kIndexCombo, 170, 12, 220, 26, 0, 0, u"wrap mode no wrap chars page window"},
    {310, 1, 309, u"Wrap chars column", kSpin, 170, 52, 110, 26, 1, 1000, u"wrap chars column width soft"},
    {312, 1, 311, u"Wrap page column", kSpin, 170, 92, 110, 26, 1, 1000, u"wrap page column width"},
    {314, 1, 313, u"Indent style", kIndexCombo, 170, 132, 150, 26, 0, 0, u"tab tabs spaces indent style"},
    {316, 1, 315, u"Tab size", kSpin, 170, 172, 110, 26, 1, 16, u"tab size indent width spaces tabs"},
    {317, 1, 0, u"Show indent guides", kCheck, 14, 214, 240, 24, 0, 0, u"indent guides guide structure json xml yaml"},
    {318, 1, 0, u"Trim trailing whitespace on save", kCheck, 14, 244, 280, 24, 0, 0,
     u"trim trailing whitespace save spaces tabs"},
    {320, 2, 319, u"Editor font", kNameCombo, 170, 12, 260, 26, 0, 0, u"editor font family"},
    {322, 2, 321, u"Fallback font", kNameCombo, 170, 52, 260, 26, 0, 0, u"fallback font family"},
    {324, 2, 323, u"Editor font size", kSpin, 170, 92, 110, 26, 4, 72, u"font size editor"},
    {326, 2, 325, u"Tab bar font", kNameCombo, 170, 146, 260, 26, 0, 0, u"tab bar font family"},
    {328, 2, 327, u"Tab fallback", kNameCombo, 170, 186, 260, 26, 0, 0, u"tab fallback font family"},
    {330, 2, 329, u"Tab font size", kSpin, 170, 226, 110, 26, 4, 72, u"tab bar font size"},
    {332, 3, 331, u"Color theme", kNameCombo, 170, 12, 260, 26, 0, 0,
     u"theme color colours dracula monokai github dark light"},
    {336, 5, 335, u"Trace", kSwatch, 170, 12, 60, 24, 0, 0, u"log colors trace"},
    {339, 5, 338, u"Debug", kSwatch, 170, 48, 60, 24, 0, 0, u"log colors debug"},
    {342, 5, 341, u"Info", kSwatch, 170, 84, 60, 24, 0, 0, u"log colors info"},
    {345, 5, 344, u"Warn", kSwatch, 170, 120, 60, 24, 0, 0, u"log colors warn warning"},
    {348, 5, 347, u"Error", kSwatch, 170, 156, 60, 24, 0, 0, u"log colors error"},
    {351, 5, 350, u"Fatal (text)", kSwatch, 170, 192, 60, 24, 0, 0, u"log colors fatal text fg"},
    {354, 5, 353, u"Fatal (background)", kSwatch, 170, 228, 60, 24, 0, 0, u"log colors fatal background bg"},
    {kResetLogColors, 5, 0, u"Reset to default", kButton, 14, 274, 200, 30, 0, 0, u"log colors reset default defaults"},
    {357, 6, 0, u"Enable AI Assistant", kCheck, 14, 14, 260, 24, 0, 0, u"ai assistant enable disable llm lmstudio"},
    {359, 6, 358, u"Endpoint URL", kText, 170, 50, 320, 26, 0, 0, u"ai assistant endpoint url server localhost host"},
    {361, 6, 360, u"Model name", kNameCombo, 170, 86, 320, 26, 0, 0, u"ai assistant model name llm"},
    {kTestConnection, 6, 0, u"Test Connection / Fetch Models", kButton, 170, 122, 220, 28, 0, 0,
     u"ai assistant test connection fetch models"},
    {kConnectionStatus, 6, 0, u"", kStatus, 170, 156, 350, 22, 0, 0, u"ai assistant connection status"},
    {365, 6, 364, u"API Key (optional)", kPassword, 170, 188, 320, 26, 0, 0,
     u"ai assistant api key token secret password"},
    {367, 6, 366, u"Timeout (seconds)", kSpin, 170, 244, 110, 26, 1, 300, u"ai assistant timeout seconds wait"},
    {369, 6, 368, u"Temperature (0.0-2.0)", kText, 170, 280, 110, 26, 0, 0,
     u"ai assistant temperature creativity randomness"},
};

// The position is the stored WrapMode value, so "Wrap by Window" is 2; reordering these would
// change the meaning of saved settings.
const char16_t* const kWrapModes[] = {u"No Wrap", u"Wrap by Characters", u"Wrap by Window", u"Wrap by Page"};
// The row is stored as UseSpacesForTabs: 0 for tabs, 1 for spaces.
const char16_t* const kIndentStyles[] = {u"Tabs", u"Spaces"};
const char16_t* const kEditorFonts[] = {u"Consolas", u"Cascadia Mono", u"JetBrains Mono", u"Fira Code", u"Courier New"};
const char16_t* const kFallbackFonts[] = {u"Courier New", u"Consolas", u"Cascadia Mono"};

int64_t* LogColorOf(ConfigState& c, int swatch) {
  LogColorConfig& l = c.LogColors;
  int64_t* all[] = {&l.log_color_trace, &l.log_color_debug, &l.log_color_info, &l.log_color_warn,
                    &l.log_color_error, &l.log_color_fatal_fg, &l.log_color_fatal_bg};
  // Swatches are three numbers apart, so 345 gives (345 - 336) / 3 = 3, the warn colour. The order
  // of the array must match the order of the swatch rows in kControls.
  const int row = (swatch - 336) / 3;
  return row >= 0 && row < 7 ? all[row] : nullptr;
}

// Returns a pointer into the given settings, so one mapping serves both filling a control and
// storing its value. Null means that the gadget holds no number, and callers then try TextOf.
int64_t* NumberOf(ConfigState& c, int gadget) {
  EditorConfig& e = c.Editor;
  switch (gadget) {
    case 308: return &e.WrapMode;
    case 310: return &e.WrapCharsColumn;
    case 312: return &e.WrapPageColumn;
    case 314: return &e.UseSpacesForTabs;
    case 316: return &e.TabSize;
    case 317: return &e.ShowIndentGuides;
    case 318: return &e.TrimTrailingWhitespaceOnSave;
    case 324: return &e.FontSize;
    case 330: return &e.TabBarFontSize;
    case 357: return &c.AI.Enabled;
    case 367: return &c.AI.TimeoutSec;
    default: return nullptr;
  }
}

// The text counterpart of NumberOf. The theme combo is left out because choosing a theme changes
// the palette as well as the name. Temperature is kept as text, exactly as typed apart from outer
// blanks.
std::u16string* TextOf(ConfigState& c, int gadget) {
  EditorConfig& e = c.Editor;
  switch (gadget) {
    case 320: return &e.FontName;
    case 322: return &e.FontFallbackName;
    case 326: return &e.TabBarFontName;
    case 328: return &e.TabBarFontFallbackName;
    case 359: return &c.AI.EndpointUrl;
    case 361: return &c.AI.ModelName;
    case 365: return &c.AI.ApiKey;
    case 369: return &c.AI.Temperature;
    default: return nullptr;
  }
}

// A swatch row answers to two numbers, its own and that of its "Modify..." button, so 337 finds
// the row of 336. Null for a gadget outside the table, such as a label or the key note.
const Control* ControlOf(int gadget) {
  for (const Control& c : kControls)
    if (c.gadget == gadget || (c.kind == kSwatch && c.gadget + 1 == gadget)) return &c;
  return nullptr;
}

std::u16string Trimmed(const std::u16string& s) { return std::u16string(TrimBlanks(s)); }

std::u16string LowerTrimmed(const std::u16string& s) { return AsciiLowerCopy(TrimBlanks(s)); }

// Every face the font drop-downs offer: the listed ones, then the installed fixed-pitch families.
void FillFontCombo(int gadget, const char16_t* const* names, size_t count,
                   const std::vector<std::u16string>& installed) {
  std::vector<std::u16string> items;
  for (size_t i = 0; i < count; ++i) items.push_back(names[i]);
  for (const std::u16string& family : installed) {
    bool listed = false;
    // The comparison ignores case and runs over the growing list, so a family that is already
    // listed, or reported twice, appears once.
    for (const std::u16string& item : items) listed = listed || AsciiEqualIgnoreCase(item, family);
    if (!listed) items.push_back(family);
  }
  for (const std::u16string& item : items) Ui::AddGadgetItem(gadget, -1, item);
}

void FillSwatch(int swatch, int64_t color) {
  // Nothing is drawn unless the canvas accepts drawing, and StopDrawing is reached only after a
  // successful start, which keeps the two paired.
  if (!Ui::IsGadget(swatch) || !Ui::StartDrawingCanvas(swatch)) return;
  Ui::Box(0, 0, Ui::GadgetWidth(swatch), Ui::GadgetHeight(swatch), int(color));
  Ui::StopDrawing();
}

void CreateControls() {
  const Ui::Place search{kWindow, -1, 12, 12, 56, 22};
  Ui::TextGadget(kSearchLabel, search, u"Search:");
  Ui::StringGadget(kSearchField, {kWindow, -1, 70, 8, 698, 24}, u"");
  Ui::ListViewGadget(kSectionList, {kWindow, -1, 12, 44, 190, 450});
  const std::vector<std::u16string> installed = Ui::FixedPitchFontFamilies();
  for (const Section& s : kSections) {
    // Each page is a container at the same place, so showing one and hiding the rest switches
    // pages. Control positions in the table are relative to this container.
    Ui::ContainerGadget(s.container, {kWindow, -1, 214, 44, 554, 450}, 0);
    for (const Control& c : kControls) {
      if (c.page != s.id) continue;
      const Ui::Place at{kWindow, s.container, c.x, c.y, c.w, c.h};
      if (c.label) {
        Ui::TextGadget(c.label, {kWindow, s.container, 14, c.y + 4, 140, 22}, c.labelText);
      }
      switch (c.kind) {
        case kIndexCombo:
          Ui::ComboBoxGadget(c.gadget, at);
          if (c.gadget == 308)
            for (const char16_t* item : kWrapModes) Ui::AddGadgetItem(c.gadget, -1, item);
          else
            for (const char16_t* item : kIndentStyles) Ui::AddGadgetItem(c.gadget, -1, item);
          break;
        case kNameCombo:
          // Only the model name can be typed freely. Its list starts empty here; SelectComboText
          // adds the stored name when the draft is loaded.
          Ui::ComboBoxGadget(c.gadget, at, c.gadget == 361 ? Ui::Combo_Editable : 0);
          if (c.gadget == 320 || c.gadget == 326) FillFontCombo(c.gadget, kEditorFonts, 5, installed);
          if (c.gadget == 322 || c.gadget == 328) FillFontCombo(c.gadget, kFallbackFonts, 3, installed);
          if (c.gadget == 332)
            for (std::u16string_view name : kBuiltInThemeNames) Ui::AddGadgetItem(c.gadget, -1, std::u16string(name));
          break;
        case kSpin: Ui::SpinGadget(c.gadget, at, c.minimum, c.maximum); break;
        case kCheck: Ui::CheckBoxGadget(c.gadget, at, c.labelText); break;
        case kText: Ui::StringGadget(c.gadget, at, u""); break;
        case kPassword: Ui::StringGadget(c.gadget, at, u"", Ui::String_Password); break;
        case kSwatch:
          Ui::CanvasGadget(c.gadget, at);
          Ui::ButtonGadget(c.gadget + 1, {kWindow, s.container, 240, c.y, 100, 26}, u"Modify...");
          break;
        case kButton: Ui::ButtonGadget(c.gadget, at, c.labelText); break;
        case kStatus: Ui::TextGadget(c.gadget, at, u""); break;
      }
    }
    // The note has no row in kControls, so it is placed by hand in the gap between the API key
    // field, which ends at 214, and the timeout at 244. FilterPreferenceFields has to hide it
    // separately for the same reason.
    if (s.id == 6) Ui::TextGadget(kKeyNote, {kWindow, s.container, 14, 216, 530, 22}, ApiKeyStorageNote(), Ui::Text_Right);
  }
  Ui::ButtonGadget(kApply, {kWindow, -1, 460, 514, 96, 30}, u"Apply");
  Ui::ButtonGadget(kOk, {kWindow, -1, 564, 514, 96, 30}, u"OK");
  Ui::ButtonGadget(kCancel, {kWindow, -1, 668, 514, 96, 30}, u"Cancel");
}

// Hides or shows a whole row: the control, its label and, for a swatch, its button. A 0 stands for
// a part the row lacks and is skipped. Rows are not moved, so filtered pages keep gaps.
void ShowField(const Control& c, bool show) {
  for (int g : {c.gadget, c.label, c.kind == kSwatch ? c.gadget + 1 : 0})
    if (g > 0 && Ui::IsGadget(g)) Ui::HideGadget(g, !show);
}

// Reads one value control into the draft; true when the draft changed.
bool ReadControl(const Control& c) {
  ConfigState& d = G_PreferencesDraft;
  if (int64_t* number = NumberOf(d, c.gadget)) {
    int64_t v = Ui::GetGadgetState(c.gadget);
    // The states are reduced to 0 or 1 before the comparison, so another nonzero state is not
    // mistaken for a change. For the indent style, everything but row 1 becomes 0, including -1
    // for no selection.
    if (c.kind == kCheck) v = v != 0 ? 1 : 0;
    if (c.gadget == 314) v = v == 1 ? 1 : 0;
    // A combo without a selection reports -1, which must not replace the stored wrap mode.
    if (c.kind == kIndexCombo && v < 0) return false;
    if (*number == v) return false;
    *number = v;
    return true;
  }
  if (std::u16string* text = TextOf(d, c.gadget)) {
    std::u16string v = Ui::GetGadgetText(c.gadget);
    // Typed text loses its outer blanks, so adding a trailing space is not a change. Font names
    // come from the list and are taken as they are; the model name is a combo too, but can be
    // typed.
    if (c.kind != kNameCombo || c.gadget == 361) v = Trimmed(v);
    if (*text == v) return false;
    *text = v;
    return true;
  }
  return false;
}

// The theme drop-down: a built-in name applies its palette, another name is kept with the
// Default Dark palette under it.
bool ReadTheme() {
  const std::u16string name = Ui::GetGadgetText(332);
  if (name == G_PreferencesDraft.Theme.Name) return false;
  if (!ApplyThemeByName(&G_PreferencesDraft, name)) G_PreferencesDraft.Theme.Name = name;
  // Selecting the item in code could come back as a change event and read the theme again, so
  // events are held off while the combo is set to the name the draft ended up with.
  G_PreferencesUpdating = 1;
  SelectComboText(332, G_PreferencesDraft.Theme.Name);
  G_PreferencesUpdating = 0;
  return true;
}

// Called after the draft has been edited: it notes that there is something to save, which makes
// CommitPreferencesDraft write the file, and shows the result in the editor before Apply.
void Changed() {
  G_PreferencesChanged = 1;
  ApplyPreferencesToEditor(nullptr);
}

}  // namespace

int IsPreferencesWindowOpen() { return Ui::HasGuiContext() && Ui::IsWindow(kWindow) ? 1 : 0; }

void ShowPreferencesWindow() {
  // A second call only brings the window forward; going on would overwrite the draft and lose the
  // edits in progress.
  if (IsPreferencesWindowOpen()) {
    Ui::ActivateWindow(kWindow);
    return;
  }
  // These two adjust AppConfig before it is copied, so that the committed copy and the draft start
  // equal and Cancel returns to the adjusted values.
  OpenStoredApiKey(AppConfig);
  ConfigNormalize();
  G_CommittedConfig = AppConfig;
  G_PreferencesDraft = AppConfig;
  // The dirty flag is remembered with the settings, so Cancel can also put back whether a save was
  // pending before the dialog opened.
  G_CommittedConfigDirty = Document_Core::G_ConfigDirty;
  G_PreferencesChanged = 0;
  G_PreferencesPage = 1;
  const int owner = Ui::IsWindow(kMainWindow) ? kMainWindow : -1;
  if (Ui::OpenWindow(kWindow, 0, 0, kPreferencesWidth, kPreferencesHeight, u"Preferences",
                     Ui::Window_ScreenCentered | Ui::Window_Dialog, owner) != kWindow)
    return;
  CreateControls();
  PopulatePreferencesFromDraft();
  FilterPreferenceSections(u"");
  ShowPreferencePage(G_PreferencesPage);
  // What filling the controls queued are echoes of the draft, not changes.
  Ui::DiscardWindowEvents(kWindow);
}

void ShowPreferencePage(int page) {
  if (!IsPreferencesWindowOpen()) return;
  G_PreferencesPage = page;
  for (const Section& s : kSections) Ui::HideGadget(s.container, s.id != page);
}

// The draft is committed or reverted while the window still exists, then the window closes and the
// focus goes back to the editor. OK closes it even when saving failed; the status message then
// tells the user.
void ClosePreferencesWindow(int commit) {
  if (!IsPreferencesWindowOpen()) return;
  if (commit) CommitPreferencesDraft();
  else RevertPreferencesDraft();
  Ui::CloseWindow(kWindow);
  if (Ui::IsGadget(Gadget_EditorCanvas)) Ui::SetActiveGadget(Gadget_EditorCanvas);
}

void PreferencesGadgetEvent(int gadget, int eventType) {
  if (G_PreferencesUpdating || !IsPreferencesWindowOpen()) return;
  if (gadget == kSearchField) {
    if (eventType == Ui::TypeChange) FilterPreferenceSections(Ui::GetGadgetText(kSearchField));
    return;
  }
  if (gadget == kSectionList) {
    const int64_t row = Ui::GetGadgetState(kSectionList);
    // The list may have no selection, and its rows shift with the search, so the row is checked
    // and then translated to a page id.
    if (row >= 0 && row < int64_t(G_PreferenceSectionIds.size())) {
      ShowPreferencePage(G_PreferenceSectionIds[size_t(row)]);
      FilterPreferenceFields(Ui::GetGadgetText(kSearchField));
    }
    return;
  }
  if (gadget == kApply) {
    if (eventType == Ui::TypeLeftClick) CommitPreferencesDraft();
    return;
  }
  if (gadget == kOk || gadget == kCancel) {
    if (eventType == Ui::TypeLeftClick) ClosePreferencesWindow(gadget == kOk ? 1 : 0);
    return;
  }
  if (gadget == kTestConnection) {
    if (eventType == Ui::TypeLeftClick) AiTestConnection();
    return;
  }
  if (gadget == kResetLogColors) {
    if (eventType != Ui::TypeLeftClick) return;
    SetDefaultLogColors(G_PreferencesDraft.LogColors);
    PaintPreferenceColorSwatches();
    Changed();
    return;
  }
  const Control* c = ControlOf(gadget);
  if (!c) return;
  if (c->kind == kSwatch) {
    // Only the button opens the colour dialog; a click on the swatch itself does nothing.
    if (gadget != c->gadget + 1 || eventType != Ui::TypeLeftClick) return;
    int64_t* color = LogColorOf(G_PreferencesDraft, c->gadget);
    const int64_t picked = PickColor(kWindow, *color);
    // PickColor answers -1 when the dialog is cancelled, and the old colour then stays.
    if (picked >= 0) *color = picked;
    PaintPreferenceColorSwatches();
    Changed();
    return;
  }
  // The event type is not checked here. Both readers compare the control with the draft, so an
  // event that changed nothing returns false and applies nothing.
  if (gadget == 332 ? ReadTheme() : ReadControl(*c)) Changed();
}

void CommitPreferencesDraft() {
  AppConfig = G_PreferencesDraft;
  // Normalizing may alter values, so the result is copied back to the draft and the committed copy
  // and all three agree. After Apply, a later Cancel goes back to this state, not to the one from
  // when the window opened.
  ConfigNormalize();
  G_PreferencesDraft = AppConfig;
  G_CommittedConfig = AppConfig;
  // The file is written even without edits when it does not exist yet. After a failed save
  // G_PreferencesChanged stays 1, so the next Apply or OK tries again, although the new settings
  // are already in use.
  if (G_PreferencesChanged || SettingsFileMissing()) {
    Document_Core::MarkSettingsDirty();
    const int saved = SaveConfigState();
    G_CommittedConfigDirty = Document_Core::G_ConfigDirty;
    G_PreferencesChanged = saved ? 0 : 1;
    ShowStatusMessage(saved ? u"Preferences: applied." : u"Preferences: applied, but settings.json could not be saved.",
                      2500);
  } else {
    G_CommittedConfigDirty = Document_Core::G_ConfigDirty;
    G_PreferencesChanged = 0;
  }
}

void RevertPreferencesDraft() {
  AppConfig = G_CommittedConfig;
  G_PreferencesDraft = G_CommittedConfig;
  ApplyPreferencesToEditor(nullptr);
  // Restored last, so that whatever applying the old settings does to the flag is overridden and
  // Cancel leaves no pending save of its own.
  Document_Core::G_ConfigDirty = G_CommittedConfigDirty;
  G_PreferencesChanged = 0;
}

void PopulatePreferencesFromDraft() {
  if (!IsPreferencesWindowOpen()) return;
  G_PreferencesUpdating = 1;
  const ConfigState& d = G_PreferencesDraft;
  Ui::SetGadgetText(kSearchField, u"");
  for (const Control& c : kControls) {
    ConfigState& draft = G_PreferencesDraft;
    // Tries the number mapping first and then the text mapping; rows in neither, such as buttons
    // and swatches, are passed over. Swatches and the theme are handled after the loop.
    if (const int64_t* number = NumberOf(draft, c.gadget)) {
      Ui::SetGadgetState(c.gadget, *number);
    } else if (const std::u16string* text = TextOf(draft, c.gadget)) {
      if (c.kind == kNameCombo) SelectComboText(c.gadget, *text);
      else Ui::SetGadgetText(c.gadget, *text);
    }
  }
  SelectComboText(332, d.Theme.Name);
  PaintPreferenceColorSwatches();
  Ui::SetGadgetText(kConnectionStatus, u"");
  G_PreferencesUpdating = 0;
}

// Every word of the query must occur somewhere in the keywords, in any order, ignoring ASCII case,
// and parts of words count: "colo" finds "colors". An empty query matches everything. For "tab
// size" with two spaces the terms are "tab", an empty one that is skipped, and "size".
int MatchesAllTerms(const std::u16string& query, const std::u16string& keywords) {
  const std::u16string q = LowerTrimmed(query);
  const std::u16string k = AsciiLowerCopy(keywords);
  size_t start = 0;
  while (start <= q.size()) {
    size_t end = q.find(u' ', start);
    if (end == std::u16string::npos) end = q.size();
    const std::u16string term = Trimmed(q.substr(start, end - start));
    if (!term.empty() && k.find(term) == std::u16string::npos) return 0;
    start = end + 1;
  }
  return 1;
}

void FilterPreferenceSections(const std::u16string& search) {
  if (!IsPreferencesWindowOpen()) return;
  G_PreferencesUpdating = 1;
  Ui::ClearGadgetItems(kSectionList);
  G_PreferenceSectionIds.clear();
  for (const Section& s : kSections) {
    if (!MatchesAllTerms(search, s.keywords)) continue;
    Ui::AddGadgetItem(kSectionList, -1, s.title);
    G_PreferenceSectionIds.push_back(s.id);
  }
  // The list is never left empty, because the code below takes element 0 when the current page is
  // not found.
  if (G_PreferenceSectionIds.empty()) {
    Ui::AddGadgetItem(kSectionList, -1, u"General");
    G_PreferenceSectionIds.push_back(1);
  }
  // The current page stays selected if it is still listed; otherwise the first match is shown.
  // Searching "log" from page 1 leaves only id 5, so row 0 opens Log Colors. Clearing the search
  // then keeps that page, now in row 3.
  size_t row = 0;
  for (size_t i = 0; i < G_PreferenceSectionIds.size(); ++i)
    if (G_PreferenceSectionIds[i] == G_PreferencesPage) row = i;
  Ui::SetGadgetState(kSectionList, int64_t(row));
  ShowPreferencePage(G_PreferenceSectionIds[row]);
  FilterPreferenceFields(search);
  G_PreferencesUpdating = 0;
}

void FilterPreferenceFields(const std::u16string& search) {
  if (!IsPreferencesWindowOpen()) return;
  // Fields of all pages are filtered, not just those of the visible one, so a page switched to
  // later already shows the right rows.
  for (const Control& c : kControls) ShowField(c, MatchesAllTerms(search, c.keywords) != 0);
  if (Ui::IsGadget(kKeyNote)) Ui::HideGadget(kKeyNote, !MatchesAllTerms(search, ControlOf(365)->keywords));
}

void SelectComboText(int gadget, const std::u16string& text) {
  const int n = Ui::CountGadgetItems(gadget);
  for (int i = 0; i < n; ++i) {
    if (AsciiEqualIgnoreCase(Ui::GetGadgetItemText(gadget, i), text)) {
      Ui::SetGadgetState(gadget, i);
      return;
    }
  }
  // A stored value missing from the list, such as a font that is not installed, is added and
  // selected instead of being replaced by another. The new item's row is n, the count taken before
  // adding.
  Ui::AddGadgetItem(gadget, -1, text);
  Ui::SetGadgetState(gadget, n);
}

void PaintPreferenceColorSwatches() {
  // The loop visits 336, 339 and so on up to 354, seven swatches that LogColorOf maps to rows 0 to
  // 6, so its result is never null here.
  for (int swatch = 336; swatch <= 354; swatch += 3) FillSwatch(swatch, *LogColorOf(G_PreferencesDraft, swatch));
}

int64_t PickColor(int ownerWindow, int64_t color) {
  if (!G_CustomColors.empty()) Ui::SetCustomColors(G_CustomColors);
  const int picked = Ui::ColorRequester(int(color), ownerWindow);
  // The custom colours are kept for the next call even when the dialog was cancelled.
  G_CustomColors = Ui::CustomColors();
  return picked < 0 ? -1 : picked;
}

// Changes only the check mark, not the draft. The flag stops events raised during the change, and
// the discard drops those left in the queue, along with any others waiting for this window.
void SetPreferenceCheckBox(int gadget, int checked) {
  if (!IsPreferencesWindowOpen() || !Ui::IsGadget(gadget)) return;
  G_PreferencesUpdating = 1;
  Ui::SetGadgetState(gadget, checked ? 1 : 0);
  G_PreferencesUpdating = 0;
  Ui::DiscardWindowEvents(kWindow);
}
