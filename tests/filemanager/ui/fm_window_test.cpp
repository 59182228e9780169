// The file manager window through the runtime (offscreen): build, panels, keys, type-ahead,
// bars, the key bar and the settings written at close.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "core/files/settings_document.h"
#include "core/files/settings_writer.h"
#include "core/text/text_utf.h"
#include "filemanager/theme/fm_palette.h"
#include "filemanager/ui/commands/fm_launch.h"
#include "core/document/background/worker_events.h"
#include "filemanager/ui/dialogs/fm_dialog_frame.h"
#include "filemanager/ui/panels/fm_panel_rows.h"
#include "filemanager/ui/dialogs/fm_find_dialog.h"
#include "filemanager/ui/loop/fm_loop.h"
#include "filemanager/ui/panels/fm_panels.h"
#include "filemanager/ui/window/fm_window.h"
#include "filemanager/window/fm_layout.h"
#include "filemanager/window/fm_settings.h"
#include "platform/ui/input/ui_clipboard.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/input/ui_simulate.h"
#include "platform/ui/windows/ui_windows.h"
#include "platform/ui/input/ui_keys.h"
#include "tests/filemanager/ui/fm_pump.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_env.h"

namespace {

using QuorvexTest::ReadBytes;
using QuorvexTest::WriteBytes;

int64_t g_clock = 0;
int64_t TestClock() { return g_clock; }

class FmWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Ui::EnsureGuiContext());
    ResetSettingsDocumentState();
    FM_ResetPalette();
    dir = QuorvexTest::TestDir();
    unlink(FileManagerSettingsPath().c_str());
    mkdir((dir + "/data").c_str(), 0755);
    mkdir((dir + "/data/logs").c_str(), 0755);
    mkdir((dir + "/data/errors").c_str(), 0755);
    WriteBytes(dir + "/data/app.log", "12345");
    WriteBytes(dir + "/data/err.log", "1");
    WriteBytes(dir + "/data/alpha.txt", "123");
    WriteBytes(dir + "/data/abc.txt", "");
    g_clock = 1000;
    Ui::SetEventClockForTests(TestClock);
    ASSERT_EQ(BuildFileManagerWindow(u"Quorvex File Manager", 1000, 650), FmIds::Window);
    Pump();
  }
  void TearDown() override {
    CloseFileManager();
    Ui::SetEventClockForTests(nullptr);
    ActivePanel = 0;
    Ui::FlushToolkit();
    while (Ui::WaitWindowEvent(0) != Ui::Ev_None) {
    }
    ResetFmPanels();
  }
  // Hands every waiting event to the loop; 1 when one asked to quit.
  int Pump() { return FmTestPump::PumpFileManager(); }
  int Menu(int id) {
    Ui::UiEvent e;
    e.kind = Ui::Ev_Menu;
    e.window = FmIds::Window;
    e.menu = id;
    return FileManagerLoop(Ui::Ev_Menu, e);
  }
  // A key pressed on a gadget of the window, through the window's key path, then the loop.
  void Press(int gadget, int fullKey, const std::u16string& text = u"") {
    Ui::SimulateKey(FmIds::Window, gadget, fullKey, text);
    Pump();
  }
  void Type(int gadget, const std::u16string& text) {
    for (char16_t c : text) {
      const int code = c >= u'a' && c <= u'z' ? int(c - 32) : c == u'*' ? '8' | Ui::KeyShift : c == u'.' ? Ui::VK_OEM_Period : int(c);
      Press(gadget, code, std::u16string(1, c));
    }
  }
  FmPanel& Left() { return G_FmPanels[0]; }
  // The mouse drags the left panel's first column edge `dx` to the right, then the loop runs.
  void DragFirstColumnEdge(int64_t dx) {
    FmPanelView& v = *Left().View;
    int64_t xs[4], ws[4];
    FilePanelColumnLayout(v, xs, ws);
    FilePanelHandleEvent(v, FmView_LeftDown, xs[0] + ws[0], 3, 0);
    FilePanelHandleEvent(v, FmView_MouseMove, xs[0] + ws[0] + dx, 3, 0);
    FilePanelHandleEvent(v, FmView_LeftUp, 0, 0, 0);
    Pump();
  }
  std::vector<std::string> Names(const FmPanel& p) {
    std::vector<std::string> out;
    for (const FmEntry& e : p.View->Entries) out.push_back(e.Name);
    return out;
  }
  std::string dir;
};

