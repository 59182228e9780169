// The panel commands on an FTP panel against vsftpd (offscreen): Create Directory makes the
// remote folder, a copy to the server marks only the FTP panel busy and the panel cannot be
// disconnected meanwhile, and a disconnect whose last local folder is gone opens the home folder.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "core/document/background/worker_events.h"
#include "core/files/settings_document.h"
#include "core/text/text_utf.h"
#include "filemanager/ops/fm_journal.h"
#include "filemanager/theme/fm_palette.h"
#include "filemanager/ui/commands/fm_commands.h"
#include "filemanager/ui/dialogs/fm_dialog_frame.h"
#include "filemanager/ui/dialogs/fm_dialog_records.h"
#include "filemanager/ui/loop/fm_loop.h"
#include "filemanager/ui/panels/fm_panels.h"
#include "filemanager/ui/window/fm_window.h"
#include "filemanager/window/fm_layout.h"
#include "filemanager/window/fm_settings.h"
#include "platform/os/net/curl_library.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_simulate.h"
#include "platform/ui/windows/ui_windows.h"
#include "tests/filemanager/ftp_test_sessions.h"
#include "tests/filemanager/ui/commands/fm_ftp_panel_bind.h"
#include "tests/filemanager/ui/commands/fm_window_test_events.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_env.h"

namespace {

using namespace FtpTestServers;

// Builds the real window with a local folder in panel 0 and an anonymous FTP session in panel 1,
// then drives it by menu events. What a command did is read twice: from the panels and status
// text, and from server.pub on disk, which is the folder the panel shows as "/pub/". Operations
// and listings end later than the event that started them, so a test waits with WaitDone or
// WaitListed before it looks at results. SetUp skips before the event queue is saved, and TearDown
// still runs after a skip, so begun tells it whether there is a queue to restore.
class FmFtpPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Curl_IsLoaded()) GTEST_SKIP() << Curl_LoadError();
    if (!StartVsftpd(server, false)) GTEST_SKIP() << server.why;
    ASSERT_TRUE(Ui::EnsureGuiContext());
    ResetSettingsDocumentState();
    FM_ResetPalette();
    savedQueue = FmWindowTestEvents::Begin();
    begun = true;
    dir = QuorvexTest::TestDir() + "/";
    QuorvexTest::WriteBytes(dir + "up.txt", std::string(200000, 'u'));
    // Removed before the window is built, so that settings saved by an earlier test do not shape
    // this one.
    unlink(FileManagerSettingsPath().c_str());
    ASSERT_EQ(BuildFileManagerWindow(u"Quorvex File Manager", 1000, 650), FmIds::Window);
    LoadPanel(0, dir, "up.txt");
    ASSERT_TRUE(FmWindowTestEvents::BindAnonymousFtpPanel(1, server.port));
  }
  void TearDown() override {
    if (begun) FmWindowTestEvents::End(savedQueue);
  }
  // The operation ended and both panels were listed again.
  bool WaitDone() {
    // The end of the operation alone is not enough: the panels are listed again after it, and the
    // cursor and Busy checks need that listing to be in.
    return FmWindowTestEvents::PumpUntil([] {
      return !FmOperationBusy() && !Ui::IsWindow(FmDialogIds::Progress) && !G_FmPanels[0].Busy && !G_FmPanels[1].Busy;
    });
  }
  static bool WaitListed(int64_t p) {
    return FmWindowTestEvents::PumpUntil([p] { return !G_FmPanels[p].Busy; });
  }
  void Send(int window, int menu) { FmWindowTestEvents::SendMenu(window, menu); }
  Vsftpd server;
  WorkerEventQueueSlots savedQueue;
  bool begun = false;
  std::string dir;
};

