// The Preferences dialog offscreen (search, preview, Apply, Cancel, a failed save) and the
// applied settings and fonts (bounds, the zoom, the live values and the dirty flag).
#include "shell/settings/preferences_window.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <sys/stat.h>

#include "core/document/document_hooks.h"
#include "core/document/session/editor_session.h"
#include "core/document/recent_files.h"
#include "core/document/settings_record.h"
#include "core/work/background_op.h"
#include "platform/os/files/file_calls.h"
#include "platform/os/secret_store.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/windows/ui_windows.h"
#include "tests/support/chat_server.h"
#include "core/text/text_utf.h"
#include "core/work/main_thread_calls.h"
#include "core/work/worker_registry.h"
#include "platform/os/net/curl_library.h"
#include "platform/os/net/http_exchange.h"
#include "shell/assistant/ai_connection_test.h"
#include "shell/assistant/http_request.h"
#include "shell/commands/command_dispatcher.h"
#include "shell/commands/command_services.h"
#include "shell/window/control_numbers.h"
#include "shell/settings/settings_apply.h"
#include "shell/settings/settings_file.h"
#include "shell/startup/session_registry.h"
#include "shell/wiring/settings_slots.h"
#include "sql/engine/duckdb_api.h"
#include "shell/startup/editor_startup.h"
#include "shell/startup/main_loop.h"
#include "shell/wiring/main_window_wiring.h"
#include "tabular/tabular_slots.h"
#include "shell/bars/status_messages.h"
#include "tests/support/loopback_server.h"
#include "tests/support/test_env.h"
#include "view/state/view_metrics.h"
#include "view/wiring/view_settings.h"
#include "view/wiring/view_slots.h"
#include "view/paint/session_viewport.h"
#include "view/state/pane_state.h"

namespace {

namespace fs = std::filesystem;
using Document_Core::G_ConfigDirty;

// Gives each test its own settings folder and the real dialog, and restores the environment, the
// hooks and the settings afterwards. Tests drive the dialog by setting a gadget and then passing
// the matching event to PreferencesGadgetEvent, because setting a gadget alone tells the dialog
// nothing.
class Preferences : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Ui::EnsureGuiContext());
    // The counter gives every test a fresh folder, so a settings file written by one is not found
    // by the next.
    root_ = QuorvexTest::TempDir() + "/prefs-" + std::to_string(counter_++);
    fs::create_directories(root_ + "/program");
    for (const char* var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "DBUS_SESSION_BUS_ADDRESS"}) {
      const char* v = std::getenv(var);
      // An empty optional records that the variable was not set, so TearDown can unset it again
      // instead of leaving an empty value.
      savedEnv_.emplace_back(var, v ? std::optional<std::string>(v) : std::nullopt);
    }
    setenv("XDG_CONFIG_HOME", (root_ + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root_ + "/data").c_str(), 1);
    // Without a session bus no keyring can answer, so the key is kept with a key file on any
    // machine, and its text in the dialog is predictable.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    Platform_Secrets::ResetSecretStoreState();
    // Taken before LoadConfigState, which overwrites AppConfig.
    saved_ = AppConfig;
    savedServices_ = G_CommandServices;
    savedWindowSlots_ = G_EditorWindowSlots;
    savedLoopSlots_ = G_MainLoopSlots;
    savedDocumentHooks_ = Document_Core::G_DocumentHooks;
    savedSessionHooks_ = G_SessionHooks;
    savedViewShell_ = G_ViewShellSlots;
    G_ProgramFolder = root_ + "/program";
    ResetSettingsFileState();
    LoadConfigState();
    // Copies the loaded settings to the live globals such as G_TabSize, so both start out equal.
    ApplyConfigToGlobals(0);
  }
  void TearDown() override {
    if (IsPreferencesWindowOpen()) Ui::CloseWindow(kPreferencesWindow);
    while (Ui::WaitWindowEvent(0) != Ui::Ev_None) {
    }
    // A fault still armed by a test that stopped early would make the next test's file calls fail.
    Platform_Files::ClearFileFaultForTest();
    for (auto& [name, value] : savedEnv_) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
    G_CommandServices = savedServices_;
    G_EditorWindowSlots = savedWindowSlots_;
    G_MainLoopSlots = savedLoopSlots_;
    Document_Core::G_DocumentHooks = savedDocumentHooks_;
    G_SessionHooks = savedSessionHooks_;
    G_ViewShellSlots = savedViewShell_;
    G_HasMainEditorCanvasSlot = nullptr;
    G_DuckDbLibrarySetting = nullptr;
    G_ProgramFolder.clear();
    ResetSettingsFileState();
    ResetEditorFonts();
    AppConfig = saved_;
    // Runs after AppConfig is back, since it copies from there, and before the flags are cleared
    // below, so that nothing it marks is left behind.
    ApplyConfigToGlobals(0);
    G_PreferencesChanged = G_CommittedConfigDirty = 0;
    G_ConfigDirty = 0;
    G_StatusMessage.clear();
  }
  std::string SettingsPath() const { return root_ + "/config/quorvex/settings.json"; }
  // Gives the visible ones in the order they were passed, so an expected list has to follow the
  // order of its argument.
  static std::vector<int> Visible(std::initializer_list<int> gadgets) {
    std::vector<int> shown;
    for (int g : gadgets)
      if (Ui::IsGadgetVisible(g)) shown.push_back(g);
    return shown;
  }

  std::string root_;
  ConfigState saved_;
  CommandServiceSlots savedServices_;
  EditorWindowSlots savedWindowSlots_;
  MainLoopSlots savedLoopSlots_;
  Document_Core::DocumentHooks savedDocumentHooks_;
  SessionHooks savedSessionHooks_;
  ViewShellSlots savedViewShell_;
  std::vector<std::pair<std::string, std::optional<std::string>>> savedEnv_;
  static inline int counter_ = 0;
};

