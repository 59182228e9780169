// Find Files in the file manager window (offscreen): Alt+F7, the dialog's fields and status line,
// the hits shown in a panel, Enter on a hit, Esc back, closing mid-search and a search with no hits.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <sys/stat.h>
#include <thread>

#include "core/files/settings_document.h"
#include "core/text/text_utf.h"
#include "filemanager/theme/fm_palette.h"
#include "filemanager/tools/find_files.h"
#include "filemanager/ui/dialogs/fm_dialog_frame.h"
#include "filemanager/ui/dialogs/fm_find_dialog.h"
#include "filemanager/ui/loop/fm_loop.h"
#include "filemanager/ui/panels/fm_panels.h"
#include "filemanager/ui/window/fm_window.h"
#include "filemanager/window/fm_layout.h"
#include "filemanager/window/fm_settings.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/input/ui_simulate.h"
#include "platform/ui/windows/ui_windows.h"
#include "tests/filemanager/ui/commands/fm_window_test_events.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_env.h"

namespace {

using QuorvexTest::WriteBytes;

// Drives the Find Files dialog through simulated keys and clicks, then checks the dialog's status
// line, the main window's status text and the left panel's state. The fixture builds a small tree
// and a window on it; its helpers open the dialog, fill the fields and start a search. Results
// arrive as worker events, so a test pumps the loop until a status text shows the search is over
// before it checks the hits. Teardown ends the search before the window and the event queue go
// away.
constexpr int kDialog = FmDialogIds::FindFiles;

// Four files, of which three contain "needle": a.log, sub/b.log and sub/c.txt. d.txt matches the
// default mask but not the text, so a count of 3 shows that contents are tested and subfolders are
// entered.
class FmFindDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Ui::EnsureGuiContext());
    ResetSettingsDocumentState();
    FM_ResetPalette();
    // Must come before the window is built and any worker starts, so that their events go to the
    // runtime's queue that the pumps read.
    saved = FmWindowTestEvents::Begin();
    G_FindWindowHook = nullptr;
    src = QuorvexTest::TestDir() + "/src/";
    mkdir(src.c_str(), 0755);
    mkdir((src + "sub").c_str(), 0755);
    WriteBytes(src + "a.log", "one needle");
    WriteBytes(src + "sub/b.log", "two needle");
    WriteBytes(src + "sub/c.txt", "needle three");
    WriteBytes(src + "d.txt", "nothing");
    // Settings left by an earlier run must not shape this window, so the file goes before the
    // window is built. With no such file, unlink just fails and the result is ignored.
    unlink(FileManagerSettingsPath().c_str());
    ASSERT_EQ(BuildFileManagerWindow(u"Quorvex File Manager", 1000, 650), FmIds::Window);
    // The panels are loaded only once the window exists. The cursor starts on d.txt, which the
    // first test later expects back as SavedName.
    LoadPanel(0, src, "d.txt");
    SetActivePanel(0);
    Pump();
  }
  void TearDown() override {
    // Cancel and wait come first: the hook is called during a search, so it is cleared only after
    // the search has ended. End drains the queue last, so events the search left behind don't
    // reach the next test.
    CancelFindFiles();
    WaitFindFilesEnded();
    G_FindWindowHook = nullptr;
    FmWindowTestEvents::End(saved);
  }
  void Pump() { FmWindowTestEvents::Pump(); }
  template <class Done>
  bool PumpUntil(Done done) {
    return FmWindowTestEvents::PumpUntil(done);
  }
  // A failed ASSERT here leaves only this helper; the calling test carries on and fails at its own
  // next check.
  void Click(int gadget) {
    ASSERT_TRUE(Ui::IsGadget(gadget));
    FmWindowTestEvents::SendClick(kDialog, gadget);
  }
  // The dialog's gadget placed at (x, y).
  int At(int x, int y) {
    for (int g : Ui::WindowGadgets(kDialog))
      if (Ui::GadgetX(g) == x && Ui::GadgetY(g) == y) return g;
    return -1;
  }
  std::u16string DialogStatus() { return Ui::GetGadgetText(At(15, 229)); }
  // Expects a freshly opened dialog: the "Ready" check also proves that no "Search complete" text
  // from an earlier search is left for the caller's wait to match too soon.
  void OpenAndFind(const std::u16string& text, const std::u16string& mask = u"*.log;*.txt") {
    // F7 is VK_F1 + 6, as F1 itself is + 0.
    Ui::SimulateKey(FmIds::Window, -1, Ui::KeyAlt | (Ui::VK_F1 + 6));
    Pump();
    ASSERT_TRUE(Ui::IsWindow(kDialog));
    EXPECT_EQ(Ui::GetWindowTitle(kDialog), u"Find Files (Alt+F7)");
    EXPECT_EQ(DialogStatus(), u"Ready");
    EXPECT_FALSE(Ui::IsGadgetEnabled(FmFindIds::ViewInPanel));
    Ui::SetGadgetText(At(125, 15), mask);
    Ui::SetGadgetText(At(125, 169), text);
    Click(FmFindIds::Find);
  }
  void Press(int window, int gadget, int key, const std::u16string& text = u"") {
    Ui::SimulateKey(window, gadget, key, text);
    Pump();
  }
  FmPanel& Left() { return G_FmPanels[0]; }
  std::u16string Info() { return PanelInfoText(Left(), nullptr); }
  // Empty when the cursor is on no entry, so a comparison with a real name fails instead of
  // reading a missing row.
  std::string CursorName() {
    FmEntry e;
    return FilePanelEntryAt(*Left().View, Left().View->CursorIndex, &e) ? e.Name : "";
  }
  WorkerEventQueueSlots saved;
  std::string src;
};

