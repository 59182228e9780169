// Operations between a local panel and an FTP panel on the scripted peer, in the real window
// (offscreen) with real keys: F5 and Return reach the window through the runtime's key path. After
// every operation both panels keep their cursors on the names they were on; a download the server
// cuts short while saying all is well fails and keeps the old file; an upload whose session the
// server drops goes again on a new connection.
#include <gtest/gtest.h>

#include <string>

#include "core/text/text_utf.h"
#include "filemanager/ops/fm_journal.h"
#include "filemanager/ui/dialogs/fm_dialog_frame.h"
#include "filemanager/ui/dialogs/fm_dialog_records.h"
#include "filemanager/view/fm_panel_view.h"
#include "platform/os/net/curl_library.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/windows/ui_windows.h"
#include "tests/filemanager/fm_tree.h"
#include "tests/filemanager/ftp_test_sessions.h"
#include "tests/filemanager/ui/commands/fm_ftp_panel_bind.h"
#include "tests/filemanager/ui/ftp/fm_ftp_window_fixture.h"
#include "tests/support/file_bytes.h"

namespace {

using namespace FtpTestServers;
using namespace FmTree;

class FmFtpOperationRoadTest : public FmFtpWindowTest {
 protected:
  void SetUp() override {
    if (!Curl_IsLoaded()) GTEST_SKIP() << Curl_LoadError();
    FmFtpWindowTest::SetUp();
    if (HasFatalFailure()) return;
    if (!peer_.Start("--login / --features MLSD,MLST", QuorvexTest::TempDir())) GTEST_SKIP() << peer_.why;
    MakeDir(peer_.root + "/pub");
  }
  // The FTP panel (right) listed at `folder` under /pub/.
  bool ShowRemote(const std::string& folder) {
    if (!IsFtpPanel(G_FmPanels[1]) && !FmWindowTestEvents::BindAnonymousFtpPanel(1, peer_.port)) return false;
    LoadPanel(1, "ftp://127.0.0.1:" + std::to_string(peer_.port) + "/pub/" + folder, "");
    return PumpUntil([] { return !G_FmPanels[1].Busy; });
  }
  static void PutCursor(int64_t p, const std::string& name) {
    FmPanelView& view = *G_FmPanels[p].View;
    FilePanelSetCursor(view, FilePanelFindName(view, name));
    ASSERT_EQ(PanelCursorName(p), name);
  }
  // F5 on the active panel, Return in the target dialog, any conflict answered "Overwrite" with
  // its button; then the end and both panels' listings awaited.
  static bool CopyWithKeys() {
    Ui::SimulateKey(FmIds::Window, -1, Ui::VK_F1 + 4);
    Pump();
    if (!Ui::IsWindow(FmDialogIds::Target)) {
      ADD_FAILURE() << "no target dialog; status: " << Utf16ToUtf8(FmStatusText());
      return false;
    }
    Ui::SimulateKey(FmDialogIds::Target, -1, Ui::VK_Return);
    Pump();  // the key reaches the loop: the operation starts
    // Bounded by time: progress events come faster than any count of turns would allow for.
    const bool ended = FmWindowTestEvents::PumpUntil([] {
      if (Ui::IsWindow(FmDialogIds::Conflict)) Click(G_FmDialogGadgets.Conflict.Overwrite);
      return !FmOperationBusy() && !Ui::IsWindow(FmDialogIds::Progress) && !G_FmPanels[0].Busy && !G_FmPanels[1].Busy;
    });
    if (!ended) ADD_FAILURE() << "the operation did not end; status: " << Utf16ToUtf8(FmStatusText());
    return ended;
  }
  ScriptedPeer peer_;
};

// Copies down and up, of a folder and of a file, started from either panel: the active panel's
// cursor and the other panel's stay on their names (not on row 0, where F5 or F8 would then act
// on an item nobody chose).
TEST_F(FmFtpOperationRoadTest, BothPanelsKeepTheirCursorsAfterAnOperation) {
  for (const char* n : {"a-first", "m-file", "z-last"}) QuorvexTest::WriteBytes(peer_.root + "/pub/" + n, n);
  MakeDir(peer_.root + "/pub/k-dir");
  QuorvexTest::WriteBytes(peer_.root + "/pub/k-dir/inside", "in");
  for (const char* n : {"l-a", "l-m", "l-z"}) QuorvexTest::WriteBytes(dir_ + n, n);
  ASSERT_TRUE(ShowRemote(""));
  LoadPanel(0, dir_, "");
  Pump();
  struct Case {
    int64_t active;
    const char* localCursor;
    const char* remoteCursor;
  } cases[] = {{1, "l-m", "k-dir"}, {1, "l-z", "m-file"}, {0, "l-m", "z-last"}, {0, "l-z", "m-file"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.active == 1 ? "from the server, " : "to the server, ") + c.localCursor + " " +
                 c.remoteCursor);
    PutCursor(0, c.localCursor);
    PutCursor(1, c.remoteCursor);
    SetActivePanel(c.active);
    ASSERT_TRUE(CopyWithKeys());
    EXPECT_EQ(FmStatusText(), u"Operation completed successfully");
    EXPECT_EQ(PanelCursorName(0), c.localCursor);
    EXPECT_EQ(PanelCursorName(1), c.remoteCursor);
  }
  EXPECT_EQ(QuorvexTest::ReadBytes(dir_ + "k-dir/inside"), "in");
  EXPECT_EQ(QuorvexTest::ReadBytes(peer_.root + "/pub/l-m"), "l-m");
}