// The input fields of all the pages by gadget number, in the dialog's order rather than sorted:
// 334 comes after 354.
const std::initializer_list<int> kFields = {308, 310, 312, 314, 316, 317, 318, 320, 322, 324, 326, 328, 330, 332,
                                            336, 339, 342, 345, 348, 351, 354, 334, 357, 359, 361, 362, 363, 365,
                                            367, 369};

// Calls the filter directly with several texts in turn. Each call starts again from the full set
// of sections, so "tab" brings back section 1, which "font" had removed.
TEST_F(Preferences, SearchNarrowsSectionsAndFields) {
  ShowPreferencesWindow();
  ASSERT_EQ(IsPreferencesWindowOpen(), 1);
  EXPECT_EQ(Ui::GetWindowTitle(kPreferencesWindow), u"Preferences");
  EXPECT_EQ(Ui::WindowWidth(kPreferencesWindow), 780);
  EXPECT_EQ(G_PreferenceSectionIds, (std::vector<int>{1, 2, 3, 5, 6}));

  FilterPreferenceSections(u"font");
  EXPECT_EQ(G_PreferenceSectionIds, (std::vector<int>{2, 3}));
  FilterPreferenceSections(u"tab");
  EXPECT_EQ(G_PreferenceSectionIds, (std::vector<int>{1, 2}));
  EXPECT_EQ(Visible(kFields), (std::vector<int>{314, 316, 318, 326, 328, 330}));
  EXPECT_TRUE(Ui::IsGadgetVisible(313)) << "a field's label follows it";
  EXPECT_FALSE(Ui::IsGadgetVisible(307));
  FilterPreferenceSections(u"log warn");
  EXPECT_EQ(G_PreferenceSectionIds, (std::vector<int>{5}));
  // Both words have to match the same row; a row with only one of them stays hidden.
  EXPECT_EQ(Visible(kFields), (std::vector<int>{345}));
  EXPECT_TRUE(Ui::IsGadgetVisible(346)) << "the Modify... button follows the row";
  // The shown page moves to a section that is still listed.
  EXPECT_EQ(G_PreferencesPage, 5);
  FilterPreferenceSections(u"no such words");
  // With no match the section list keeps its first entry, so it is never empty, but no field is
  // shown.
  EXPECT_EQ(G_PreferenceSectionIds, (std::vector<int>{1}));
  EXPECT_TRUE(Visible(kFields).empty());
  EXPECT_EQ(G_PreferencesPage, 1);

  // An empty search matches anything. Case, order of blanks and extra blanks do not matter, but
  // each word must be found, so "zebra" alone makes the last case fail.
  EXPECT_EQ(MatchesAllTerms(u"", u"x"), 1);
  EXPECT_EQ(MatchesAllTerms(u"  TAB  size ", u"tab size indent"), 1);
  EXPECT_EQ(MatchesAllTerms(u"tab zebra", u"tab size indent"), 0);
  // There is no section 4, so asking for it must leave all the page containers hidden.
  ShowPreferencePage(4);
  for (int page : {303, 304, 305, 333, 356}) EXPECT_FALSE(Ui::IsGadgetVisible(page));
}

