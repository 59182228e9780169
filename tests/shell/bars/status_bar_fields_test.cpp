// The status bar's fields and popups on the main window offscreen: the field under a column of
// the status text, the popup a click opens (one for two quick clicks), the menus' checks from the
// active session, and each choice applied to the session or the settings.
#include "shell/bars/status_bar_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/document/recent_files.h"
#include "core/document/settings_record.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/windows/ui_menus.h"
#include "platform/ui/windows/ui_windows.h"
#include "shell/window/control_numbers.h"
#include "shell/bars/main_toolbar.h"
#include "shell/window/main_window.h"
#include "tests/shell/shell_fixture.h"
#include "shell/bars/status_messages.h"
#include "shell/wiring/ui_hooks.h"
#include "view/wiring/view_settings.h"

namespace {

// The first test maps columns of plain status text to field numbers; the others click on the real
// control. A click goes through HandleStatusBarClickAt to a popup, where the fixture's hook
// records the entries and returns `choice` as the user's pick, which is then applied to the
// session or the settings. Time comes from `now` through G_StatusClockForTest, so tests decide how
// quick two clicks are. The menus in G_StatusPopupMenus are numbered like the fields, 0 being the
// full menu. Their checks are current only after UpdateStatusBarMenuStates.
constexpr char16_t kLine[] = u"Line: 12    Column: 3    Enc: UTF-8 BOM    EOL: CRLF    Tab: 4 Tabs    [Open in Grid]";

TEST(StatusTextFields, AColumnLiesInTheFieldWhoseLabelStartsBeforeIt) {
  const std::u16string text = kLine;
  // Columns count from 1 while find counts from 0, hence the added 1. "Enc:" is found at 25 and so
  // starts at column 26; its field ends with the M of BOM at column 39, and column 40 is the first
  // space after it.
  auto column = [&](std::u16string_view piece, int offset) { return int64_t(text.find(piece)) + 1 + offset; };
  // Fields are 1 encoding, 2 line ends, 3 tabs and 4 the grid link. The line and column numbers at
  // the front, like the gaps, give 0.
  const struct {
    int64_t column;
    int field;
  } cases[] = {
      {1, 0},                          // "Line:"
      {column(u"Column", 0), 0},
      {column(u"Enc:", 0), 1},         // the label's first character
      {column(u"BOM", 2), 1},          // the field's last character
      {column(u"    EOL", 0), 0},      // the four spaces belong to no field
      {column(u"CRLF", 3), 2},
      {column(u"Tab:", 5), 3},
      {column(u"[Open", 0), 4},
      {column(u"Grid]", 4), 4},
  };
  for (const auto& c : cases) EXPECT_EQ(StatusTextFieldAtColumn(text, c.column), c.field) << c.column;
  // The text has 9 characters, so column 9 is its last one and still in the field.
  EXPECT_EQ(StatusTextFieldAtColumn(u"enc: ansi", 9), 1) << "ignoring case, to the end";
  // "Encoding Errors" begins with the same letters as "Enc:" but is a field of its own, 5.
  EXPECT_EQ(StatusTextFieldAtColumn(u"Line: 1    Encoding Errors: 2/5 (F4)", 20), 5);
  EXPECT_EQ(StatusTextFieldAtColumn(u"", 1), 0);
}

class StatusBarFields : public ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    ASSERT_TRUE(Ui::EnsureGuiContext());
    saved_ = AppConfig;
    ConfigSetDefaults();
    // Old menu numbers are forgotten before the menus are built anew for this window.
    for (int& menu : G_StatusPopupMenus) menu = 0;
    ASSERT_NE(OpenMainWindow(kMainWindowWidth, kMainWindowHeight), 0);
    CreateSqlBar();
    BuildStatusBarPopupMenus();
    Ui::ShowWindow(kMainWindow);
    Ui::ProcessPendingEvents();
    now += 1000;  // well after the last click any earlier test made
    // `now` is static, so the lambda can read it without capturing the fixture.
    G_StatusClockForTest = [] { return now; };
    // Takes the place of showing a menu, which would wait for a user. The entries are copied for
    // later checks, and a choice of 0 means nothing was picked.
    Ui::SetPopupMenuHook([this](const std::vector<Ui::MenuEntry>& entries) {
      shown.push_back(entries);
      return choice;
    });
    session = NewTab();
    SetActiveSession(session, &tab);
  }
  void TearDown() override {
    // The hook holds `this`, so it has to go before the fixture does.
    Ui::SetPopupMenuHook(nullptr);
    G_StatusClockForTest = nullptr;
    Ui::CloseWindow(kMainWindow);
    for (int& menu : G_StatusPopupMenus) {
      // A menu may already have gone with the window, so its number is tested before it is freed.
      if (menu && Ui::IsMenu(menu)) Ui::FreeMenu(menu);
      menu = 0;
    }
    G_MainMenuBar = 0;
    G_ToolbarHeightCache = 0;
    G_UiHooks = UiHooks{};
    // Menu choices write to these globals as well as to AppConfig, so both are put back.
    G_TabSize = 4;
    G_UseSpacesForTabs = 0;
    Document_Core::G_ConfigDirty = 0;
    AppConfig = saved_;
    while (Ui::WaitWindowEvent(0) != Ui::Ev_None) {
    }
    ShellFixture::TearDown();
  }
  // A click on the status line on the second character of the piece, where it is drawn.
  int ClickOn(std::u16string_view piece) {
    // Aims at the second character, so that rounding at the label's left edge cannot hit the gap
    // before it. The find gives the first occurrence, so the piece must be in the text.
    const int index = int(Ui::GetGadgetText(Gadget_StatusBar).find(piece)) + 1;
    // Walks right one pixel at a time until the control reports that character, which avoids
    // assuming any font width. The offset is then turned into window coordinates.
    int x = 0;
    while (x < Ui::GadgetWidth(Gadget_StatusBar) && Ui::GadgetTextIndexAt(Gadget_StatusBar, x) != index) ++x;
    return HandleStatusBarClickAt(Ui::GadgetX(Gadget_StatusBar) + x, Ui::GadgetY(Gadget_StatusBar) + 2);
  }
  // Separators have the id 0 and are not counted.
  static int Items(const std::vector<Ui::MenuEntry>& entries) {
    int n = 0;
    for (const Ui::MenuEntry& e : entries) n += e.id != 0;
    return n;
  }
  // An id that is not in the menu counts as unchecked.
  static bool Checked(const std::vector<Ui::MenuEntry>& entries, int id) {
    for (const Ui::MenuEntry& e : entries)
      if (e.id == id) return e.checked;
    return false;
  }

  // Shared by the tests and moved forward only, so a click in one test is not taken as a quick
  // repeat of one in another.
  static inline int64_t now = 1000;
  int choice = 0;
  std::vector<std::vector<Ui::MenuEntry>> shown;
  EditorSession* session = nullptr;
  ConfigState saved_;
};