// The server announces the whole file (150 reply and SIZE), sends 400,000 of its 1,000,000 bytes
// and says 226: the copy down over an existing file, of the file or of its folder, fails with
// both sizes in the summary and the old file untouched.
TEST_F(FmFtpOperationRoadTest, ADownloadShorterThanAnnouncedFailsAndKeepsTheOldFile) {
  MakeDir(peer_.root + "/pub/lie");
  QuorvexTest::WriteBytes(peer_.root + "/pub/lie/f.bin", PatternBytes(1000000, 3));
  QuorvexTest::WriteBytes(peer_.root + "/pub/lie/.short-send", "400000");
  MakeDir(dir_ + "lie");
  QuorvexTest::WriteBytes(dir_ + "f.bin", "the old file");
  QuorvexTest::WriteBytes(dir_ + "lie/f.bin", "the old file in the folder");
  struct Case {
    const char* folder;
    const char* cursor;
    std::string target;
    const char* old;
  } cases[] = {{"lie/", "f.bin", dir_ + "f.bin", "the old file"},
               {"", "lie", dir_ + "lie/f.bin", "the old file in the folder"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cursor);
    ASSERT_TRUE(ShowRemote(c.folder));
    PutCursor(1, c.cursor);
    SetActivePanel(1);
    ASSERT_TRUE(CopyWithKeys());
    const std::string status = Utf16ToUtf8(FmStatusText());
    EXPECT_EQ(status.rfind("Operation finished with errors: ", 0), 0u) << status;
    ASSERT_TRUE(Ui::IsWindow(FmDialogIds::Summary));
    const std::string summary = Utf16ToUtf8(Ui::GetGadgetText(G_FmDialogGadgets.Summary.Text));
    EXPECT_NE(summary.find("announced 1000000 bytes"), std::string::npos) << summary;
    EXPECT_NE(summary.find("sent 400000"), std::string::npos) << summary;
    EXPECT_EQ(QuorvexTest::ReadBytes(c.target), c.old);
    Ui::SimulateKey(FmDialogIds::Summary, -1, Ui::VK_Return);
    Pump();
    EXPECT_FALSE(Ui::IsWindow(FmDialogIds::Summary));
  }
  EXPECT_EQ(Snapshot(dir_.substr(0, dir_.size() - 1)).size(), 3u) << "no temp left beside a target";
}