// A preview goes straight into AppConfig. The dialog therefore has to hold the earlier settings
// and keep track of its change in G_PreferencesChanged, apart from G_ConfigDirty, which would lead
// to a save.
TEST_F(Preferences, ThemePreviewsAtOnceAndCancelRestoresIt) {
  G_ConfigDirty = 0;
  ShowPreferencesWindow();
  // Compared as a whole record after Cancel, so a field that the preview touched and Cancel forgot
  // would show.
  const ConfigState before = AppConfig;
  SelectComboText(332, u"Monokai");
  PreferencesGadgetEvent(332, Ui::TypeChange);
  EXPECT_EQ(AppConfig.Theme.Name, u"Monokai");
  EXPECT_EQ(AppConfig.Theme.BgColor, ConfigRgb(39, 40, 34));
  EXPECT_EQ(G_ConfigDirty, 0) << "a preview never marks the settings changed";
  EXPECT_EQ(G_PreferencesChanged, 1);
  ClosePreferencesWindow(0);
  EXPECT_EQ(IsPreferencesWindowOpen(), 0);
  EXPECT_TRUE(AppConfig == before);
  EXPECT_EQ(G_ConfigDirty, 0);
  EXPECT_FALSE(fs::exists(SettingsPath())) << "Cancel writes nothing";
}

// The program ends while the dialog is open with a previewed change: the draft is dropped, and
// the settings file that the end writes (it was missing) holds the settings from before.
TEST_F(Preferences, EndingTheProgramWithTheDialogOpenDropsTheDraft) {
  RegisterSettingsSlots();
  RegisterMainWindowSlots();
  G_ConfigDirty = 0;
  const ConfigState before = AppConfig;
  ShowPreferencesWindow();
  SelectComboText(332, u"Monokai");
  PreferencesGadgetEvent(332, Ui::TypeChange);
  ASSERT_EQ(AppConfig.Theme.Name, u"Monokai") << "previewed";
  // Makes sure the file found after the shutdown was written by it.
  ASSERT_FALSE(fs::exists(SettingsPath()));
  ShutdownEditor();
  EXPECT_EQ(IsPreferencesWindowOpen(), 0);
  EXPECT_TRUE(AppConfig == before);
  ASSERT_TRUE(fs::exists(SettingsPath())) << "a missing settings file is written at the end";
  std::ifstream in(SettingsPath());
  std::stringstream written;
  written << in.rdbuf();
  EXPECT_EQ(written.str().find("Monokai"), std::string::npos) << written.str();
  // The earlier theme has to be there as well, or an empty file would pass the check above.
  EXPECT_NE(written.str().find(Utf16ToUtf8(before.Theme.Name)), std::string::npos);
}

