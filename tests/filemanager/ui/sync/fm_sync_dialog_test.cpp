// Folder synchronisation in the file manager window (offscreen): F2 compares on a worker and
// opens "Synchronize Directories" with its plan; the summary, the class filters, row clicks,
// "All", the delete option and its warning; Synchronize runs the plan and both panels reload;
// nothing selected starts nothing; a running operation keeps the window open; two FTP panels
// are refused; a collision's warning in its last cell; Esc cancels a comparison; a folder gone
// meanwhile opens nothing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <atomic>
#include <chrono>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "core/files/settings_document.h"
#include "filemanager/ops/fm_journal.h"
#include "filemanager/theme/fm_palette.h"
#include "filemanager/tools/sync/sync_compare.h"
#include "filemanager/tools/sync/sync_compare_worker.h"
#include "filemanager/ui/dialogs/fm_dialog_frame.h"
#include "filemanager/ui/loop/fm_loop.h"
#include "filemanager/ui/panels/fm_panels.h"
#include "filemanager/ui/sync/fm_sync_dialog.h"
#include "filemanager/ui/window/fm_window.h"
#include "filemanager/window/fm_layout.h"
#include "filemanager/window/fm_settings.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/ui_requesters.h"
#include "platform/ui/input/ui_simulate.h"
#include "platform/ui/windows/ui_windows.h"
#include "tests/filemanager/fm_tree.h"
#include "tests/filemanager/ui/commands/fm_window_test_events.h"

namespace {

using namespace FmTree;

constexpr int kDialog = FmDialogIds::Sync;
constexpr int64_t kBase = 1700000000;

void Put(const std::string& path, const std::string& bytes, int64_t mtime) {
  WriteBytes(path, bytes);
  const timespec times[2] = {{time_t(mtime), 0}, {time_t(mtime), 0}};
  utimensat(AT_FDCWD, path.c_str(), times, 0);
}

class FmSyncDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Ui::EnsureGuiContext());
    ResetSettingsDocumentState();
    FM_ResetPalette();
    G_SyncCaseProbeForTest = [](const std::string&) { return 0; };
    saved_ = FmWindowTestEvents::Begin();
    left_ = FreshDir("L") + "/";
    right_ = FreshDir("R") + "/";
    // The fixture: 2 equal, 1 newer left (10 bytes), 1 left only (5 bytes), 1 newer right, 1 right only.
    MakeDir(left_ + "sub");
    MakeDir(right_ + "sub");
    for (const std::string& root : {left_, right_}) {
      Put(root + "same1.txt", "same", kBase);
      Put(root + "sub/same2.txt", "same too", kBase);
    }
    Put(left_ + "newer.txt", "0123456789", kBase + 100);
    Put(right_ + "newer.txt", "old", kBase);
    Put(left_ + "sub/new.txt", "fresh", kBase);
    Put(left_ + "back.txt", "l", kBase);
    Put(right_ + "back.txt", "r", kBase + 100);
    Put(right_ + "extra.txt", "extra", kBase);
    unlink(FileManagerSettingsPath().c_str());
    ASSERT_EQ(BuildFileManagerWindow(u"Quorvex File Manager", 1000, 650), FmIds::Window);
    LoadPanel(0, left_, "");
    LoadPanel(1, right_, "");
    SetActivePanel(0);
    Pump();
  }
  void TearDown() override {
    Ui::SetRequesterHook({});
    FmWindowTestEvents::End(saved_);
    G_SyncCaseProbeForTest = nullptr;
  }
  void Pump() { FmWindowTestEvents::Pump(); }
  // F2 in the window, then the worker's end.
  void PressF2() {
    Ui::SimulateKey(FmIds::Window, -1, Ui::VK_F1 + 1);
    Pump();
    ASSERT_TRUE(FmWindowTestEvents::PumpUntil([] { return FmStatusText() != u"Comparing\u2026"; }));
  }
  void Click(int gadget) { FmWindowTestEvents::SendClick(kDialog, gadget); }
  void Check(int gadget, bool on) {
    Ui::SetGadgetState(gadget, on ? 1 : 0);
    Click(gadget);
  }
  void ClickRow(int64_t row) {
    Ui::SetGadgetState(FmSyncIds::List, row);
    Click(FmSyncIds::List);
  }
  int At(int x, int y) {
    for (int g : Ui::WindowGadgets(kDialog))
      if (Ui::GadgetX(g) == x && Ui::GadgetY(g) == y) return g;
    return -1;
  }
  std::u16string Summary() { return Ui::GetGadgetText(At(15, 495)); }
  // The visible row of a relative path; -1 when it is not shown.
  int64_t RowOf(const std::string& rel) {
    for (int64_t r = 0; r < Ui::VirtualListRowCount(FmSyncIds::List); ++r)
      if (Ui::VirtualListCellText(FmSyncIds::List, r, 1) == Utf16(rel)) return r;
    return -1;
  }
  std::u16string Cell(const std::string& rel, int column) {
    return Ui::VirtualListCellText(FmSyncIds::List, RowOf(rel), column);
  }
  static std::u16string Utf16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

  WorkerEventQueueSlots saved_;
  std::string left_, right_;
};

