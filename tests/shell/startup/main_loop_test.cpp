// The main loop's routing: Esc, Exit and the close box while busy, the save question, menu
// commands and shutdown signals.
#include "shell/startup/main_loop.h"

#include <csignal>

#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/modal/ui_modal.h"
#include "platform/ui/windows/ui_menus.h"
#include "platform/ui/ui_requesters.h"
#include "platform/ui/input/ui_simulate.h"
#include "platform/ui/windows/ui_windows.h"
#include "shell/palette/command_palette.h"
#include "shell/startup/shutdown_signals.h"
#include "shell/window/control_numbers.h"
#include "tests/shell/shell_fixture.h"

namespace {

// Sends simulated keys and close requests to a real window and lets MainLoopPass route them, so
// the tests cover the way from the toolkit event to the command. Whether the program is busy is
// set by storing a kind in tab.runningKind; no worker runs. The results are read from the tab's
// cancel fields, G_QuitRequested and the number of questions asked. Events left over from one step
// would be routed in the next, so the queue is drained after the window opens and after it closes.
class MainLoopTest : public ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    ASSERT_EQ(Ui::OpenWindow(1, 0, 0, 500, 300, u"Quorvex", 0), 1);
    Drain();
    G_QuitRequested = 0;
    G_MainLoopSlots = MainLoopSlots{};
    // Counts each question and gives the answer the test has chosen. The default is No, so a close
    // goes through without saving.
    Document_Core::G_DocumentHooks.messageBox = [this](const std::u16string&, const std::u16string&, int) {
      ++questions;
      return answer;
    };
    cancelClock = 1000;
    // A fixed clock makes the cancel time an exact number that the tests can compare.
    G_ElapsedMsClock = [] { return cancelClock; };
  }
  void TearDown() override {
    G_ElapsedMsClock = SystemElapsedMs;
    G_MainLoopSlots = MainLoopSlots{};
    G_PaletteVisible = 0;
    Ui::CloseWindow(1);
    Drain();
    G_QuitRequested = 0;
    tab.runningKind.store(kOpNone);
    ShellFixture::TearDown();
  }
  static void Drain() {
    // A wait of 0 returns at once, and the value 0 means the queue is empty.
    while (Ui::WaitWindowEvent(0)) {
    }
  }
  // A menu event as an accelerator sends it, and the pass that routes it.
  void ShortcutToMenu(int id) {
    Ui::AddKeyboardShortcut(1, 0x70000 | 0x7A, id);  // Ctrl+Shift+Alt+F11: nothing else uses it
    Ui::SimulateKey(1, -1, 0x70000 | 0x7A);
    // Lets the toolkit deliver the simulated key before the loop looks for the menu event.
    Ui::FlushToolkit();
    // Other events may come first, so passes go on until the menu event has been routed. The limit
    // of 20 makes a lost event fail the test's checks instead of hanging it.
    for (int i = 0; i < 20 && MainLoopPass(0) != Ui::Ev_Menu; ++i) {
    }
    Ui::RemoveKeyboardShortcut(1, 0x70000 | 0x7A);
  }
  // Static because the clock lambda captures nothing and so cannot reach a member of the fixture.
  static inline int64_t cancelClock = 0;
  int questions = 0;
  int answer = Document_Core::kAnswerNo;
};

TEST_F(MainLoopTest, EscClosesThePaletteElseCancelsElseClosesTheFindBar) {
  NewTab();
  int closes = 0;
  ASSERT_EQ(Ui::ContainerGadget(Gadget_PaletteContainer, Ui::Place{1, -1, 0, 0, 200, 100}), Gadget_PaletteContainer);
  EXPECT_TRUE(Ui::IsGadgetVisible(Gadget_PaletteContainer));
  G_PaletteVisible = 1;
  G_FindBarVisible = 1;
  G_CommandServices.findBarClose = [&] {
    ++closes;
    G_FindBarVisible = 0;
  };
  // Palette, find bar and running operation are all active at once, so each Esc shows which one
  // comes first.
  tab.runningKind.store(kOpFindAll);
  ShortcutToMenu(Cmd_CancelOperation);
  EXPECT_EQ(G_PaletteVisible, 0);
  EXPECT_FALSE(Ui::IsGadgetVisible(Gadget_PaletteContainer));
  // The Esc that closed the palette must not also cancel the operation behind it.
  EXPECT_EQ(tab.cancelRequested.load(), 0);
  ShortcutToMenu(Cmd_CancelOperation);
  EXPECT_EQ(tab.cancelRequested.load(), 1);
  EXPECT_EQ(tab.cancelTimeMs, 1000);
  cancelClock = 1500;
  ShortcutToMenu(Cmd_CancelOperation);  // a second Esc keeps the first cancel time
  EXPECT_EQ(tab.cancelTimeMs, 1000);
  EXPECT_EQ(closes, 0);
  // The find bar gets its turn only now: closes stayed at 0 through three presses, and the fourth,
  // with nothing running, brings it to 1.
  tab.runningKind.store(kOpNone);
  ShortcutToMenu(Cmd_CancelOperation);
  EXPECT_EQ(closes, 1);
}