// Apply moves the point that Cancel goes back to. The tab size goes to 8 and is applied, then to 2
// as a preview, and Cancel gives 8, not the size from before the dialog opened.
TEST_F(Preferences, ApplyThenChangeThenCancelReturnsToTheAppliedState) {
  ShowPreferencesWindow();
  Ui::SetGadgetState(316, 8);
  PreferencesGadgetEvent(316, Ui::TypeChange);
  EXPECT_EQ(G_TabSize, 8) << "previewed";
  PreferencesGadgetEvent(370, Ui::TypeLeftClick);  // Apply
  EXPECT_EQ(G_StatusMessage, u"Preferences: applied.");
  // The fixture's folder starts without this file, so Apply has written it.
  ASSERT_TRUE(fs::exists(SettingsPath()));
  Ui::SetGadgetState(316, 2);
  PreferencesGadgetEvent(316, Ui::TypeChange);
  EXPECT_EQ(AppConfig.Editor.TabSize, 2);
  PreferencesGadgetEvent(372, Ui::TypeLeftClick);  // Cancel
  EXPECT_EQ(AppConfig.Editor.TabSize, 8);
  // The live value has to follow the record back, or the editor would go on using 2.
  EXPECT_EQ(G_TabSize, 8);
  EXPECT_EQ(G_ConfigDirty, 0);
}

TEST_F(Preferences, ApplyWithNothingChangedWritesNothing) {
  // Writes the file first, so that there is something to compare before and after.
  ASSERT_EQ(SaveConfigState(), 1);
  struct stat a {}, b {};
  ASSERT_EQ(stat(SettingsPath().c_str(), &a), 0);
  ShowPreferencesWindow();
  // Takes the events that opening the dialog queued out of the way without handling them, so they
  // cannot count as a change.
  while (Ui::WaitWindowEvent(0) != Ui::Ev_None) {
  }
  PreferencesGadgetEvent(370, Ui::TypeLeftClick);
  ASSERT_EQ(stat(SettingsPath().c_str(), &b), 0);
  // A save through a new file would give another inode, and one in place would give another time,
  // so the two checks together cover both ways of writing.
  EXPECT_EQ(a.st_ino, b.st_ino);
  EXPECT_EQ(a.st_mtim.tv_nsec, b.st_mtim.tv_nsec);
  EXPECT_EQ(G_StatusMessage, u"") << "no text is shown";
}

// Uses an injected failure when the file is created, as a full or protected disk would be hard to
// arrange.
TEST_F(Preferences, AFailedSaveSaysSoAndTheNextApplyRetries) {
  ShowPreferencesWindow();
  Ui::SetGadgetState(317, 1);
  PreferencesGadgetEvent(317, Ui::TypeLeftClick);
  Platform_Files::SetFileFaultForTest(Platform_Files::kCallCreate, 1, EACCES);
  PreferencesGadgetEvent(370, Ui::TypeLeftClick);
  EXPECT_EQ(G_StatusMessage, u"Preferences: applied, but settings.json could not be saved.");
  // The change must stay noted: without it the second Apply would take the path for nothing
  // changed and never write the file.
  EXPECT_EQ(G_PreferencesChanged, 1);
  EXPECT_FALSE(fs::exists(SettingsPath()));
  Platform_Files::ClearFileFaultForTest();
  PreferencesGadgetEvent(370, Ui::TypeLeftClick);
  EXPECT_EQ(G_StatusMessage, u"Preferences: applied.");
  EXPECT_TRUE(fs::exists(SettingsPath()));
  EXPECT_EQ(G_PreferencesChanged, 0);
}

TEST_F(Preferences, TheKeyStaysMaskedAndTheLabelsAreRight) {
  // Set before the dialog opens, which fills its fields from AppConfig.
  AppConfig.AI.ApiKey = u"sk-test-41";
  ShowPreferencesWindow();
  EXPECT_EQ(Ui::GetGadgetText(368), u"Temperature (0.0-2.0)");
  EXPECT_EQ(Ui::GetGadgetText(373), u"Kept encrypted with a key file in your user folder (no keyring answered).");
  EXPECT_EQ(G_StatusMessage.find(u"sk-test"), std::u16string::npos);
  Ui::SetGadgetText(365, u"  sk-test-42 ");
  PreferencesGadgetEvent(365, Ui::TypeChange);
  // The blanks around a pasted key are removed on the way to the draft.
  EXPECT_EQ(G_PreferencesDraft.AI.ApiKey, u"sk-test-42");
  // A stored name that the list lacks is added and selected.
  ClosePreferencesWindow(0);
  AppConfig.Editor.FontName = u"Some Mono 3000";
  ShowPreferencesWindow();
  EXPECT_EQ(Ui::GetGadgetText(320), u"Some Mono 3000");
}