TEST_F(FmSyncDialogTest, F2OpensThePlanAndItsEditsFollowTheSummary) {
  PressF2();
  ASSERT_TRUE(Ui::IsWindow(kDialog));
  EXPECT_EQ(Ui::GetWindowTitle(kDialog), u"Synchronize Directories");
  EXPECT_EQ(Ui::WindowWidth(kDialog), 850);
  EXPECT_EQ(Ui::WindowHeight(kDialog), 560);
  EXPECT_EQ(Ui::VirtualListRowCount(FmSyncIds::List), 6);
  EXPECT_EQ(Summary(), u"To copy: 2 (15 B)  |  To delete: 0  |  Equal: 2  |  Total items: 6");
  EXPECT_EQ(Cell("newer.txt", 0), u"[X]");
  EXPECT_EQ(Cell("newer.txt", 2), u"->");
  EXPECT_EQ(Cell("newer.txt", 3), u"Newer Left");
  EXPECT_EQ(Cell("newer.txt", 4), u"10 B");
  EXPECT_EQ(Cell("extra.txt", 4), u"");  // no left file
  EXPECT_EQ(Cell("sub/new.txt", 6), u"");
  EXPECT_EQ(Cell("sub/new.txt", 7), u"");
  EXPECT_EQ(Cell("back.txt", 2), u"skip");

  // An unchecked Equal filter hides the rows and keeps them counted.
  Check(FmSyncIds::FirstClass, false);
  EXPECT_EQ(Ui::VirtualListRowCount(FmSyncIds::List), 4);
  EXPECT_EQ(RowOf("same1.txt"), -1);
  EXPECT_EQ(Summary(), u"To copy: 2 (15 B)  |  To delete: 0  |  Equal: 2  |  Total items: 6");

  // Three clicks on a row cycle back; the row map and the list's position stay.
  const int64_t row = RowOf("newer.txt");
  for (const char16_t* expected : {u"<-", u"skip", u"->"}) {
    ClickRow(row);
    EXPECT_EQ(Cell("newer.txt", 2), expected);
  }
  EXPECT_EQ(Ui::GetGadgetState(FmSyncIds::List), row);

  // "Class" on that row: its class goes off, then on again.
  Click(FmSyncIds::Class);
  EXPECT_EQ(Cell("newer.txt", 2), u"skip");
  EXPECT_EQ(Cell("newer.txt", 0), u" ");
  Click(FmSyncIds::Class);
  EXPECT_EQ(Cell("newer.txt", 2), u"->");

  // "All": the newer right file comes back; the right-only one too (no delete option).
  Click(FmSyncIds::All);
  EXPECT_EQ(Cell("back.txt", 2), u"<-");
  EXPECT_EQ(Cell("extra.txt", 2), u"<-");
  EXPECT_EQ(Summary(), u"To copy: 4 (21 B)  |  To delete: 0  |  Equal: 2  |  Total items: 6");

  // The delete option: its warning in ErrorText, the right-only file planned for deletion.
  const int warning = At(340, 467);
  EXPECT_FALSE(Ui::IsGadgetVisible(warning));
  Check(FmSyncIds::DeleteOption, true);
  EXPECT_TRUE(Ui::IsGadgetVisible(warning));
  EXPECT_EQ(Ui::GetGadgetText(warning), u"WARNING: Target-only files will be permanently deleted!");
  const int64_t error = FM_ThemePalette().ErrorText;
  EXPECT_EQ(Ui::GetGadgetColor(warning, Ui::Color_Front), error != 0 ? int(error) : 220 + 256 * 40 + 65536 * 40);
  EXPECT_EQ(Cell("extra.txt", 2), u"del ->");
  EXPECT_EQ(Summary(), u"To copy: 3 (16 B)  |  To delete: 1  |  Equal: 2  |  Total items: 6");
  ClickRow(RowOf("extra.txt"));
  EXPECT_EQ(Cell("extra.txt", 2), u"skip");

  // Esc closes; F2 again compares afresh (on the worker) with the option off.
  FmWindowTestEvents::SendMenu(kDialog, FmMenu_SyncClose);
  EXPECT_FALSE(Ui::IsWindow(kDialog));
  FmWindowTestEvents::SendMenu(FmIds::Window, 2039);
  EXPECT_EQ(FmStatusText(), u"Comparing\u2026");
  ASSERT_TRUE(FmWindowTestEvents::PumpUntil([] { return Ui::IsWindow(kDialog); }));
  EXPECT_EQ(Summary(), u"To copy: 2 (15 B)  |  To delete: 0  |  Equal: 2  |  Total items: 6");
}

