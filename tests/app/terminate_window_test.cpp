// A terminate signal while a modal dialog waits for an answer: the dialog ends by itself, the
// main loop ends without asking anything, and the unsaved document stays in crash recovery for
// the next start to offer.
#include <gtest/gtest.h>

#include <csignal>
#include <dirent.h>
#include <unistd.h>

#include <string>

#include "core/document/crash_recovery.h"
#include "platform/ui/modal/ui_modal.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/ui_requesters.h"
#include "search/ui/value_inspector_window.h"
#include "shell/startup/main_loop.h"
#include "shell/startup/shutdown_signals.h"
#include "tests/support/window/main_window_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_env.h"

namespace {

int RecordsIn(const std::string& folder) {
  int n = 0;
  if (DIR* d = opendir(folder.c_str())) {
    while (const dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      n += name.size() > 5 && name.compare(name.size() - 5, 5, ".meta") == 0;
    }
    closedir(d);
  }
  return n;
}

class TerminateWindow : public QuorvexTest::MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    Ui::ClearProgramEndRequest();
    G_KeepRecoveryAtExit = 0;
    ASSERT_TRUE(InstallShutdownSignals());
  }
  void TearDown() override {
    G_InspectorOpenedForTest = nullptr;
    Ui::SetModalIdleHook({});
    RemoveShutdownSignals();
    Ui::ClearProgramEndRequest();
    G_KeepRecoveryAtExit = 0;
    G_QuitRequested = 0;
    MainWindowFixture::TearDown();
    ClearRecoveryFolder();
  }
};

TEST_F(TerminateWindow, SigtermEndsAnOpenDialogAndKeepsTheUnsavedTextForRecovery) {
  const std::string path = QuorvexTest::TestDir() + "/notes.txt";
  QuorvexTest::WriteBytes(path, "first\nsecond\n");
  EditorSession* s = Open(path);
  ASSERT_NE(s, nullptr);
  Ui::SetActiveGadget(17);
  Ui::SimulateKey(1, 17, 'Q', u"Q");
  Pump();
  ASSERT_EQ(s->stamp.modified, 1);
  const int before = RecordsIn(GetRecoveryFolder());
  const int signalsBefore = ShutdownSignalsSeen();

  int opened = 0, endedAlone = 0;
  G_InspectorOpenedForTest = [&](int window) {
    ++opened;
    raise(SIGTERM);  // and nobody answers the dialog
    for (int i = 0; i < 200 && Ui::CurrentModalWindow() == window; ++i) {
      if (Ui::ProgramEndRequested()) {
        endedAlone = 1;
        break;
      }
      usleep(10000);
    }
  };
  // A dialog that would wait for ever is closed after a while, and the test fails.
  int turns = 0;
  Ui::SetModalIdleHook([&](int window) {
    if (++turns == 300) Ui::SimulateKey(window, -1, Ui::VK_Escape);
  });
  Ui::SimulateKey(1, -1, Ui::KeyShift | (Ui::VK_F1 + 1));  // Shift+F2: the value inspector
  Pump();
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(endedAlone, 1);
  EXPECT_LT(turns, 300) << "the dialog waited for an answer";
  EXPECT_EQ(Ui::CurrentModalWindow(), -1) << "the dialog ended";
  for (int i = 0; i < 50 && !G_QuitRequested; ++i) Pump();
  EXPECT_EQ(G_QuitRequested, 1) << "the loop ends without a question";
  EXPECT_EQ(ShutdownSignalsSeen(), signalsBefore + 1);

  EXPECT_EQ(RecordsIn(GetRecoveryFolder()), before + 1) << "the unsaved text went to crash recovery";
  while (!G_SessionList.empty()) DestroyEditorSession(G_SessionList.front());
  EXPECT_EQ(RecordsIn(GetRecoveryFolder()), before + 1) << "and stays there for the next start";
  EXPECT_EQ(QuorvexTest::ReadBytes(path), "first\nsecond\n");
}

}  // namespace