// ---- applied settings and fonts

TEST_F(Preferences, FontSizesAreBoundedAndTheZoomStopsAtItsEnds) {
  // The size from the settings is cut to 48 in the record as well as in the live value, so the two
  // do not drift apart.
  AppConfig.Editor.FontSize = 100;
  ApplyConfigToGlobals(0);
  EXPECT_EQ(AppConfig.Editor.FontSize, 48);
  EXPECT_EQ(G_EditorFontSize, 48);
  ASSERT_EQ(LoadEditorFont(100), 1);
  EXPECT_TRUE(Ui::IsFont(G_EditorFont));

  RegisterSettingsSlots();
  RegisterMainWindowSlots();
  TabContext tab;
  EditorSession* session = CreateEditorSession(&tab);
  ASSERT_NE(session, nullptr);
  G_ActiveTab = &tab;
  tab.activeSession = session;
  // The fixture does not keep these hooks, so the test does. The lambda holds the session's
  // pointer and must be gone before the session is destroyed.
  const SessionManagerHooks savedHooks = G_SessionManagerHooks;
  G_SessionManagerHooks.currentSession = [session] { return session; };

  ResetEditorFonts();  // as at start-up: no font loaded yet
  G_EditorFontSize = 48;
  SetConfigFontSize(60);
  ReapplyEditorFont(60);
  // The message gives the size that is used, 48, not the 60 that was asked for.
  EXPECT_EQ(G_StatusMessage, u"Font: 48pt.");
  EXPECT_EQ(G_EditorFontSize, 48);

  // Starts right at the end, so one more step is enough to show the stop. The stored zoom runs
  // from 6 to 72 although the font that is drawn stops at 48.
  SetConfigFontSize(72);
  ExecuteCommand(Cmd_IncreaseFontSize, nullptr);
  EXPECT_EQ(AppConfig.font_size, 72) << "Increase stops at 72";
  SetConfigFontSize(6);
  ExecuteCommand(Cmd_DecreaseFontSize, nullptr);
  EXPECT_EQ(AppConfig.font_size, 6) << "Decrease stops at 6";
  ExecuteCommand(Cmd_ResetFontSize, nullptr);
  EXPECT_EQ(AppConfig.font_size, 10);
  ASSERT_TRUE(fs::exists(SettingsPath())) << "Reset saves";

  // The tab and the hooks let go of the session first, so nothing points to it once it is
  // destroyed.
  G_ActiveTab = nullptr;
  G_SessionManagerHooks = savedHooks;
  DestroyEditorSession(session);
}

// A missing face is not an error: the load still returns 1 with another font, and the status
// message says so, because the user had named the face.
TEST_F(Preferences, UnknownFacesGiveTheSystemFixedPitchFont) {
  AppConfig.Editor.FontName = u"No Such Face 123";
  AppConfig.Editor.FontFallbackName = u"Nor This One 456";
  ASSERT_EQ(LoadEditorFont(12), 1);
  ASSERT_TRUE(Ui::IsFont(G_EditorFont));
  EXPECT_NE(Ui::FontFamily(G_EditorFont), u"No Such Face 123");
  EXPECT_NE(G_StatusMessage.find(u"is installed; using"), std::u16string::npos);
  AppConfig.Editor.TabBarFontName = u"No Such Face 123";
  AppConfig.Editor.TabBarFontFallbackName = u"";
  ASSERT_EQ(LoadTabBarFont(), 1);
  EXPECT_TRUE(Ui::IsFont(G_TabBarFont));
}