TEST_F(FmSyncDialogTest, SynchronizeRunsThePlanAndBothPanelsReload) {
  PressF2();
  ASSERT_TRUE(Ui::IsWindow(kDialog));
  Check(FmSyncIds::DeleteOption, true);
  Click(FmSyncIds::Synchronize);
  EXPECT_FALSE(Ui::IsWindow(kDialog));
  ASSERT_TRUE(FmWindowTestEvents::PumpUntil([] { return !FmOperationBusy(); }));
  EXPECT_EQ(FmStatusText(), u"Operation completed successfully");
  EXPECT_EQ(ReadBytes(right_ + "newer.txt"), "0123456789");
  EXPECT_EQ(ReadBytes(right_ + "sub/new.txt"), "fresh");
  EXPECT_FALSE(Exists(right_ + "extra.txt"));
  EXPECT_EQ(ReadBytes(right_ + "back.txt"), "r");  // newer on the right: left alone
  bool shown = false;
  for (const FmEntry& e : G_FmPanels[1].Entries) shown = shown || e.Name == "sub";
  EXPECT_TRUE(shown);
  for (const FmEntry& e : G_FmPanels[1].Entries) EXPECT_NE(e.Name, "extra.txt");

  // The right side now follows the left: a new comparison has nothing to copy.
  PressF2();
  ASSERT_TRUE(Ui::IsWindow(kDialog));
  EXPECT_EQ(Summary(), u"To copy: 0 (0 B)  |  To delete: 0  |  Equal: 4  |  Total items: 5");
  // Nothing selected: the window closes and nothing starts.
  Click(FmSyncIds::Synchronize);
  EXPECT_FALSE(Ui::IsWindow(kDialog));
  EXPECT_FALSE(FmOperationBusy());
}

TEST_F(FmSyncDialogTest, ARunningOperationKeepsTheWindowOpenWithItsPlan) {
  PressF2();
  ASSERT_TRUE(Ui::IsWindow(kDialog));
  // A copy that waits on a target-exists question holds the operation worker.
  FmOperation busy;
  busy.Kind = kFmCopy;
  busy.SrcPaths = {left_ + "same1.txt"};
  busy.DstDir = right_;
  busy.Policy = kFmAsk;
  ASSERT_FALSE(BeginFmJournal(&busy).empty());
  ASSERT_TRUE(FmWindowTestEvents::PumpUntil([] { return FmConflictNumber() != 0; }));
  Click(FmSyncIds::Synchronize);
  EXPECT_TRUE(Ui::IsWindow(kDialog));
  EXPECT_EQ(Summary(), u"Another operation is running; synchronize again when it has ended.");
  FmAnswerConflict(kFmSkip);
  ASSERT_TRUE(FmWindowTestEvents::PumpUntil([] { return !FmOperationBusy(); }));
  EXPECT_TRUE(Ui::IsWindow(kDialog));
  EXPECT_EQ(SyncDialogPlan().TotalCount, 6);
}