TEST_F(FmFindDialogTest, FindsShowsInAPanelOpensAHitAndReturns) {
  OpenAndFind(u"needle");
  // rfind with position 0 tests for a prefix, so the wait ends whatever the count is and the next
  // line reports a wrong one.
  ASSERT_TRUE(PumpUntil([&] { return DialogStatus().rfind(u"Search complete", 0) == 0; }));
  EXPECT_EQ(DialogStatus(), u"Search complete: 3 matches found.");
  EXPECT_EQ(FmStatusText(), u"Search finished: 3 matches found");
  EXPECT_TRUE(Ui::IsGadgetEnabled(FmFindIds::ViewInPanel));
  // The hits are already in the panel; View in Panel closes the dialog on them.
  Click(FmFindIds::ViewInPanel);
  Pump();
  EXPECT_FALSE(Ui::IsWindow(kDialog));
  EXPECT_TRUE(Left().SearchMode);
  EXPECT_EQ(Info(), u"Search Results: 3 items (Esc/Backspace to return)");
  // While results are shown, Path holds a caption, not a folder; the folder and cursor name to go
  // back to are in SavedPath and SavedName.
  EXPECT_EQ(Left().Path, "Search Results: 3 hits");
  EXPECT_EQ(Left().SavedPath, src);
  EXPECT_EQ(Left().SavedName, "d.txt");
  std::vector<std::string> names;
  int64_t row = -1;
  // Looks the hit up by name, as the order of the hits is not assumed. Names in the results are
  // relative to the searched folder, hence "sub/b.log" here and plain "b.log" once its folder is
  // open.
  for (size_t i = 0; i < Left().View->Entries.size(); ++i) {
    names.push_back(Left().View->Entries[i].Name);
    if (names.back() == "sub/b.log") row = int64_t(i);
  }
  ASSERT_GE(row, 0) << testing::PrintToString(names);
  EXPECT_EQ(Left().View->Entries[size_t(row)].FullPath, src + "sub/b.log");
  FilePanelSetCursor(*Left().View, row);
  Press(FmIds::Window, FmIds::LeftList, Ui::VK_Return);  // Enter: the hit's folder, on the hit
  EXPECT_FALSE(Left().SearchMode);
  EXPECT_EQ(Left().Path, src + "sub/");
  EXPECT_EQ(CursorName(), "b.log");

  // A second search from there; Esc goes back to the folder from before the results.
  OpenAndFind(u"needle");
  ASSERT_TRUE(PumpUntil([&] { return DialogStatus().rfind(u"Search complete", 0) == 0; }));
  // The hits reach the panel while the dialog is still open, so closing it with Esc below keeps
  // them.
  EXPECT_TRUE(Left().SearchMode);
  Press(kDialog, At(125, 169), Ui::VK_Escape);  // Esc with no search running: closes
  EXPECT_FALSE(Ui::IsWindow(kDialog));
  Press(FmIds::Window, FmIds::LeftList, Ui::VK_Escape);
  EXPECT_FALSE(Left().SearchMode);
  EXPECT_EQ(Left().Path, src + "sub/");
  EXPECT_EQ(CursorName(), "b.log");
}