// Unlike a face the user chose, a missing default face must not raise a message, or many users
// would see one at every start.
TEST_F(Preferences, TheStartingFacesMissingGiveTheSystemMonospaceFontSilently) {
  ConfigSetDefaults();  // the faces a user who never chose one has
  ASSERT_EQ(AppConfig.Editor.FontName, u"Consolas");
  G_StatusMessage.clear();
  ASSERT_EQ(LoadEditorFont(12), 1);
  // Asking for a face that does not exist, with the monospace flag, gives the system's own choice,
  // which serves as the reference below.
  const int system = Ui::LoadFont(Ui::Any, u"No Such Face 123", 12, Ui::Font_Monospace);
  ASSERT_GE(system, 0);
  // Where one of the default faces is installed there is no substitute, and nothing to compare.
  if (Ui::FontIsSubstitute(G_EditorFont)) {  // neither is installed, as on most Linux systems
    EXPECT_EQ(Ui::FontFamily(G_EditorFont), Ui::FontFamily(system)) << "fontconfig's monospace";
  }
  Ui::FreeFont(system);
  G_TabBarFont = -1;
  ASSERT_EQ(LoadTabBarFont(), 1);
  EXPECT_EQ(G_StatusMessage.find(u"Font:"), std::u16string::npos) << Utf16ToUtf8(G_StatusMessage);
}

// Follows the settings both ways: ApplyPreferencesToEditor carries the draft to the live values
// and leaves the dirty flag alone, and SyncSettingsFromUi carries the live values back and sets it
// when one differs.
TEST_F(Preferences, PreviewsKeepTheDirtyFlagAndTheExitSyncSetsIt) {
  G_WordWrapMode = 0;
  TabContext tab;
  EditorSession* session = CreateEditorSession(&tab);
  ASSERT_NE(session, nullptr);

  G_ConfigDirty = 0;
  // Copied whole, so the wrap fields set next are the draft's only differences.
  G_PreferencesDraft = AppConfig;
  G_PreferencesDraft.Editor.WrapMode = 1;
  G_PreferencesDraft.Editor.WrapCharsColumn = 80;
  // Any value but 0 would do; it shows whether the view was scrolled back.
  PaneStateOf(session).TopLineValue = 7;
  ApplyPreferencesToEditor(session);
  EXPECT_EQ(G_ConfigDirty, 0);
  EXPECT_EQ(G_WordWrapMode, 1);
  EXPECT_EQ(PaneStateOf(session).TopLineValue, 0) << "the mode switch goes back to the top";

  // Now only the column changes, from 80 to 100. The rows break elsewhere, so the painted ones are
  // dropped, but the mode is the same and the scroll position is kept.
  G_PreferencesDraft.Editor.WrapCharsColumn = 100;
  PaneStateOf(session).TopLineValue = 7;
  SessionViewportOf(session).windowStart = 5;
  ApplyPreferencesToEditor(session);
  EXPECT_EQ(PaneStateOf(session).TopLineValue, 7) << "the mode stays";
  EXPECT_EQ(G_WordWrapMode, 1);
  EXPECT_EQ(SessionViewportOf(session).windowStart, -1) << "the painted rows are dropped";
  EXPECT_EQ(G_WrapCharsColumn, 100);
  EXPECT_EQ(G_ConfigDirty, 0);

  SyncSettingsFromUi();
  EXPECT_EQ(G_ConfigDirty, 0) << "nothing differs";
  // Changes the live value alone, as a command outside the dialog would.
  G_TabSize = 2;
  SyncSettingsFromUi();
  EXPECT_EQ(G_ConfigDirty, 1);
  EXPECT_EQ(AppConfig.Editor.TabSize, 2);
  DestroyEditorSession(session);
}