// The server drops both connections during the STOR of an upload over an existing file: the
// window's copy connects again and stores it again, and ends done with the new contents.
TEST_F(FmFtpOperationRoadTest, AnUploadWhoseSessionIsDroppedIsTriedAgain) {
  MakeDir(peer_.root + "/pub/up");
  QuorvexTest::WriteBytes(peer_.root + "/pub/up/u.bin", "old remote");
  QuorvexTest::WriteBytes(peer_.root + "/pub/up/.drop-session", "1");
  const std::string data = PatternBytes(300000, 6);
  QuorvexTest::WriteBytes(dir_ + "u.bin", data);
  ASSERT_TRUE(ShowRemote("up/"));
  LoadPanel(0, dir_, "u.bin");
  Pump();
  SetActivePanel(0);
  ASSERT_TRUE(CopyWithKeys());
  EXPECT_EQ(FmStatusText(), u"Operation completed successfully");
  EXPECT_TRUE(QuorvexTest::ReadBytes(peer_.root + "/pub/up/u.bin") == data) << "the whole new file on the server";
  int stores = 0;
  for (const std::string& command : peer_.Commands()) stores += command.rfind("STOR ", 0) == 0;
  EXPECT_EQ(stores, 2);
  EXPECT_EQ(PanelCursorName(0), "u.bin");
}

// A tree of 40 files up through the window goes on two connections: whole on the server, done.
// From a server that keeps only the start of the second connection's uploads and says all is
// well, the copy ends with errors and the summary names both sizes of the file it cut.
TEST_F(FmFtpOperationRoadTest, ATreeUploadOnTwoConnectionsEndsWholeOrWithBothSizes) {
  MakeDir(dir_ + "up");
  for (int i = 0; i < 40; ++i) QuorvexTest::WriteBytes(dir_ + "up/f" + std::to_string(i), PatternBytes(size_t(500 + i * 97), i));
  const auto tree = Snapshot(dir_ + "up");
  ASSERT_TRUE(ShowRemote(""));
  LoadPanel(0, dir_, "up");
  Pump();
  SetActivePanel(0);
  ASSERT_TRUE(CopyWithKeys());
  EXPECT_EQ(FmStatusText(), u"Operation completed successfully");
  EXPECT_EQ(Snapshot(peer_.root + "/pub/up"), tree);
  EXPECT_EQ(PanelCursorName(0), "up");

  ScriptedPeer cutting;
  if (!cutting.Start("--login / --short-stores 10 --short-session 2", QuorvexTest::TempDir())) GTEST_SKIP() << cutting.why;
  MakeDir(cutting.root + "/pub");
  ASSERT_TRUE(FmWindowTestEvents::BindAnonymousFtpPanel(1, cutting.port));
  LoadPanel(1, "ftp://127.0.0.1:" + std::to_string(cutting.port) + "/pub/", "");
  ASSERT_TRUE(PumpUntil([] { return !G_FmPanels[1].Busy; }));
  LoadPanel(0, dir_, "up");
  Pump();
  SetActivePanel(0);
  ASSERT_TRUE(CopyWithKeys());
  const std::string status = Utf16ToUtf8(FmStatusText());
  EXPECT_EQ(status.rfind("Operation finished with errors: ", 0), 0u) << status;
  ASSERT_TRUE(Ui::IsWindow(FmDialogIds::Summary));
  const std::string summary = Utf16ToUtf8(Ui::GetGadgetText(G_FmDialogGadgets.Summary.Text));
  EXPECT_NE(summary.find("Target size mismatch: expected "), std::string::npos) << summary;
  EXPECT_NE(summary.find(", got 10"), std::string::npos) << summary;
  Ui::SimulateKey(FmDialogIds::Summary, -1, Ui::VK_Return);
  Pump();
}

}  // namespace