TEST_F(StatusBarFields, QuickClicksOpenOnePopupAndEachFieldItsOwn) {
  Ui::SetGadgetText(Gadget_StatusBar, kLine);
  EXPECT_EQ(ClickOn(u"Enc:"), 1);
  // A click 100 after the one that opened a popup still counts as handled, returning 1, but opens
  // nothing.
  now += 100;
  EXPECT_EQ(ClickOn(u"Enc:"), 1) << "swallowed";
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(Items(shown[0]), 4) << "the four encodings";
  EXPECT_EQ(shown[0][1].text, u"UTF-16 LE");
  // A gap of 150 is enough for the next popup to open.
  now += 150;
  EXPECT_EQ(ClickOn(u"Line"), 1);
  ASSERT_EQ(shown.size(), 2u);
  // The 11 are the 4 encodings, the 5 tab items and 2 line ends.
  EXPECT_EQ(Items(shown[1]), 11) << "the full menu";
  now += 150;
  EXPECT_EQ(ClickOn(u"Tab:"), 1);
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(Items(shown[2]), 5);
  EXPECT_TRUE(Checked(shown[2], StatusItem_UseTabs));
  EXPECT_TRUE(Checked(shown[2], StatusItem_Size4));
  EXPECT_EQ(HandleStatusBarClickAt(-5, -5), 0) << "off the control";
  // Two pixels from the right edge is still on the control but past the end of the text.
  EXPECT_EQ(StatusBarFieldAt(Ui::GadgetWidth(Gadget_StatusBar) - 2), 0) << "beside the text";
}