// An operation started from the results panel: the results stay, without what it moved away.
TEST_F(FmFindDialogTest, TheResultsPanelKeepsItsHitsAfterAnOperation) {
  // Beside src, not under it, so what is copied or moved there is outside the searched tree.
  const std::string out = src + "../out/";
  mkdir(out.c_str(), 0755);
  LoadPanel(1, out, "");
  OpenAndFind(u"needle");
  ASSERT_TRUE(PumpUntil([&] { return DialogStatus().rfind(u"Search complete", 0) == 0; }));
  Click(FmFindIds::ViewInPanel);
  Pump();
  ASSERT_TRUE(Left().SearchMode);
  // False when no row has the name, since the cursor then stays on another one; the check after
  // the move relies on this.
  auto cursorOn = [&](const std::string& name) {
    for (size_t i = 0; i < Left().View->Entries.size(); ++i)
      if (Left().View->Entries[i].Name == name) FilePanelSetCursor(*Left().View, int64_t(i));
    return CursorName() == name;
  };
  // The copy leaves its source, so all 3 hits stay; the move takes a.log away, 3 - 1 = 2.
  struct Step {
    int key;
    const char* name;
    size_t left;
  } steps[] = {{Ui::VK_F1 + 4, "sub/b.log", 3}, {Ui::VK_F1 + 5, "a.log", 2}};  // F5, then F6
  for (const Step& step : steps) {
    ASSERT_TRUE(cursorOn(step.name));
    Ui::SimulateKey(FmIds::Window, FmIds::LeftList, step.key);
    Pump();
    ASSERT_TRUE(Ui::IsWindow(FmDialogIds::Target)) << step.name;
    FmWindowTestEvents::SendClick(FmDialogIds::Target, G_FmDialogGadgets.Target.Ok);
    // Waits for both: the operation no longer busy and its progress window gone.
    ASSERT_TRUE(PumpUntil([] { return !FmOperationBusy() && !Ui::IsWindow(FmDialogIds::Progress); }));
    Pump();
    EXPECT_EQ(FmStatusText(), u"Operation completed successfully");
    EXPECT_TRUE(Left().SearchMode) << step.name;
    EXPECT_EQ(Left().View->Entries.size(), step.left) << step.name;
  }
  // The hit from sub/ lands directly in the target folder, without its "sub/" part.
  EXPECT_EQ(QuorvexTest::ReadBytes(out + "b.log"), "two needle");
  EXPECT_EQ(QuorvexTest::ReadBytes(out + "a.log"), "one needle");
  EXPECT_FALSE(cursorOn("a.log"));
  EXPECT_EQ(Info(), u"Search Results: 2 items (Esc/Backspace to return)");
}