TEST_F(FmSyncDialogTest, TwoFtpPanelsAreRefusedAndACollisionShowsItsWarning) {
  std::vector<std::u16string> boxes;
  Ui::SetRequesterHook([&](const Ui::RequesterCall& call) {
    boxes.push_back(call.title + u": " + call.text);
    return Ui::RequesterAnswer{};
  });
  const std::string l = G_FmPanels[0].Path, r = G_FmPanels[1].Path;
  G_FmPanels[0].Path = "ftp://127.0.0.1/a/";
  G_FmPanels[1].Path = "ftps://127.0.0.1/b/";
  StartFolderSync();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], u"Synchronize Directories: FTP to FTP synchronization is not supported.");
  EXPECT_FALSE(IsSyncCompareRunning());
  G_FmPanels[0].Path = l;
  G_FmPanels[1].Path = r;

  Put(right_ + "a.txt", "lower", kBase);
  Put(right_ + "A.txt", "upper", kBase);
  G_SyncCaseProbeForTest = [](const std::string&) { return 1; };
  PressF2();
  ASSERT_TRUE(Ui::IsWindow(kDialog));
  EXPECT_EQ(Cell("A.txt", 2), u"skip");
  EXPECT_EQ(Cell("A.txt", 3), u"Right Only");
  const std::u16string last = Cell("A.txt", 7);
  const std::u16string warning = u" (Warning: Case collision: collapses locally with 'a.txt')";
  ASSERT_GE(last.size(), warning.size());
  EXPECT_EQ(last.substr(last.size() - warning.size()), warning);
  Check(FmSyncIds::DeleteOption, true);
  EXPECT_EQ(Cell("A.txt", 2), u"skip");
  EXPECT_EQ(Cell("a.txt", 2), u"del ->");
}

TEST_F(FmSyncDialogTest, EscCancelsAComparisonAndAFolderThatCannotBeListedOpensNothing) {
  // The case probe runs on the worker after both walks: it holds the comparison there.
  std::atomic<bool> probed{false}, release{false};
  G_SyncCaseProbeForTest = [&](const std::string&) {
    probed = true;
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 0;
  };
  FmWindowTestEvents::SendMenu(FmIds::Window, 2039);
  ASSERT_TRUE(FmWindowTestEvents::PumpUntil([&] { return probed.load(); }));
  EXPECT_EQ(FmStatusText(), u"Comparing\u2026");
  FmWindowTestEvents::SendMenu(FmIds::Window, 2014);  // Esc
  release = true;
  ASSERT_TRUE(FmWindowTestEvents::PumpUntil([] { return !IsSyncCompareRunning(); }));
  FmWindowTestEvents::Pump();
  EXPECT_FALSE(Ui::IsWindow(kDialog));
  EXPECT_EQ(FmStatusText(), u"Comparison cancelled");
  G_SyncCaseProbeForTest = nullptr;

  EXPECT_EQ(system(("rm -rf '" + right_ + "'").c_str()), 0);
  PressF2();
  EXPECT_FALSE(Ui::IsWindow(kDialog));
  EXPECT_EQ(FmStatusText(), u"The folders could not be compared: a folder could not be listed.");
}

}  // namespace

namespace {

TEST_F(FmSyncDialogTest, ARowClickKeepsTheListWhereItWas) {
  MakeDir(left_ + "many");
  for (int i = 0; i < 300; ++i) Put(left_ + "many/f" + std::to_string(1000 + i), "x", kBase);
  PressF2();
  ASSERT_TRUE(Ui::IsWindow(kDialog));
  ASSERT_EQ(Ui::VirtualListRowCount(FmSyncIds::List), 306);
  Ui::EnsureVirtualListRowVisible(FmSyncIds::List, 250);
  const int64_t top = Ui::VirtualListTopRow(FmSyncIds::List);
  ASSERT_GT(top, 0);
  ClickRow(250);
  EXPECT_EQ(Ui::VirtualListTopRow(FmSyncIds::List), top);
  EXPECT_EQ(Ui::GetGadgetState(FmSyncIds::List), 250);
  EXPECT_EQ(Ui::VirtualListCellText(FmSyncIds::List, 250, 2), u"<-");
  Click(FmSyncIds::All);
  EXPECT_EQ(Ui::VirtualListTopRow(FmSyncIds::List), top);
}

}  // namespace
