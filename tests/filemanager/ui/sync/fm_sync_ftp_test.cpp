// Folder synchronisation between a local panel and an FTP panel on vsftpd (offscreen): F2
// compares through the panel's session on the worker, and Synchronize uploads the new file,
// downloads the one newer on the server and deletes the target-only one there.
#include <gtest/gtest.h>

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

#include "core/files/settings_document.h"
#include "filemanager/ops/fm_journal.h"
#include "filemanager/tools/sync/sync_plan.h"
#include "filemanager/theme/fm_palette.h"
#include "filemanager/ui/dialogs/fm_dialog_frame.h"
#include "filemanager/ui/loop/fm_loop.h"
#include "filemanager/ui/panels/fm_panels.h"
#include "filemanager/ui/sync/fm_sync_dialog.h"
#include "filemanager/ui/window/fm_window.h"
#include "filemanager/window/fm_layout.h"
#include "filemanager/window/fm_settings.h"
#include "platform/os/net/curl_library.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/input/ui_simulate.h"
#include "platform/ui/windows/ui_windows.h"
#include "tests/filemanager/fm_tree.h"
#include "tests/filemanager/ftp_test_sessions.h"
#include "tests/filemanager/ui/commands/fm_ftp_panel_bind.h"
#include "tests/filemanager/ui/commands/fm_window_test_events.h"

namespace {

using namespace FtpTestServers;
using namespace FmTree;

// Prepares a local tree and a server tree that differ in three files, then shows the local one in
// panel 0 and the FTP one in panel 1, with panel 0 active. The files are in place before the
// window is built, so both panels load finished trees.
class FmSyncFtpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both skips leave SetUp before Begin has run, so begun_ stays false.
    if (!Curl_IsLoaded()) GTEST_SKIP() << Curl_LoadError();
    if (!StartVsftpd(server_, false)) GTEST_SKIP() << server_.why;
    ASSERT_TRUE(Ui::EnsureGuiContext());
    ResetSettingsDocumentState();
    FM_ResetPalette();
    saved_ = FmWindowTestEvents::Begin();
    begun_ = true;
    dir_ = FreshDir("synclocal") + "/";
    MakeDir(dir_ + "docs");
    WriteBytes(dir_ + "docs/new.txt", "uploaded by the sync");
    WriteBytes(server_.pub + "/gone.txt", "only on the server");
    WriteBytes(server_.pub + "/changed.txt", "the server's newer text");
    WriteBytes(dir_ + "changed.txt", "old");
    // The server's copy was written just now, so a local time 86400 seconds back makes the right
    // side clearly newer, even if listed times are coarse.
    const timespec older[2] = {{time(nullptr) - 86400, 0}, {time(nullptr) - 86400, 0}};
    utimensat(AT_FDCWD, (dir_ + "changed.txt").c_str(), older, 0);
    // The anonymous session works as the ftp user, which needs to own the folder to create docs
    // and delete gone.txt in it. Changing the owner takes root rights; without them this check
    // fails.
    EXPECT_EQ(system(("chown -R ftp:ftp '" + server_.pub + "'").c_str()), 0);
    unlink(FileManagerSettingsPath().c_str());
    ASSERT_EQ(BuildFileManagerWindow(u"Quorvex File Manager", 1000, 650), FmIds::Window);
    LoadPanel(0, dir_, "");
    ASSERT_TRUE(FmWindowTestEvents::BindAnonymousFtpPanel(1, server_.port));
    SetActivePanel(0);
  }
  void TearDown() override {
    // TearDown also runs after a skipped SetUp, when saved_ holds no queue to give back.
    if (begun_) FmWindowTestEvents::End(saved_);
  }
  Vsftpd server_;
  WorkerEventQueueSlots saved_;
  bool begun_ = false;
  std::string dir_;
};

TEST_F(FmSyncFtpTest, AnUploadAndARemoteDeletionRunAsOnePlan) {
  Ui::SimulateKey(FmIds::Window, -1, Ui::VK_F1 + 1);
  // Delivers the key first: the wait below could otherwise end at once on the status text from
  // before the comparison.
  FmWindowTestEvents::Pump();
  ASSERT_TRUE(FmWindowTestEvents::PumpUntil([] { return FmStatusText() != u"Comparing\u2026"; }));
  ASSERT_TRUE(Ui::IsWindow(FmDialogIds::Sync)) << std::string(FmStatusText().begin(), FmStatusText().end());
  EXPECT_FALSE(G_FmPanels[1].Busy);  // the comparison gave the session back
  // A reference to the dialog's own plan, so the action read after the click on All is the changed
  // one.
  const SyncPlan& plan = SyncDialogPlan();
  // Only files count, in path order: the docs folder has no item of its own.
  ASSERT_EQ(plan.Items.size(), 3u);
  EXPECT_EQ(plan.Items[0].RelPath, "changed.txt");
  EXPECT_EQ(SyncStateLabel(plan.Items[0].State), "Newer Right");
  EXPECT_EQ(plan.Items[1].RelPath, "docs/new.txt");
  EXPECT_EQ(plan.Items[2].RelPath, "gone.txt");
  EXPECT_EQ(plan.RightRoot, "/pub/");
  FmWindowTestEvents::SendClick(FmDialogIds::Sync, FmSyncIds::All);  // the newer server file comes down
  EXPECT_EQ(SyncActionLabel(plan.Items[0].Action), "<-");
  // The box is set before the click is sent, so the handler finds it checked.
  Ui::SetGadgetState(FmSyncIds::DeleteOption, 1);
  FmWindowTestEvents::SendClick(FmDialogIds::Sync, FmSyncIds::DeleteOption);
  FmWindowTestEvents::SendMenu(FmDialogIds::Sync, FmMenu_SyncRun);  // Enter
  EXPECT_FALSE(Ui::IsWindow(FmDialogIds::Sync));
  // The panel's reload follows the operation and uses the session too, so both must end before the
  // listing is read.
  ASSERT_TRUE(FmWindowTestEvents::PumpUntil([] { return !FmOperationBusy() && !G_FmPanels[1].Busy; }));
  EXPECT_EQ(FmStatusText(), u"Operation completed successfully");
  // The server had no docs folder, so the upload had to create it as well.
  EXPECT_EQ(ReadBytes(server_.pub + "/docs/new.txt"), "uploaded by the sync");
  EXPECT_FALSE(Exists(server_.pub + "/gone.txt"));
  EXPECT_EQ(ReadBytes(dir_ + "changed.txt"), "the server's newer text");
  // Only the sync made docs on the server, so a listing from before it could not contain the name.
  bool listed = false;
  for (const FmEntry& e : G_FmPanels[1].Entries) listed = listed || e.Name == "docs";
  EXPECT_TRUE(listed);  // the FTP panel reloaded
}

}  // namespace