TEST_F(MainLoopTest, ExitWhileBusyCancelsAndASecondExitQuits) {
  NewTab();
  tab.runningKind.store(kOpCsvSort);
  ShortcutToMenu(Cmd_Exit);
  EXPECT_EQ(G_QuitRequested, 0);
  EXPECT_EQ(tab.cancelRequested.load(), 1);
  // Ends the operation by hand, as its worker would after seeing the cancel request. The next Exit
  // then finds the program idle.
  tab.runningKind.store(kOpNone);
  ShortcutToMenu(Cmd_Exit);
  EXPECT_EQ(G_QuitRequested, 1);
}

TEST_F(MainLoopTest, TheCloseBoxWhileBusyCancelsAndCancelInTheQuestionKeepsRunning) {
  EditorSession* s = NewTab();
  // An unsaved change is what makes the close ask a question once nothing is running.
  s->stamp.modified = 1;
  tab.runningKind.store(kOpDiff);
  Ui::SimulateCloseRequest(1);
  for (int i = 0; i < 20 && MainLoopPass(0) != Ui::Ev_CloseWindow; ++i) {
  }
  EXPECT_EQ(tab.cancelRequested.load(), 1);
  // While busy, the close box only asks for the cancel. The save question waits for a later close.
  EXPECT_EQ(questions, 0);
  EXPECT_TRUE(Ui::IsWindow(1));
  tab.runningKind.store(kOpNone);
  answer = Document_Core::kAnswerCancel;
  Ui::SimulateCloseRequest(1);
  for (int i = 0; i < 20 && MainLoopPass(0) != Ui::Ev_CloseWindow; ++i) {
  }
  EXPECT_EQ(questions, 1);
  EXPECT_EQ(G_QuitRequested, 0);
  answer = Document_Core::kAnswerNo;
  Ui::SimulateCloseRequest(1);
  for (int i = 0; i < 20 && MainLoopPass(0) != Ui::Ev_CloseWindow; ++i) {
  }
  EXPECT_EQ(G_QuitRequested, 1);
}

TEST_F(MainLoopTest, WhileBusyOtherCommandsAreIgnored) {
  NewTab();
  int news = 0;
  // Returning null is enough, as the test only counts whether the New command reached the session
  // manager.
  G_SessionManagerHooks.newSession = [&](TabContext*) -> EditorSession* {
    ++news;
    return nullptr;
  };
  tab.runningKind.store(kOpCsvSort);
  ShortcutToMenu(Cmd_New);
  EXPECT_EQ(news, 0);
  tab.runningKind.store(kOpNone);
  // A null session may bring up a message, so requesters are answered at once while the command
  // runs.
  Ui::SetRequesterHook([](const Ui::RequesterCall&) { return Ui::RequesterAnswer{}; });
  ShortcutToMenu(Cmd_New);
  Ui::SetRequesterHook(nullptr);
  EXPECT_EQ(news, 1);
}

TEST_F(MainLoopTest, ASignalEndsTheLoopWithoutAQuestion) {
  NewTab();
  ASSERT_TRUE(InstallShutdownSignals());
  // The count is kept for the whole process, so the test compares it with its value before the
  // signal rather than with 1.
  const int seen = ShutdownSignalsSeen();
  std::raise(SIGTERM);
  // Each pass waits up to 5 ms, so the loop has about a second to notice the signal before the
  // test gives up.
  for (int i = 0; i < 200 && !G_QuitRequested; ++i) MainLoopPass(5);
  EXPECT_EQ(ShutdownSignalsSeen(), seen + 1);
  EXPECT_EQ(G_QuitRequested, 1);
  EXPECT_EQ(G_KeepRecoveryAtExit, 1);
  RemoveShutdownSignals();
  // The end request and the recovery flag outlive this test and would affect later ones, so both
  // are cleared.
  Ui::ClearProgramEndRequest();
  G_KeepRecoveryAtExit = 0;
}

}  // namespace