TEST_F(StatusBarFields, TheChosenItemIsAppliedAndTheMenusShowIt) {
  Ui::SetGadgetText(Gadget_StatusBar, kLine);
  // Makes the hook pick this item in the popup that the click opens.
  choice = StatusItem_Size8;
  ClickOn(u"Tab:");
  EXPECT_EQ(G_TabSize, 8);
  // A choice changes the running value and the stored setting together and marks the settings for
  // saving.
  EXPECT_EQ(AppConfig.Editor.TabSize, 8);
  EXPECT_EQ(Document_Core::G_ConfigDirty, 1);
  EXPECT_EQ(HandleStatusBarPopupCommand(StatusItem_UseSpaces), 1);
  EXPECT_EQ(G_UseSpacesForTabs, 1);
  EXPECT_EQ(AppConfig.Editor.UseSpacesForTabs, 1);

  // A size from outside the menu: updating the checks also brings the global itself into range, 40
  // becoming 16.
  G_TabSize = 40;
  UpdateStatusBarMenuStates();
  EXPECT_EQ(G_TabSize, 16) << "brought inside 1..16";
  // 3 is UTF-16 BE. The menu shows it only after the update that follows.
  session->encoding.saveEncoding = 3;
  UpdateStatusBarMenuStates();
  const std::vector<Ui::MenuEntry> encodings = Ui::MenuEntries(G_StatusPopupMenus[1]);
  EXPECT_TRUE(Checked(encodings, StatusItem_Utf16Be));
  EXPECT_FALSE(Checked(encodings, StatusItem_Utf8));
  // An id that belongs to no status item returns 0, which tells the caller that it was not
  // handled.
  EXPECT_EQ(HandleStatusBarPopupCommand(59999), 0);
  EXPECT_EQ(HandleStatusBarPopupCommand(60011), 0);
}

TEST_F(StatusBarFields, LineEndsMarkTheDocumentOnlyWhenTheyChange) {
  // 2 is CRLF and 1 is LF.
  session->text.lineEndingKind = 2;
  // Starts from an unmodified document, so a mark seen below comes from the command.
  session->stamp.modified = 0;
  SetSessionModified(0, session);
  EXPECT_EQ(HandleStatusBarPopupCommand(StatusItem_Crlf), 1);
  EXPECT_EQ(session->stamp.modified, 0) << "CRLF on a CRLF document";
  EXPECT_EQ(HandleStatusBarPopupCommand(StatusItem_Lf), 1);
  EXPECT_EQ(Document_Core::GetLineEndingKind(session->text), 1);
  EXPECT_EQ(session->stamp.modified, 1);
}

TEST_F(StatusBarFields, EncodingsSetTheByteOrderMarkFromThePreferences) {
  // UTF-8 follows the first preference, both UTF-16 forms the second, and ANSI has no mark even
  // when both are on. In the second row the UTF-8 preference is on and UTF-16's is off, so the
  // mark is 0.
  const struct {
    int item;
    int64_t utf8Bom, utf16Bom, encoding, mark;
  } cases[] = {
      {StatusItem_Utf16Le, 0, 1, 2, 1}, {StatusItem_Utf16Le, 1, 0, 2, 0}, {StatusItem_Utf16Be, 0, 1, 3, 1},
      {StatusItem_Utf8, 1, 0, 1, 1},    {StatusItem_Utf8, 0, 1, 1, 0},    {StatusItem_Ansi, 1, 1, 4, 0},
  };
  for (const auto& c : cases) {
    session->encoding.writeUtf8Bom = c.utf8Bom;
    session->encoding.writeUtf16Bom = c.utf16Bom;
    // Starts from the opposite of the expected mark, so a command that leaves it alone fails.
    session->encoding.hadByteOrderMark = 1 - c.mark;
    EXPECT_EQ(HandleStatusBarPopupCommand(c.item), 1);
    EXPECT_EQ(session->encoding.saveEncoding, c.encoding) << c.item;
    // Both encodings move together: the one to save with and the one the text counts as decoded
    // from.
    EXPECT_EQ(session->encoding.decodedEncoding, c.encoding) << c.item;
    EXPECT_EQ(session->encoding.hadByteOrderMark, c.mark) << c.item << " " << c.utf8Bom << c.utf16Bom;
  }
}

TEST_F(StatusBarFields, WithoutASessionTheDocumentChoicesAreHandledButChangeNothing) {
  // The tab stays while its session is taken away, as when no document is open.
  SetActiveSession(nullptr, &tab);
  ASSERT_EQ(SessionManager::GetCurrentSession(), nullptr);
  EXPECT_EQ(HandleStatusBarPopupCommand(StatusItem_Ansi), 1);
  EXPECT_EQ(HandleStatusBarPopupCommand(StatusItem_Crlf), 1);
  // The fixture's session still exists but is not active, so it must keep its initial UTF-8.
  EXPECT_EQ(session->encoding.saveEncoding, 1);
  UpdateStatusBarMenuStates();
  const std::vector<Ui::MenuEntry> full = Ui::MenuEntries(G_StatusPopupMenus[0]);
  for (const Ui::MenuEntry& e : full) {
    // Covers the encodings and line ends, which need a document; the tab items lie outside this id
    // range and are not looked at.
    if (e.id >= StatusItem_Utf8 && e.id <= StatusItem_Crlf) {
      EXPECT_FALSE(e.enabled) << e.id;
    }
  }
}

}  // namespace