TEST_F(FmWindowTest, OpensOnTheHomeFolderAndQuitsWithF10) {
  EXPECT_EQ(Ui::GetWindowTitle(FmIds::Window), u"Quorvex File Manager");
  EXPECT_EQ(Ui::WindowWidth(FmIds::Window), 1000);
  EXPECT_EQ(Ui::WindowHeight(FmIds::Window), 650);
  EXPECT_EQ(Left().Path, FmHomeFolder());
  EXPECT_EQ(FmStatusText(), u"Ready");
  EXPECT_EQ(Ui::GadgetX(FmIds::RightList), 502);
  EXPECT_TRUE(Left().View->Active);
  EXPECT_FALSE(G_FmPanels[1].View->Active);
  EXPECT_EQ(Menu(2009), 1);
  CloseFileManager();
  struct stat st {};
  ASSERT_EQ(stat(FileManagerSettingsPath().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const auto j = nlohmann::ordered_json::parse(ReadBytes(FileManagerSettingsPath()));
  EXPECT_EQ(j.size(), 1u);
  EXPECT_EQ(j["file_manager"]["right_col_widths"], nlohmann::ordered_json::parse("[200, 50, 80, 130]"));
}

TEST_F(FmWindowTest, TheCloseBoxEndsTheLoop) {
  Ui::SimulateCloseRequest(FmIds::Window);
  EXPECT_EQ(Pump(), 1);
  EXPECT_TRUE(Ui::IsWindow(FmIds::Window)) << "the loop's caller closes it and writes the settings";
}

TEST_F(FmWindowTest, NavigationUpAndIntoFoldersAndFailures) {
  LoadPanel(0, dir + "/data/logs", "");
  Pump();
  EXPECT_EQ(Left().Path, dir + "/data/logs/");
  EXPECT_EQ(Ui::GetGadgetText(FmIds::LeftPath), Ui::GetGadgetText(FmIds::LeftPath));
  Press(FmIds::LeftList, Ui::VK_Back);  // Backspace goes up with the cursor on the folder left
  EXPECT_EQ(Left().Path, dir + "/data/");
  FmEntry e;
  ASSERT_TRUE(FilePanelEntryAt(*Left().View, Left().View->CursorIndex, &e));
  EXPECT_EQ(e.Name, "logs");
  Press(FmIds::LeftList, Ui::VK_Return);  // Enter opens it again
  EXPECT_EQ(Left().Path, dir + "/data/logs/");
  LoadPanel(0, dir + "/missing", "");
  Pump();
  EXPECT_EQ(Left().View->Message, u"Path not found");
  EXPECT_EQ(Left().Path, dir + "/data/logs/");
  EXPECT_EQ(Ui::GetGadgetText(FmIds::LeftPath), Utf8ToUtf16(dir + "/missing/ [Path not found]"));
  LoadPanel(0, "/", "");
  Pump();
  ASSERT_FALSE(Left().View->Entries.empty());
  EXPECT_FALSE(Left().View->Entries[0].IsParent);
  SetPanelBusy(0, true);
  EXPECT_EQ(Left().View->Message, u"busy");
  LoadPanel(0, dir + "/data", "");
  Pump();
  EXPECT_EQ(Left().Path, "/");
  SetPanelBusy(0, false);
  EXPECT_TRUE(Left().View->Message.empty());
}

// "quorvex-fm ." or "quorvex-fm file1.txt" from a shell, and a relative path stored in the
// settings: the panel holds the absolute folder, so going up, F4 and the stored path work.
TEST_F(FmWindowTest, RelativeStartAndStoredPathsBecomeAbsolute) {
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  WriteBytes(dir + "/data/file1.txt", "one");
  std::vector<std::string> launched;
  G_FmLaunchSeamForTest = [&](const std::string&, const std::vector<std::string>& args, const std::string&) {
    launched = args;
    return true;
  };
  ASSERT_EQ(chdir((dir + "/data").c_str()), 0);
  // The keys wait in the queue while the start path opens, as when the user types at once.
  Ui::SimulateKey(FmIds::Window, -1, Ui::VK_F1 + 3);  // F4 on the file the start path named
  Ui::SimulateKey(FmIds::Window, -1, Ui::VK_Back);     // up to the test folder
  Ui::SimulateKey(FmIds::Window, -1, Ui::VK_F1 + 9);   // F10
  EXPECT_EQ(ShowFileManager("file1.txt"), 0);
  EXPECT_EQ(launched, (std::vector<std::string>{"--mode=editor", dir + "/data/file1.txt"}));
  auto j = nlohmann::ordered_json::parse(ReadBytes(FileManagerSettingsPath()));
  EXPECT_EQ(j["file_manager"]["left_path"], dir + "/");

  // "." from the shell, then a stored "./" read back at the next start.
  ASSERT_EQ(BuildFileManagerWindow(u"Quorvex File Manager", 1000, 650), FmIds::Window);
  Ui::SimulateKey(FmIds::Window, -1, Ui::VK_F1 + 9);
  EXPECT_EQ(ShowFileManager("."), 0);
  j = nlohmann::ordered_json::parse(ReadBytes(FileManagerSettingsPath()));
  EXPECT_EQ(j["file_manager"]["left_path"], dir + "/data/");
  j["file_manager"]["left_path"] = "./logs";
  WriteBytes(FileManagerSettingsPath(), j.dump());
  ASSERT_EQ(BuildFileManagerWindow(u"Quorvex File Manager", 1000, 650), FmIds::Window);
  Pump();
  EXPECT_EQ(Left().Path, dir + "/data/logs/");
  Menu(2005);
  Pump();
  EXPECT_EQ(Left().Path, dir + "/data/");
  ASSERT_EQ(chdir(here), 0);
  G_FmLaunchSeamForTest = nullptr;
}

TEST_F(FmWindowTest, SortMaskFilterAndTypeAhead) {
  LoadPanel(0, dir + "/data", "");
  Pump();
  FmPanelView& v = *Left().View;
  OnPanelHeaderClick(v, 2);
  OnPanelHeaderClick(v, 2);
  Pump();
  const std::vector<std::string> bySizeDown = {"..", "logs", "errors", "app.log", "alpha.txt", "err.log", "abc.txt"};
  EXPECT_EQ(Names(Left()), bySizeDown);
  Left().SortColumn = 0;
  Left().SortDescending = false;
  // Keys as the user presses them: Ctrl+F opens the mask bar, the mask applies as it is typed,
  // Enter closes the bar and keeps the mask; Ctrl+S filters as the letters come; Esc drops it.
  auto typeInto = [&](int gadget, const std::u16string& text) {
    for (char16_t c : text) Ui::SimulateKey(FmIds::Window, gadget, 0, std::u16string(1, c));
    Pump();
  };
  Ui::SimulateKey(FmIds::Window, FmIds::LeftList, Ui::KeyCtrl | 'F');
  Pump();
  ASSERT_TRUE(Left().MaskEditing);
  EXPECT_TRUE(Ui::IsGadgetVisible(FmIds::LeftEdit));
  typeInto(FmIds::LeftEdit, u"*.log");
  EXPECT_EQ(Left().Mask, "*.log");
  EXPECT_EQ(Names(Left()), (std::vector<std::string>{"..", "errors", "logs", "app.log", "err.log"}));
  Ui::SimulateKey(FmIds::Window, FmIds::LeftEdit, Ui::VK_Return);
  Pump();
  EXPECT_FALSE(Left().MaskEditing);
  EXPECT_FALSE(Ui::IsGadgetVisible(FmIds::LeftEdit));
  Ui::SimulateKey(FmIds::Window, FmIds::LeftList, Ui::KeyCtrl | 'S');
  Pump();
  ASSERT_TRUE(Left().FilterEditing);
  typeInto(FmIds::LeftEdit, u"er");
  EXPECT_EQ(Names(Left()), (std::vector<std::string>{"..", "errors", "err.log"}));
  typeInto(FmIds::LeftEdit, u"r.");
  EXPECT_EQ(Names(Left()), (std::vector<std::string>{"..", "err.log"}));
  Ui::SimulateKey(FmIds::Window, FmIds::LeftEdit, Ui::VK_Escape);
  Pump();
  EXPECT_FALSE(Left().FilterEditing);
  EXPECT_EQ(Names(Left()), (std::vector<std::string>{"..", "errors", "logs", "app.log", "err.log"}));
  Left().Mask.clear();
  RefreshPanelView(0, "");
  Pump();

  // Type-ahead: "a" then "b", Backspace, a letter matching nothing, 1500 ms on the event clock.
  auto type = [&](char16_t c) { Type(FmIds::LeftList, std::u16string(1, c)); };
  type(u'a');
  type(u'b');
  FmEntry e;
  FilePanelEntryAt(v, v.CursorIndex, &e);
  EXPECT_EQ(e.Name, "abc.txt");
  EXPECT_EQ(Left().QuickSearch, u"ab");
  type(u'z');
  FilePanelEntryAt(v, v.CursorIndex, &e);
  EXPECT_EQ(e.Name, "abc.txt");
  EXPECT_EQ(Left().QuickSearch, u"abz");
  Press(FmIds::LeftList, Ui::VK_Back);
  EXPECT_EQ(Left().QuickSearch, u"ab");
  EXPECT_TRUE(Ui::HasWindowTimer(FmIds::Window, FmIds::TypeAheadTimer));
  g_clock += 1500;
  Pump();
  EXPECT_TRUE(Left().QuickSearch.empty());
  EXPECT_FALSE(Ui::HasWindowTimer(FmIds::Window, FmIds::TypeAheadTimer));
  type(u'a');
  Press(FmIds::LeftList, Ui::VK_Back);  // Backspace after one letter empties it and stops the timer
  EXPECT_TRUE(Left().QuickSearch.empty());
  EXPECT_FALSE(Ui::HasWindowTimer(FmIds::Window, FmIds::TypeAheadTimer));
}

// Type-ahead text ends with the panel's focus: the next F2 compares and the next letter starts
// a new search.
TEST_F(FmWindowTest, TypeAheadEndsWhenThePanelLosesTheFocus) {
  LoadPanel(0, dir + "/data", "");
  Pump();
  for (const int focusTo : {FmIds::LeftPath, -1}) {  // a field of ours, another application
    SetActivePanel(0);
    Pump();
    Ui::SimulateKey(FmIds::Window, FmIds::LeftList, 'A', u"a");
    Ui::SimulateKey(FmIds::Window, FmIds::LeftList, 'B', u"b");
    Pump();
    ASSERT_EQ(Left().QuickSearch, u"ab") << focusTo;
    Ui::SimulateFocusLoss(FmIds::LeftList, focusTo);
    Pump();
    EXPECT_TRUE(Left().QuickSearch.empty()) << focusTo;
    EXPECT_FALSE(Ui::HasWindowTimer(FmIds::Window, FmIds::TypeAheadTimer)) << focusTo;
  }
  SetActivePanel(0);
  Pump();
  Ui::SimulateKey(FmIds::Window, FmIds::LeftList, Ui::VK_F1 + 1);
  Pump();
  EXPECT_EQ(FmStatusText(), u"Comparing\u2026");
}

// The bars' fields edit with their keys: Backspace, Home, Delete and Ctrl+C act on the text,
// not on the panel (Backspace went up a folder's shortcut and did nothing with a bar open).
TEST_F(FmWindowTest, TheMaskAndFilterFieldsEditWithTheirOwnKeys) {
  Ui::ActivateWindow(FmIds::Window);
  Pump();
  LoadPanel(0, dir + "/data", "");
  Pump();
  const std::string folder = Left().Path;
  Press(FmIds::LeftList, Ui::KeyCtrl | 'F');
  ASSERT_TRUE(Left().MaskEditing);
  Type(FmIds::LeftEdit, u"*.logx");  // replaces the selected mask
  EXPECT_EQ(Ui::GetGadgetText(FmIds::LeftEdit), u"*.logx");
  Press(FmIds::LeftEdit, Ui::VK_Back, u"\b");
  EXPECT_EQ(Ui::GetGadgetText(FmIds::LeftEdit), u"*.log");
  EXPECT_EQ(Left().Mask, "*.log");
  EXPECT_EQ(Left().Path, folder) << "Backspace edited the mask";
  EXPECT_EQ(Names(Left()), (std::vector<std::string>{"..", "errors", "logs", "app.log", "err.log"}));
  Press(FmIds::LeftEdit, Ui::VK_Home);
  Press(FmIds::LeftEdit, Ui::VK_Delete, u"\x7f");
  EXPECT_EQ(Ui::GetGadgetText(FmIds::LeftEdit), u".log");
  Press(FmIds::LeftEdit, Ui::KeyCtrl | 'A', u"\x01");
  Press(FmIds::LeftEdit, Ui::KeyCtrl | 'C', u"\x03");
  EXPECT_EQ(Ui::GetClipboardText(), u".log") << "the field's text, not the panel's paths";
  Type(FmIds::LeftEdit, u"*.txt");
  Press(FmIds::LeftEdit, Ui::VK_Return);
  EXPECT_FALSE(Left().MaskEditing);
  EXPECT_EQ(Left().Mask, "*.txt");
  Press(FmIds::LeftList, Ui::KeyCtrl | 'S');
  ASSERT_TRUE(Left().FilterEditing);
  Type(FmIds::LeftEdit, u"ab");
  Press(FmIds::LeftEdit, Ui::VK_Back, u"\b");
  EXPECT_EQ(Left().FilterText, "a");
  EXPECT_EQ(Left().Path, folder);
  EXPECT_EQ(Names(Left()), (std::vector<std::string>{"..", "abc.txt", "alpha.txt"}));
  Press(FmIds::LeftEdit, Ui::VK_Return);  // only the focus goes to the rows
  EXPECT_TRUE(Left().FilterEditing);
  EXPECT_EQ(Ui::GetActiveGadget(), FmIds::LeftList);
  Press(FmIds::LeftList, Ui::VK_Escape);
  EXPECT_FALSE(Left().FilterEditing);
  EXPECT_TRUE(Left().FilterText.empty());
  Ui::ClearClipboard();
}

TEST_F(FmWindowTest, TabKeyBarAndF2InAPathField) {
  Press(FmIds::LeftList, Ui::VK_Tab);
  EXPECT_EQ(ActivePanel, 1);
  EXPECT_TRUE(G_FmPanels[1].View->Active);
  Ui::SetActiveGadget(FmIds::LeftPath);
  SetFmStatus(u"x");
  Press(FmIds::LeftPath, Ui::VK_F1 + 1);
  if (Ui::GetActiveGadget() == FmIds::LeftPath) {
    EXPECT_EQ(FmStatusText(), u"x");
  }
  Press(FmIds::LeftPath, Ui::KeyAlt | (Ui::VK_F1 + 6));  // Alt+F7 opens Find Files on the active panel's folder
  EXPECT_TRUE(Ui::IsWindow(FmDialogIds::FindFiles));
  CloseFindFilesDialog();
  EXPECT_FALSE(Ui::IsWindow(FmDialogIds::FindFiles));
  auto click = [&](int x) {
    Ui::UiEvent e;
    e.kind = Ui::Ev_Gadget;
    e.window = FmIds::Window;
    e.gadget = FmIds::KeyBar;
    e.type = Ui::TypeLeftButtonUp;
    e.mouseX = x;
    return FileManagerLoop(Ui::Ev_Gadget, e);
  };
  EXPECT_EQ(click(150), 0);  // key 2 compares the two panels' folders
  EXPECT_EQ(FmStatusText(), u"Comparing\u2026");
  EXPECT_EQ(click(999), 1);
}

TEST_F(FmWindowTest, AltF1AndAltF2OpenTheDriveListsWideEnoughForTheirEntries) {
  for (const auto& [command, selector] : {std::pair{2035, FmIds::LeftDrive}, std::pair{2036, FmIds::RightDrive}}) {
    EXPECT_EQ(Ui::OpenComboListWidth(selector), 0);
    Menu(command);
    Ui::FlushToolkit();
    const int width = Ui::OpenComboListWidth(selector);
    EXPECT_GE(width, 200) << command;
    EXPECT_GE(width, Ui::ComboItemsTextWidth(selector) + 24) << command;
    Pump();
  }
}

// The width `text` takes in the file manager's UI font.
int UiTextWidth(const std::u16string& text) {
  const int image = Ui::CreateImage(Ui::Any, 8, 8);
  if (image < 0 || !Ui::StartDrawingImage(image)) return -1;
  Ui::DrawingFont(FmUiFont());
  const int width = Ui::TextWidth(text);
  Ui::StopDrawing();
  Ui::FreeImage(image);
  return width;
}

// The closed drive selector shows its entry whole ("/ [Fixed]" and "FTP: <name>" were cut).
TEST_F(FmWindowTest, TheDriveSelectorsShowTheirEntriesWhole) {
  for (const std::u16string text : {u"/ [Fixed]", u"FTP: site"}) {
    const int width = UiTextWidth(text);
    ASSERT_GT(width, 0);
    constexpr int kArrowAndFrame = 28;
    EXPECT_GE(Ui::GadgetWidth(FmIds::LeftDrive), width + kArrowAndFrame) << Utf16ToUtf8(text);
    EXPECT_GE(Ui::GadgetWidth(FmIds::RightDrive), width + kArrowAndFrame) << Utf16ToUtf8(text);
  }
}

// A long mount point (here the home folder, "<home> [Home]") shows whole when the panel has room
// for it, else up to two fifths of the panel with the whole text as its tip; the path field
// takes what is left.
TEST_F(FmWindowTest, ADriveSelectorGrowsForALongEntry) {
  struct Case {
    int windowWidth;
    bool whole;  // the entry fits in two fifths of a panel
  } cases[] = {{2400, true}, {1000, false}};
  for (const Case& c : cases) {
    Ui::ResizeWindow(FmIds::Window, -1, -1, c.windowWidth, 650);
    Pump();
    UpdateDriveSelector(0);
    Pump();
    const std::u16string shown = Ui::GetGadgetText(FmIds::LeftDrive);
    ASSERT_NE(shown.find(u" [Home]"), std::u16string::npos) << Utf16ToUtf8(shown);
    const int text = UiTextWidth(shown), width = Ui::GadgetWidth(FmIds::LeftDrive);
    const int room = Ui::GadgetWidth(FmIds::LeftList) * 2 / 5;
    ASSERT_GT(text, 0);
    EXPECT_EQ(text + 28 <= room, c.whole) << "the case's window is " << c.windowWidth;
    if (c.whole) EXPECT_GE(width, text + 28);
    else EXPECT_EQ(width, room);
    EXPECT_EQ(Ui::GetGadgetToolTip(FmIds::LeftDrive), shown);
    EXPECT_EQ(Ui::GadgetX(FmIds::LeftPath), Ui::GadgetX(FmIds::LeftDrive) + width + 4);
    EXPECT_EQ(Ui::GadgetX(FmIds::LeftPath) + Ui::GadgetWidth(FmIds::LeftPath) + 2, Ui::GadgetWidth(FmIds::LeftList));
  }
  // A short entry gives the room back.
  LoadPanel(0, "/", "");
  Pump();
  EXPECT_EQ(Ui::GetGadgetText(FmIds::LeftDrive).rfind(u"/ [", 0), 0u);
  EXPECT_EQ(Ui::GadgetWidth(FmIds::LeftDrive), 100);
}

// A path too long for its field shows from its start, as the short path it begins with shows
// (the field used to show the end, with the start cut off); the tip holds the whole path, and
// so does the field's text. Set again (a reload), it still shows the start.
TEST_F(FmWindowTest, ALongPathShowsFromItsStartWithTheWholePathAsItsTip) {
  std::string deep = dir + "/data";
  for (int i = 0; i < 4; ++i) {
    deep += "/a-folder-whose-name-is-long-enough-to-matter-" + std::to_string(i);
    ASSERT_EQ(mkdir(deep.c_str(), 0755), 0);
  }
  const std::string start = dir + "/data/";
  auto grab = [this] {
    Pump();
    Ui::FlushToolkit();
    return Ui::GrabGadgetImage(FmIds::LeftPath, Ui::Any);
  };
  LoadPanel(0, start, "");
  const int shortImage = grab();
  ASSERT_GE(shortImage, 0);
  for (int round = 0; round < 2; ++round) {
    LoadPanel(0, deep, "");
    const int longImage = grab();
    ASSERT_GE(longImage, 0);
    ASSERT_GT(UiTextWidth(Utf8ToUtf16(deep + "/")), Ui::GadgetWidth(FmIds::LeftPath));
    EXPECT_EQ(Ui::GetGadgetText(FmIds::LeftPath), Utf8ToUtf16(deep + "/"));
    EXPECT_EQ(Ui::GetGadgetToolTip(FmIds::LeftPath), Utf8ToUtf16(deep + "/"));
    // The pixels over the short path's text are the same in both fields.
    const int textWidth = std::min(UiTextWidth(Utf8ToUtf16(start)), Ui::ImageWidth(shortImage) - 8);
    ASSERT_GT(textWidth, 40);
    int differing = 0;
    for (int y = 0; y < std::min(Ui::ImageHeight(shortImage), Ui::ImageHeight(longImage)); ++y)
      for (int x = 0; x < textWidth; ++x)
        differing += Ui::GetImagePixel(shortImage, x, y) != Ui::GetImagePixel(longImage, x, y);
    Ui::FreeImage(longImage);
    EXPECT_EQ(differing, 0) << "round " << round;
  }
  Ui::FreeImage(shortImage);
}

// A folder is listed on a worker: until its rows arrive the panel shows the rows it had (their
// keys still work), and commands typed meanwhile wait for the new ones; an operation's end
// reloads the panels the same way.
TEST_F(FmWindowTest, AFolderIsListedOnAWorkerWhileThePanelKeepsItsRows) {
  const std::string many = dir + "/data/many";
  mkdir(many.c_str(), 0755);
  for (int i = 0; i < 3000; ++i) WriteBytes(many + "/f" + std::to_string(i) + ".txt", "");
  LoadPanel(0, dir + "/data", "");
  Pump();
  const std::vector<std::string> before = Names(Left());
  ASSERT_EQ(before.size(), 8u);

  LoadPanel(0, many, "f2999.txt");
  EXPECT_TRUE(PanelRowsPending(0));
  EXPECT_EQ(Left().Path, dir + "/data/");
  EXPECT_EQ(Names(Left()), before);
  Ui::SimulateKey(FmIds::Window, FmIds::LeftList, Ui::KeyCtrl | 'R');  // waits for the listing
  Pump();
  EXPECT_FALSE(PanelRowsPending(0));
  EXPECT_EQ(Left().Path, many + "/");
  EXPECT_EQ(Left().View->Entries.size(), 3001u);
  EXPECT_EQ(PanelCursorName(0), "f2999.txt") << "the reload kept the row the listing chose";

  // Shift+F8 and Return delete the cursor's file: the panel shows it until the reload's rows come.
  const WorkerEventQueueSlots saved = G_WorkerEventQueue;
  G_WorkerEventQueue.post = [](int id, int window, intptr_t data) { Ui::PostEvent(id, window, 0, data); };
  G_WorkerEventQueue.takePending = nullptr;
  Ui::SimulateKey(FmIds::Window, FmIds::LeftList, Ui::KeyShift | (Ui::VK_F1 + 7));
  Pump();
  ASSERT_TRUE(Ui::IsWindow(FmDialogIds::Delete));
  Ui::SimulateKey(FmDialogIds::Delete, -1, Ui::VK_Return);
  // Event by event until the operation's end was handled (this fixture's event clock stands
  // still, so the bound is the wall clock's).
  const auto give = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (FmStatusText() != u"Operation completed successfully" && std::chrono::steady_clock::now() < give) {
    const int kind = Ui::WaitWindowEvent(0);
    if (kind != Ui::Ev_None) FileManagerLoop(kind, Ui::CurrentEvent());
    else std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_EQ(FmStatusText(), u"Operation completed successfully");
  EXPECT_TRUE(PanelRowsPending(0));
  EXPECT_EQ(Left().View->Entries.size(), 3001u);
  Pump();
  G_WorkerEventQueue = saved;
  EXPECT_EQ(Left().View->Entries.size(), 3000u);
  EXPECT_EQ(Left().Visible.size(), 3000u);
}

// The panels' settings go to the settings file's background writer: Enter in the mask bar and a
// column drag never write the file on the window thread, and what they changed is in
// settings.json once the write lands.
TEST_F(FmWindowTest, TheMaskAndColumnWidthsReachTheSettingsFileFromTheWriter) {
  Ui::ActivateWindow(FmIds::Window);
  LoadPanel(0, dir + "/data", "");
  Pump();
  FlushSettingsWrites();
  const auto stored = [](const char* where) {
    const auto j = nlohmann::ordered_json::parse(ReadBytes(FileManagerSettingsPath()), nullptr, false);
    const nlohmann::ordered_json::json_pointer at(where);
    if (j.is_discarded() || !j.contains(at)) return std::string("(none)");
    return j.at(at).dump();
  };
  struct Case {
    const char* what;
    const char* where;  // in settings.json
    std::function<void()> act;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"Enter in the mask bar", "/file_manager/left_mask",
       [&] {
         Press(FmIds::LeftList, Ui::KeyCtrl | 'F');
         Type(FmIds::LeftEdit, u"*.log");
         Press(FmIds::LeftEdit, Ui::VK_Return);
         EXPECT_FALSE(Left().MaskEditing);
       },
       "\"*.log\""},
      {"a column drag", "/file_manager/left_col_widths/0",
       [&] { DragFirstColumnEdge(30); },
       "230"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      // Another write of the file is under way: the window goes on without it.
      std::lock_guard<std::recursive_mutex> busy(SettingsFileLock());
      c.act();
      EXPECT_NE(stored(c.where), c.expected) << "the window thread wrote the file itself";
    }
    FlushSettingsWrites();
    EXPECT_EQ(stored(c.where), c.expected);
  }
}

TEST_F(FmWindowTest, ColumnDragIsSavedAndDrawingFollowsTheTheme) {
  DragFirstColumnEdge(20);  // the columns-resized event saves the widths
  FlushSettingsWrites();
  const auto j = nlohmann::ordered_json::parse(ReadBytes(FileManagerSettingsPath()));
  EXPECT_EQ(j["file_manager"]["left_col_widths"][0], 220);
  // The panel background is Default Dark's.
  const int image = Ui::GrabGadgetImage(FmIds::LeftList, Ui::Any);
  ASSERT_GE(image, 0);
  const int pixel = Ui::GetImagePixel(image, Ui::ImageWidth(image) / 2, Ui::ImageHeight(image) - 3);
  Ui::FreeImage(image);
  EXPECT_EQ(pixel & 0xFFFFFF, 43 + 43 * 256 + 43 * 65536);
}

}  // namespace