TEST_F(FmFtpPanelTest, CreateDirectoryMakesTheRemoteFolder) {
  SetActivePanel(1);
  Send(FmIds::Window, 2008);  // F7
  ASSERT_TRUE(Ui::IsWindow(FmDialogIds::CreateDirectory));
  Ui::SetGadgetText(G_FmDialogGadgets.CreateDir.Field, u"made here");
  // The folder is looked for right after this send, with no wait between: it must exist once the
  // dialog has closed. Only the new listing, which puts the cursor on it, is awaited.
  Send(FmDialogIds::CreateDirectory, FmMenu_CreateDirOk);
  EXPECT_FALSE(Ui::IsWindow(FmDialogIds::CreateDirectory));
  struct stat st {};
  ASSERT_EQ(stat((server.pub + "/made here").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  ASSERT_TRUE(WaitListed(1));
  EXPECT_EQ(PanelCursorName(1), "made here");
  struct stat local {};
  EXPECT_NE(stat("/pub/made here", &local), 0);  // no local folder named after the remote path
}

TEST_F(FmFtpPanelTest, ACopyToTheServerMarksOnlyTheFtpPanelBusyAndKeepsItConnected) {
  Send(FmIds::Window, 2015);  // F5 on up.txt
  ASSERT_TRUE(Ui::IsWindow(FmDialogIds::Target));
  Send(FmDialogIds::Target, FmMenu_TargetOk);
  ASSERT_TRUE(Ui::IsWindow(FmDialogIds::Progress));
  EXPECT_EQ(Ui::GetWindowTitle(FmDialogIds::Progress), u"Copying... [site]");
  EXPECT_FALSE(G_FmPanels[0].Busy);
  EXPECT_TRUE(G_FmPanels[1].Busy);
  // A small file on loopback may be through already, so the refusal is checked only while the copy
  // still runs. The panel is Busy as well, yet the text names the operation and not the busy
  // panel, so the operation is tested first.
  if (FmOperationBusy()) {
    EXPECT_EQ(DisconnectPanelFtp(1, false, ""), 0);
    EXPECT_EQ(FmStatusText(), u"Cannot disconnect: an operation is using this FTP session.");
    EXPECT_TRUE(IsFtpPanel(G_FmPanels[1]));
  }
  ASSERT_TRUE(WaitDone());
  EXPECT_EQ(FmStatusText(), u"Operation completed successfully");
  EXPECT_EQ(QuorvexTest::ReadBytes(server.pub + "/up.txt").size(), 200000u);
  EXPECT_FALSE(G_FmPanels[1].Busy);

  // The last local folder is gone: the disconnect opens the home folder.
  G_FmPanels[1].LastLocalPath = dir + "gone/";
  // The copy was sent with panel 0 active. Without this switch the disconnect command would act on
  // the local panel.
  Send(FmIds::Window, 2003);  // Tab to the FTP panel
  Send(FmIds::Window, 2037);  // Ctrl+Shift+F
  EXPECT_EQ(FmStatusText(), u"Disconnected from FTP.");
  EXPECT_FALSE(IsFtpPanel(G_FmPanels[1]));
  EXPECT_EQ(G_FmPanels[1].Path, PanelFolderPath(FmHomeFolder()));
}

TEST_F(FmFtpPanelTest, RenameAndDeleteActOnTheServer) {
  QuorvexTest::WriteBytes(server.pub + "/old.txt", "o");
  // The test process wrote the file, so it is handed to the ftp account, and ownership does not
  // stand in the way of a rename or delete asked for through the server.
  ASSERT_EQ(system(("chown ftp:ftp '" + server.pub + "/old.txt'").c_str()), 0);
  // The file was put there after the panel had been listed; it needs a new listing before the
  // cursor can stand on it.
  LoadPanel(1, G_FmPanels[1].Path, "old.txt");
  ASSERT_TRUE(WaitListed(1));
  SetActivePanel(1);
  Send(FmIds::Window, 2017);  // Shift+F6
  ASSERT_TRUE(Ui::IsWindow(FmDialogIds::Rename));
  Ui::SetGadgetText(G_FmDialogGadgets.Rename.Field, u"new name.txt");
  Send(FmDialogIds::Rename, FmMenu_RenameOk);
  ASSERT_TRUE(WaitDone());
  EXPECT_EQ(FmStatusText(), u"Operation completed successfully");
  EXPECT_EQ(QuorvexTest::ReadBytes(server.pub + "/new name.txt"), "o");
  EXPECT_EQ(PanelCursorName(1), "new name.txt");

  Send(FmIds::Window, 2018);  // F8: on a server always for good
  ASSERT_TRUE(Ui::IsWindow(FmDialogIds::Delete));
  EXPECT_EQ(Ui::GetGadgetText(G_FmDialogGadgets.Delete.Question),
            u"Delete 'new name.txt' permanently from the server? This cannot be undone.");
  Send(FmDialogIds::Delete, FmMenu_DeleteOk);
  ASSERT_TRUE(WaitDone());
  EXPECT_EQ(FmStatusText(), u"Operation completed successfully");
  struct stat st {};
  EXPECT_NE(stat((server.pub + "/new name.txt").c_str(), &st), 0);
}

TEST_F(FmFtpPanelTest, RenameInAnUploadConflictAsksAgainForATakenNameThenUploadsUnderTheName) {
  // "up.txt" causes the first conflict and "taken.txt" the second. Both hold "old", so that an
  // overwrite of either would show at the end.
  for (const char* name : {"up.txt", "taken.txt"}) {
    QuorvexTest::WriteBytes(server.pub + "/" + name, "old");
    ASSERT_EQ(system(("chown ftp:ftp '" + server.pub + "/" + name + "'").c_str()), 0);
  }
  // Also gives up when the operation ends, so a run that finishes without asking fails at once
  // instead of using up all 1500 rounds.
  auto waitConflict = [&] {
    for (int i = 0; i < 1500 && !Ui::IsWindow(FmDialogIds::Conflict) && FmOperationBusy(); ++i) {
      const int kind = Ui::WaitWindowEvent(20);
      if (kind != Ui::Ev_None) FileManagerLoop(kind, Ui::CurrentEvent());
    }
    return Ui::IsWindow(FmDialogIds::Conflict);
  };
  // Answers the open conflict by a click event built by hand. The Rename dialog must close even
  // for a name the server already has; that clash comes back as a new conflict, not as an error in
  // the dialog. A failed ASSERT leaves only this lambda, not the test.
  auto renameTo = [&](const std::u16string& name) {
    Ui::UiEvent e;
    e.kind = Ui::Ev_Gadget;
    e.window = FmDialogIds::Conflict;
    e.gadget = G_FmDialogGadgets.Conflict.Rename;
    e.type = Ui::TypeLeftClick;
    FileManagerLoop(Ui::Ev_Gadget, e);
    ASSERT_TRUE(Ui::IsWindow(FmDialogIds::Rename));
    Ui::SetGadgetText(G_FmDialogGadgets.Rename.Field, name);
    Send(FmDialogIds::Rename, FmMenu_RenameOk);
    EXPECT_FALSE(Ui::IsWindow(FmDialogIds::Rename));
  };
  Send(FmIds::Window, 2015);
  Send(FmDialogIds::Target, FmMenu_TargetOk);
  ASSERT_TRUE(waitConflict());
  const int64_t first = G_FmDialogRecords.ConflictNumber;
  renameTo(u"taken.txt");  // the server's name is taken too: asked again
  ASSERT_TRUE(waitConflict());
  // A higher number proves that this is a second question and not the first window still standing.
  EXPECT_GT(G_FmDialogRecords.ConflictNumber, first);
  EXPECT_NE(Ui::GetGadgetText(G_FmDialogGadgets.Conflict.Target).find(u"taken.txt"), std::u16string::npos);
  renameTo(u"up 2.txt");
  ASSERT_TRUE(WaitDone());
  EXPECT_EQ(FmStatusText(), u"Operation completed successfully");
  EXPECT_EQ(QuorvexTest::ReadBytes(server.pub + "/up 2.txt").size(), 200000u);
  EXPECT_EQ(QuorvexTest::ReadBytes(server.pub + "/up.txt"), "old");
  EXPECT_EQ(QuorvexTest::ReadBytes(server.pub + "/taken.txt"), "old");
}

}  // namespace