// Enter in a field of the dialog starts the search, as the Find button does; the fields keep
// their editing keys.
TEST_F(FmFindDialogTest, EnterInTheSearchFieldStartsTheSearch) {
  // Gives the main window the keyboard first, so the focus checks below show that opening the
  // dialog moved it.
  Ui::ActivateWindow(FmIds::Window);
  Press(FmIds::Window, FmIds::LeftList, Ui::KeyAlt | (Ui::VK_F1 + 6));
  ASSERT_TRUE(Ui::IsWindow(kDialog));
  const int mask = At(125, 15), text = At(125, 169);
  // The dialog has the keyboard: what is typed next goes to its mask field, not to the panels.
  EXPECT_EQ(Ui::ActiveWindow(), kDialog);
  EXPECT_EQ(Ui::GetActiveGadget(), mask);
  Ui::SetGadgetText(mask, u"*.log;*.txt");
  Ui::SetActiveGadget(text);
  // Key codes for letters are those of the capitals: 'n' is 110, 110 - 32 = 78, 'N'. The typed
  // character goes along as text. Gadget -1 sends the key to the active field.
  for (char16_t c : std::u16string(u"needlex")) Press(kDialog, -1, int(c - 32), std::u16string(1, c));
  // Removes the extra "x", which shows that Backspace still edits in the field.
  Press(kDialog, -1, Ui::VK_Back, u"\b");
  EXPECT_EQ(Ui::GetGadgetText(text), u"needle");
  Press(kDialog, -1, Ui::VK_Return, u"\r");
  ASSERT_TRUE(PumpUntil([&] { return DialogStatus().rfind(u"Search complete", 0) == 0; })) << Utf16ToUtf8(DialogStatus());
  EXPECT_EQ(DialogStatus(), u"Search complete: 3 matches found.");
  EXPECT_TRUE(Left().SearchMode);
  // Enter in the mask field too.
  Ui::SetGadgetText(text, u"three");
  Press(kDialog, mask, Ui::VK_Return, u"\r");
  // Compares the whole text: the dialog stayed open, so a prefix test could match the earlier "3
  // matches" at once. Only sub/c.txt contains "three".
  ASSERT_TRUE(PumpUntil([&] { return DialogStatus() == u"Search complete: 1 matches found."; })) << Utf16ToUtf8(DialogStatus());
}

TEST_F(FmFindDialogTest, ClosingMidSearchKeepsTheHitsSoFarAndNoHitsLeaveThePanel) {
  // Atomic because the hook runs during the search while the test thread reads and sets them.
  std::atomic<int> windows{0};
  std::atomic<bool> closed{false};
  // The second file's test waits for the dialog to close, so exactly one hit precedes it.
  G_FindWindowHook = [&](const std::string&, int64_t) {
    if (++windows < 2) return;
    // Bounded at 500 x 10 ms, about 5 seconds, so a dialog that fails to close doesn't hold the
    // search for good.
    for (int i = 0; i < 500 && !closed.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  };
  // With *.log only a.log and sub/b.log are tested and both match, so one hit comes first in
  // whichever order they are visited.
  OpenAndFind(u"needle", u"*.log");
  ASSERT_TRUE(PumpUntil([&] { return windows.load() >= 2; }));
  Ui::UiEvent e;
  e.kind = Ui::Ev_CloseWindow;
  e.window = kDialog;
  // Handed straight to the loop, so the close has been handled before `closed` lets the waiting
  // search go on; released earlier, it could count the second file too.
  FileManagerLoop(Ui::Ev_CloseWindow, e);
  closed = true;
  EXPECT_FALSE(Ui::IsWindow(kDialog));
  // The dialog is gone, so the outcome is read from the main window's status text.
  ASSERT_TRUE(PumpUntil([&] { return FmStatusText().rfind(u"Search cancelled", 0) == 0; }));
  EXPECT_EQ(FmStatusText(), u"Search cancelled (1 matches found)");
  EXPECT_TRUE(Left().SearchMode);
  EXPECT_EQ(Info(), u"Search Results: 1 item (Esc/Backspace to return)");
  Press(FmIds::Window, FmIds::LeftList, Ui::VK_Back);  // Backspace returns as Esc does
  EXPECT_EQ(Left().Path, src);

  G_FindWindowHook = nullptr;
  OpenAndFind(u"absent");
  ASSERT_TRUE(PumpUntil([&] { return FmStatusText().rfind(u"Search finished", 0) == 0; }));
  EXPECT_EQ(FmStatusText(), u"Search finished: 0 matches found");
  EXPECT_EQ(DialogStatus(), u"Search complete: 0 matches found.");
  EXPECT_FALSE(Ui::IsGadgetEnabled(FmFindIds::ViewInPanel));
  // With no hits the panel never switches to results and stays on its folder.
  EXPECT_FALSE(Left().SearchMode);
  EXPECT_EQ(Left().Path, src);

}

}  // namespace