// Shows which source of text wins. An unreachable server comes first, then an error in the reply's
// body, then the transport's own error. "<html>" therefore reads as HTTP 404 after a failed
// request, but as invalid JSON after a good one.
TEST(ConnectionTestOutcome, EachReplyGivesItsLine) {
  const std::u16string url = u"http://h:1/v1/models";
  HttpRequestOutcome ok, refused, notFound;
  refused.unreachable = 1;
  refused.error = u"Could not connect";
  notFound.status = 404;
  notFound.error = u"HTTP 404";
  EXPECT_EQ(ConnectionTestOutcome(url, u"", refused).text, u"Cannot reach http://h:1/v1/models - is the server running?");
  EXPECT_EQ(ConnectionTestOutcome(url, u"{\"error\":{\"message\":\"bad key\"}}", notFound).text, u"Error: bad key");
  EXPECT_EQ(ConnectionTestOutcome(url, u"<html>", notFound).text, u"Error: HTTP 404");
  EXPECT_EQ(ConnectionTestOutcome(url, u"<html>", ok).text, u"Invalid response from server (not valid JSON)");
  // The error may be a plain string as well as an object with a message.
  EXPECT_EQ(ConnectionTestOutcome(url, u"{\"error\":\"busy\"}", ok).text, u"Error: busy");
  EXPECT_EQ(ConnectionTestOutcome(url, u"{}", ok).text, u"Error: No models data array in response");
  // A list without a usable model still counts as connected, with its own wording.
  const ConnectionTestResult none = ConnectionTestOutcome(url, u"{\"data\":[{\"object\":\"model\"}]}", ok);
  EXPECT_EQ(none.text, u"Connected \u2014 0 models loaded on server");
  // Of the four entries the second has no id and the third an empty one, which leaves a and b.
  const ConnectionTestResult two =
      ConnectionTestOutcome(url, u"{\"data\":[{\"id\":\"a\"},{\"name\":\"x\"},{\"id\":\"\"},{\"id\":\"b\"}]}", ok);
  EXPECT_EQ(two.models, (std::vector<std::u16string>{u"a", u"b"})) << "entries without an id are skipped";
  EXPECT_EQ(two.text, u"Connected \u2014 2 model(s) available");
}

// Runs the whole path against a local server: the click starts a worker, and its reply comes back
// to the main thread, which fills the list and the draft.
TEST_F(Preferences, TheConnectionTestListsTheModelsWhenItsReplyArrives) {
  HttpResetShutdownForTest();
  if (!Curl_IsLoaded()) GTEST_SKIP() << "libcurl is not available here";
  QuorvexTest::LoopbackServer server;
  const std::string log = root_ + "/requests.log";
  if (!server.Start(root_, kChatServer, {log})) GTEST_SKIP() << "python3 could not serve";
  ShowPreferencesWindow();
  ASSERT_EQ(IsPreferencesWindowOpen(), 1);
  MainThreadCalls::SetMainThread();
  // No change events are sent for these three fields, so the click itself has to read what is in
  // them.
  Ui::SetGadgetText(359, Utf8ToUtf16("http://127.0.0.1:" + std::to_string(server.port()) + "/ok/v1/"));
  Ui::SetGadgetText(365, u"sk-local");
  Ui::SetGadgetText(361, u"M2");
  PreferencesGadgetEvent(362, Ui::TypeLeftClick);
  // Shown at once, since the request runs on a worker and the click does not wait for it.
  EXPECT_EQ(Ui::GetGadgetText(363).rfind(u"Connecting to http://127.0.0.1:", 0), 0u);
  PreferencesGadgetEvent(362, Ui::TypeLeftClick);  // ignored while the first runs
  // The worker's result is delivered on this thread, so the test has to service the calls while it
  // waits; just sleeping would never see the end.
  MainThreadCalls::ServiceUntil([] { return AiConnectionTestRunning() == 0; });
  while (ReapFinishedWorkers() > 0) MainThreadCalls::Service();
  EXPECT_EQ(Ui::GetGadgetText(363), u"Connected \u2014 2 model(s) available");
  EXPECT_EQ(Ui::CountGadgetItems(361), 2);
  EXPECT_EQ(Ui::GetGadgetText(361), u"m2") << "the remembered choice, matched without case";
  // The server's spelling goes into the draft, not the "M2" that was typed.
  EXPECT_EQ(G_PreferencesDraft.AI.ModelName, u"m2");
  std::ifstream in(log);
  std::string line, all;
  int requests = 0;
  while (std::getline(in, line)) ++requests, all += line;
  // Each request leaves one line in the log, so a count of 1 shows that the second click sent
  // nothing.
  EXPECT_EQ(requests, 1);
  EXPECT_NE(all.find("Bearer sk-local"), std::string::npos) << "the test sends the key to this machine";
}

}  // namespace

