// The panel commands and their dialogs through the runtime (offscreen): copy from F5 to the
// summary, conflicts and their answers, progress, delete, rename, create folder, view and edit,
// copied paths, the recovery notice.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <sstream>
#include <sys/stat.h>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "core/document/background/worker_events.h"
#include "core/files/settings_document.h"
#include "core/text/text_utf.h"
#include "filemanager/ops/fm_texts.h"
#include "filemanager/ops/fm_journal.h"
#include "filemanager/panels/fs_marks.h"
#include "filemanager/theme/fm_palette.h"
#include "filemanager/ui/commands/fm_commands.h"
#include "filemanager/ui/commands/fm_launch.h"
#include "filemanager/ui/dialogs/fm_ask_dialogs.h"
#include "filemanager/ui/dialogs/fm_dialog_frame.h"
#include "filemanager/ui/ftp/fm_ftp_manager.h"
#include "filemanager/ui/dialogs/fm_dialog_records.h"
#include "filemanager/ui/dialogs/fm_run_dialogs.h"
#include "filemanager/ui/loop/fm_loop.h"
#include "filemanager/ui/panels/fm_panels.h"
#include "filemanager/ui/window/fm_window.h"
#include "filemanager/window/fm_layout.h"
#include "filemanager/window/fm_settings.h"
#include "platform/os/files/regular_file_copy.h"
#include "platform/os/folders.h"
#include "filemanager/ops/fm_recovery.h"
#include "platform/ui/input/ui_clipboard.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/input/ui_simulate.h"
#include "platform/ui/windows/ui_windows.h"
#include "tests/filemanager/ui/commands/fm_window_test_events.h"
#include "tests/support/command_output.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_env.h"

namespace {

using QuorvexTest::ReadBytes;
using QuorvexTest::WriteBytes;

// Drives the file manager's window with two local panels, src on the left and dst on the right,
// and checks each command in its dialogs, the status text and the files on disk. The fixture
// builds the window anew for each test; commands go in as menu events, clicks or simulated keys,
// and the waiting helpers pump the event loop until a worker's result has been handled. Time for
// the UI comes from g_clock, which moves only when a test adds to it. The recovery tests close the
// fixture's window first and build it again, since the notice appears while the window is built.
int64_t g_clock = 0;
int64_t TestClock() { return g_clock; }

// The numbers the window's menu events carry. Sending one bypasses the keyboard shortcuts; the
// tests that are about the keys themselves use SimulateKey instead.
enum Menu : int { F3 = 2006, F4 = 2007, F7 = 2008, F5 = 2015, F6 = 2016, ShiftF6 = 2017, F8 = 2018, ShiftF8 = 2019,
                  CtrlC = 2020 };

class FmCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Ui::EnsureGuiContext());
    ResetSettingsDocumentState();
    FM_ResetPalette();
    savedQueue = FmWindowTestEvents::Begin();
    dir = QuorvexTest::TestDir();
    // Both paths keep their trailing slash, because the tests append bare names to them.
    src = dir + "/src/";
    dst = dir + "/dst/";
    mkdir(src.c_str(), 0755);
    mkdir(dst.c_str(), 0755);
    // Each file holds "new " and its own name. Tests put "old" into the targets, so the bytes tell
    // which side won and which source they came from.
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"}) WriteBytes(src + name, std::string("new ") + name);
    unlink(FileManagerSettingsPath().c_str());
    g_clock = 1000;
    Ui::SetEventClockForTests(TestClock);
    // The window's build shows the recovery notice from these counts. Left over from another test
    // they would open a modal dialog over the window.
    FmRecoveredJournalCount = 0;
    FmRecoveredCleanedCount = 0;
    ASSERT_EQ(BuildFileManagerWindow(u"Quorvex File Manager", 1000, 650), FmIds::Window);
    LoadPanel(0, src, "");
    LoadPanel(1, dst, "");
    SetActivePanel(0);
    Pump();
  }
  void TearDown() override {
    FmWindowTestEvents::End(savedQueue);
    // The launch test installs a lambda that holds references to its own local variables, so it
    // must not outlive that test.
    G_FmLaunchSeamForTest = nullptr;
    Ui::SetEventClockForTests(nullptr);
  }
  void Pump() { FmWindowTestEvents::Pump(); }
  template <class Done>
  bool PumpUntil(Done done) {
    return FmWindowTestEvents::PumpUntil(done);
  }
  // Asks for both the end of the operation and the closing of its progress window, as the status
  // text, the summary and the reloaded panels are looked at right after it.
  bool WaitDone() {
    return PumpUntil([] { return !FmOperationBusy() && !Ui::IsWindow(FmDialogIds::Progress); });
  }
  bool WaitConflict() { return PumpUntil([] { return Ui::IsWindow(FmDialogIds::Conflict); }); }
  void Send(int window, int menu) { FmWindowTestEvents::SendMenu(window, menu); }
  void Command(int menu) { Send(FmIds::Window, menu); }
  // A missing gadget fails here, but the ASSERT returns only from this method and the test goes
  // on.
  void Click(int window, int gadget) {
    ASSERT_TRUE(Ui::IsGadget(gadget));
    FmWindowTestEvents::SendClick(window, gadget);
  }
  // Return or Esc as the user presses it on the dialog, through the window's shortcuts.
  void Key(int window, int key) {
    Ui::SimulateKey(window, -1, key);
    Pump();
  }
  FmPanel& Left() { return G_FmPanels[0]; }
  // Gives the row's index in the current listing, or -1 when the name is not listed. A file made
  // after the last LoadPanel is not found until the panel is loaded again.
  int64_t Row(const FmPanel& p, const std::string& name) {
    for (size_t i = 0; i < p.View->Entries.size(); ++i)
      if (p.View->Entries[i].Name == name) return int64_t(i);
    return -1;
  }
  // Toggles, so a name that is already marked loses its mark. Callers need listed names and, to
  // mark them, rows that are clear.
  void Mark(const std::vector<std::string>& names) {
    for (const std::string& n : names) ToggleMark(Left().View->Marks, Row(Left(), n));
  }
  void Cursor(const std::string& name) { FilePanelSetCursor(*Left().View, Row(Left(), name)); }
  std::string CursorName() {
    FmEntry e;
    return FilePanelEntryAt(*Left().View, Left().View->CursorIndex, &e) ? e.Name : "";
  }
  // Uses lstat, so a link counts by itself, even when its target is gone.
  bool Exists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
  }
  std::u16string Text(int gadget) { return Ui::GetGadgetText(gadget); }

  WorkerEventQueueSlots savedQueue;
  std::string dir, src, dst;
};

TEST_F(FmCommandsTest, F5CopiesTheMarkedRowsOrTheCursorRowAndReloadsBothPanels) {
  Mark({"a.txt", "b.txt", "c.txt"});
  // The cursor stands on a row without a mark, which shows that marks win: three items are copied
  // and "d.txt" is not among them.
  Cursor("d.txt");
  Command(F5);
  ASSERT_TRUE(Ui::IsWindow(FmDialogIds::Target));
  EXPECT_EQ(Ui::GetWindowTitle(FmDialogIds::Target), u"Copy");
  EXPECT_EQ(Text(G_FmDialogGadgets.Target.Prompt), u"Copy 3 items to:");
  EXPECT_EQ(Text(G_FmDialogGadgets.Target.Field), Utf8ToUtf16(dst));
  Key(FmDialogIds::Target, Ui::VK_Return);
  EXPECT_FALSE(Ui::IsWindow(FmDialogIds::Target));
  ASSERT_TRUE(WaitDone());
  EXPECT_EQ(QuorvexTest::FolderEntries(dst), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
  EXPECT_EQ(ReadBytes(dst + "b.txt"), "new b.txt");
  EXPECT_EQ(FmStatusText(), u"Operation completed successfully");
  // The marks are gone after a successful run, while the cursor keeps its row through the reload.
  EXPECT_EQ(CountMarks(Left().View->Marks), 0);
  EXPECT_EQ(CursorName(), "d.txt");
  // The right panel was listed while dst was empty, so finding "c.txt" there proves that it was
  // read again.
  EXPECT_EQ(Row(G_FmPanels[1], "c.txt") >= 0, true);
  EXPECT_FALSE(Ui::IsWindow(FmDialogIds::Summary));

  // No mark: the cursor row; "..": nothing opens.
  Command(F5);
  EXPECT_EQ(Text(G_FmDialogGadgets.Target.Prompt), u"Copy 'd.txt' to:");
  Key(FmDialogIds::Target, Ui::VK_Escape);
  EXPECT_FALSE(Ui::IsWindow(FmDialogIds::Target));
  Cursor("..");
  // The parent entry is no item to copy, move, delete or rename, so none of these commands may
  // open its dialog.
  for (int menu : {F5, F6, F8, ShiftF6}) {
    Command(menu);
    EXPECT_FALSE(Ui::IsWindow(FmDialogIds::Target) || Ui::IsWindow(FmDialogIds::Delete) ||
                 Ui::IsWindow(FmDialogIds::Rename))
        << menu;
  }
}

TEST_F(FmCommandsTest, AnEmptyTargetKeepsTheDialogAndMoveTakesTheItems) {
  Cursor("a.txt");
  Command(F6);
  ASSERT_TRUE(Ui::IsWindow(FmDialogIds::Target));
  EXPECT_EQ(Ui::GetWindowTitle(FmDialogIds::Target), u"Move");
  // Blanks alone count as no target: OK leaves the dialog open and starts nothing.
  Ui::SetGadgetText(G_FmDialogGadgets.Target.Field, u"   ");
  Click(FmDialogIds::Target, G_FmDialogGadgets.Target.Ok);
  EXPECT_TRUE(Ui::IsWindow(FmDialogIds::Target));
  // The same dialog now gets the path with a blank on each side. The file arrives in dst itself,
  // so the outer blanks are taken off.
  Ui::SetGadgetText(G_FmDialogGadgets.Target.Field, Utf8ToUtf16(" " + dst + " "));
  Click(FmDialogIds::Target, G_FmDialogGadgets.Target.Ok);
  ASSERT_TRUE(WaitDone());
  EXPECT_FALSE(Exists(src + "a.txt"));
  EXPECT_EQ(ReadBytes(dst + "a.txt"), "new a.txt");
}

// F6 of a folder onto another file system: its links and FIFOs go along as themselves (as with
// `cp -a`), the source folder goes, and only then is the run a success.
TEST_F(FmCommandsTest, F6OfAFolderAcrossFileSystemsTakesItsLinksAndFifos) {
  struct stat shm {}, here {};
  // Within one file system a plain rename could move the folder whole, and the copying of links
  // and FIFOs would not be reached. Equal device numbers therefore skip the test.
  if (stat("/dev/shm", &shm) != 0 || stat(dir.c_str(), &here) != 0 || shm.st_dev == here.st_dev)
    GTEST_SKIP() << "no second file system at /dev/shm";
  // mkdtemp writes the generated name over the X's, so this has to be a writable array and not a
  // pointer to a literal.
  char other[] = "/dev/shm/quorvex-fm-XXXXXX";
  ASSERT_NE(mkdtemp(other), nullptr);
  mkdir((src + "tree").c_str(), 0755);
  WriteBytes(src + "tree/file", "f");
  ASSERT_EQ(symlink("file", (src + "tree/link").c_str()), 0);
  ASSERT_EQ(mkfifo((src + "tree/pipe").c_str(), 0600), 0);
  // The mode given to mkfifo passes through the umask: with 022, 0620 would come out as 0600.
  // chmod is not masked, so the source surely has the group write bit that is looked for after the
  // move.
  ASSERT_EQ(chmod((src + "tree/pipe").c_str(), 0620), 0);
  // "tree" was made after SetUp had listed src, and the cursor can only go to a listed row.
  LoadPanel(0, src, "");
  Pump();
  Cursor("tree");
  Command(F6);
  ASSERT_TRUE(Ui::IsWindow(FmDialogIds::Target));
  Ui::SetGadgetText(G_FmDialogGadgets.Target.Field, Utf8ToUtf16(other));
  Key(FmDialogIds::Target, Ui::VK_Return);
  ASSERT_TRUE(WaitDone());
  EXPECT_EQ(FmStatusText(), u"Operation completed successfully");
  EXPECT_FALSE(Ui::IsWindow(FmDialogIds::Summary));
  EXPECT_FALSE(Exists(src + "tree"));
  const std::string moved = std::string(other) + "/tree/";
  EXPECT_EQ(ReadBytes(moved + "file"), "f");
  struct stat st {};
  // lstat looks at the entry itself. stat would follow the link to "file" and report a regular
  // file even if the link had been kept.
  ASSERT_EQ(lstat((moved + "link").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(lstat((moved + "pipe").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0620u);
  // This folder lies outside the test's own directory, so the test removes it itself.
  EXPECT_EQ(system(("rm -rf '" + std::string(other) + "'").c_str()), 0);
}

TEST_F(FmCommandsTest, ConflictAnswersBelongToTheirRun) {
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) WriteBytes(dst + name, "old");
  // Mark toggles, so each call relies on the run before having left the rows unmarked, a cancelled
  // run included.
  auto copyAll = [&] {
    Mark({"a.txt", "b.txt", "c.txt"});
    Command(F5);
    Key(FmDialogIds::Target, Ui::VK_Return);
  };
  // Overwrite All answers the rest of the run without a window.
  copyAll();
  ASSERT_TRUE(WaitConflict());
  EXPECT_EQ(Ui::GetWindowTitle(FmDialogIds::Conflict), u"File Conflict");
  EXPECT_EQ(Text(G_FmDialogGadgets.Conflict.Heading), u"Destination file already exists:");
  // A search limited to position 0 is a prefix test. "old" is three bytes, hence "(3 B)"; what
  // follows the bracket is not checked.
  EXPECT_EQ(Text(G_FmDialogGadgets.Conflict.Target).rfind(Utf8ToUtf16("Target: " + dst + "a.txt (3 B) ["), 0), 0u);
  Click(FmDialogIds::Conflict, G_FmDialogGadgets.Conflict.OverwriteAll);
  int windows = 0;
  ASSERT_TRUE(PumpUntil([&] {
    // Counts each poll that finds a conflict window open. "b.txt" and "c.txt" clash as well, so a
    // sum of 0 shows that the first answer covered them.
    windows += Ui::IsWindow(FmDialogIds::Conflict);
    return !FmOperationBusy() && !Ui::IsWindow(FmDialogIds::Progress);
  }));
  EXPECT_EQ(windows, 0);
  EXPECT_EQ(ReadBytes(dst + "c.txt"), "new c.txt");
  EXPECT_EQ(FmStatusText(), u"Operation completed successfully");

  // The next copy asks again; Esc cancels the run without a summary.
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) WriteBytes(dst + name, "old");
  copyAll();
  ASSERT_TRUE(WaitConflict());
  Key(FmDialogIds::Conflict, Ui::VK_Escape);
  ASSERT_TRUE(WaitDone());
  EXPECT_EQ(FmStatusText(), u"Operation cancelled");
  EXPECT_FALSE(Ui::IsWindow(FmDialogIds::Summary));
  EXPECT_EQ(ReadBytes(dst + "a.txt"), "old");

  // Skip All keeps every target.
  copyAll();
  ASSERT_TRUE(WaitConflict());
  Click(FmDialogIds::Conflict, G_FmDialogGadgets.Conflict.SkipAll);
  ASSERT_TRUE(WaitDone());
  // Items skipped by choice are no failures: the run reports success though nothing was copied.
  EXPECT_EQ(FmStatusText(), u"Operation completed successfully");
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) EXPECT_EQ(ReadBytes(dst + name), "old") << name;
}

TEST_F(FmCommandsTest, RenameInTheConflictCopiesUnderTheNewName) {
  WriteBytes(dst + "a.txt", "old");
  WriteBytes(dst + "taken.txt", "taken");
  Cursor("a.txt");
  Command(F5);
  Key(FmDialogIds::Target, Ui::VK_Return);
  ASSERT_TRUE(WaitConflict());
  // The number identifies the open question. It has to stay the same through refused names and
  // Esc, because the operation is still waiting for the answer to this one.
  const int64_t question = G_FmDialogRecords.ConflictNumber;
  EXPECT_EQ(question, FmConflictNumber());
  Click(FmDialogIds::Conflict, G_FmDialogGadgets.Conflict.Rename);
  ASSERT_TRUE(Ui::IsWindow(FmDialogIds::Rename));
  EXPECT_EQ(Text(G_FmDialogGadgets.Rename.Field), u"a.txt");
  // A stale answer for another question changes nothing.
  FmAnswerConflict(kFmOverwrite, question + 1);
  EXPECT_EQ(FmConflictNumber(), question);
  struct Case {
    std::u16string name, error;
  } refused[] = {{u"", u"Invalid filename"}, {u"x/y", u"Invalid filename"}, {u"..", u"Invalid filename"},
                 {u"taken.txt", u"File or folder already exists"}, {u"a.txt", u"File or folder already exists"}};
  // All refusals happen in the dialog, which stays open with its error text. "taken.txt" and
  // "a.txt" are refused because dst holds both, the second being the very file in conflict.
  for (const Case& c : refused) {
    Ui::SetGadgetText(G_FmDialogGadgets.Rename.Field, c.name);
    Key(FmDialogIds::Rename, Ui::VK_Return);
    ASSERT_TRUE(Ui::IsWindow(FmDialogIds::Rename));
    EXPECT_EQ(Text(G_FmDialogGadgets.Rename.Error), c.error) << Utf16ToUtf8(c.name);
  }
  // Esc brings the same question back; then the name is given.
  Key(FmDialogIds::Rename, Ui::VK_Escape);
  ASSERT_TRUE(Ui::IsWindow(FmDialogIds::Conflict));
  EXPECT_EQ(G_FmDialogRecords.ConflictNumber, question);
  Click(FmDialogIds::Conflict, G_FmDialogGadgets.Conflict.Rename);
  // "b.txt" exists in src but not in dst. It is accepted, so a name is checked against the target
  // folder only.
  Ui::SetGadgetText(G_FmDialogGadgets.Rename.Field, u"b.txt");
  Key(FmDialogIds::Rename, Ui::VK_Return);
  ASSERT_TRUE(WaitDone());
  EXPECT_EQ(FmStatusText(), u"Operation completed successfully");
  // The content is that of "a.txt" under the name "b.txt", and the old target keeps its bytes.
  EXPECT_EQ(ReadBytes(dst + "b.txt"), "new a.txt");
  EXPECT_EQ(ReadBytes(dst + "a.txt"), "old");
}

TEST_F(FmCommandsTest, FailuresEndInTheSummary) {
  // A target that is a file refuses the whole copy.
  WriteBytes(dir + "/plain", "x");
  // The target typed below is an existing plain file, so no folder is there to copy into. The run
  // must end in the summary, not in a conflict.
  Cursor("a.txt");
  Command(F5);
  Ui::SetGadgetText(G_FmDialogGadgets.Target.Field, Utf8ToUtf16(dir + "/plain"));
  Key(FmDialogIds::Target, Ui::VK_Return);
  ASSERT_TRUE(WaitDone());
  EXPECT_EQ(FmStatusText().rfind(u"Operation finished with errors: ", 0), 0u);
  ASSERT_TRUE(Ui::IsWindow(FmDialogIds::Summary));
  EXPECT_EQ(Text(G_FmDialogGadgets.Summary.Label).rfind(u"Operation finished with errors.", 0), 0u);
  Key(FmDialogIds::Summary, Ui::VK_Return);
  EXPECT_FALSE(Ui::IsWindow(FmDialogIds::Summary));

  FmResult r;
  r.Status = kFmPartlyDone;
  r.Message = "12 items failed";
  // The result is made by hand with 12 failed items, f0 to f11. The summary lists ten, f0 to f9,
  // and counts the rest: 12 - 10 = 2.
  for (int i = 0; i < 12; ++i) r.Items.push_back({"/in/f" + std::to_string(i), "/out", false, 13, "Permission denied"});
  ASSERT_EQ(FileOperationSummaryDialog(&r), FmDialogIds::Summary);
  EXPECT_EQ(Text(G_FmDialogGadgets.Summary.Label), u"Operation finished with errors. 12 item(s) failed: Permission denied");
  const std::u16string lines = Text(G_FmDialogGadgets.Summary.Text);
  EXPECT_NE(lines.find(u"f9: Permission denied"), std::u16string::npos);
  EXPECT_EQ(lines.find(u"f10:"), std::u16string::npos);
  EXPECT_NE(lines.find(u"... and 2 more failed items."), std::u16string::npos);
  Key(FmDialogIds::Summary, Ui::VK_Escape);
  EXPECT_FALSE(Ui::IsWindow(FmDialogIds::Summary));
}

TEST_F(FmCommandsTest, ProgressShowsFilesAndSpeedAndCancels) {
  // The dialog is opened without an operation, so the progress figures and the clock are wholly
  // the test's.
  ASSERT_EQ(FileOperationProgressDialog(kFmCopy, u"backup"), FmDialogIds::Progress);
  EXPECT_EQ(Ui::GetWindowTitle(FmDialogIds::Progress), u"Copying... [backup]");
  const FmProgressGadgets& g = G_FmDialogGadgets.Progress;
  EXPECT_EQ(Text(g.Item), u"Preparing operation...");
  FmProgress p;
  p.ItemsDone = 3;
  p.ItemsTotal = 10;
  p.BytesDone = 2048;
  p.BytesTotal = 4096;
  p.CurrentPath = "/x/big.bin";
  // The clock goes from 1000 to 1400. 2048 of 4096 bytes give 50%, but with less than a second
  // gone no speed is shown yet.
  g_clock += 400;
  UpdateProgressDialog(&p, u"");
  EXPECT_EQ(Text(g.Item), u"Item: big.bin");
  EXPECT_EQ(Text(g.Files), u"Files: 3 of 10");
  EXPECT_EQ(Text(g.Bytes), u"2.0 KB / 4.0 KB (50%)");
  EXPECT_EQ(Ui::GetGadgetState(g.Bar), 50);
  // 400 + 600 = 1000 ms since the dialog opened. 2048 bytes in one second are 2.0 KB/s, and the
  // 2048 bytes left need one more second, hence the ETA of 00:01.
  g_clock += 600;  // one second in all: the speed shows
  UpdateProgressDialog(&p, u"site");
  EXPECT_EQ(Text(g.Item), u"Item: big.bin (site)");
  EXPECT_EQ(Text(g.Bytes), u"2.0 KB / 4.0 KB (50%) (2.0 KB/s)");
  EXPECT_EQ(Text(g.Eta), u"ETA: 00:01");
  p.ItemsDone = 4;
  UpdateProgressDialog(&p, u"site");  // the same frame: drawn with the next one
  EXPECT_EQ(Text(g.Files), u"Files: 3 of 10");
  // 16 ms later the next frame is due and the held back figure appears. Updates at an unchanged
  // clock are not drawn, which keeps a fast operation from redrawing the window for each report.
  g_clock += 16;
  UpdateProgressDialog(&p, u"site");
  EXPECT_EQ(Text(g.Files), u"Files: 4 of 10");
  // A null progress must be accepted and change nothing that the next checks look at.
  UpdateProgressDialog(nullptr, u"");
  Click(FmDialogIds::Progress, g.Cancel);
  EXPECT_EQ(Text(g.Item), u"Cancelling...");
  EXPECT_FALSE(Ui::IsGadgetEnabled(g.Cancel));
  // Reports can still come in after the click, before the operation has stopped. They must not
  // replace the "Cancelling..." text with an item's name.
  UpdateProgressDialog(&p, u"");
  EXPECT_EQ(Text(g.Item), u"Cancelling...");
  EXPECT_TRUE(Ui::IsWindow(FmDialogIds::Progress));  // only the end closes it
  CloseProgressDialog();
  UpdateProgressDialog(&p, u"");  // closed: nothing
}

TEST_F(FmCommandsTest, DeleteAsksByKindAndTheAcknowledgementGatesDelete) {
  std::vector<std::string> paths;
  // Ten files that exist and two paths that do not make 12 items. The list shows the first ten, so
  // "one" is absent and "2 more" closes it, while the warning counts the two that cannot go to the
  // Trash.
  for (int i = 0; i < 10; ++i) {
    paths.push_back(src + "f" + std::to_string(i));
    WriteBytes(paths.back(), "x");
  }
  paths.push_back(dir + "/gone/one");  // no Trash takes what does not exist
  paths.push_back(dir + "/gone/two");
  ASSERT_EQ(DeleteConfirmDialog(paths, false, false), FmDialogIds::Delete);
  const FmDeleteGadgets& g = G_FmDialogGadgets.Delete;
  EXPECT_EQ(Text(g.Question), u"Delete 12 items to the Trash?");
  const std::u16string list = Text(g.List);
  EXPECT_NE(list.find(u"f9"), std::u16string::npos);
  EXPECT_EQ(list.find(u"one"), std::u16string::npos);
  EXPECT_NE(list.find(u"... and 2 more"), std::u16string::npos);
  EXPECT_EQ(Text(g.Warning), DeleteTrashWarningText(2));
  EXPECT_EQ(Ui::WindowHeight(FmDialogIds::Delete), 150 + 86 + 70);
  EXPECT_FALSE(Ui::IsGadgetEnabled(g.Ok));
  Key(FmDialogIds::Delete, Ui::VK_Return);  // nothing while the box is clear
  EXPECT_TRUE(Ui::IsWindow(FmDialogIds::Delete));
  EXPECT_FALSE(FmOperationBusy());
  // The simulated click does not turn the box over; it only delivers the event on which the dialog
  // reads the box again. The state is therefore set first, both for checking and for clearing.
  Ui::SetGadgetState(g.Check, 1);
  Click(FmDialogIds::Delete, g.Check);
  EXPECT_TRUE(Ui::IsGadgetEnabled(g.Ok));
  Ui::SetGadgetState(g.Check, 0);
  Click(FmDialogIds::Delete, g.Check);
  EXPECT_FALSE(Ui::IsGadgetEnabled(g.Ok));
  Key(FmDialogIds::Delete, Ui::VK_Escape);
  EXPECT_FALSE(Ui::IsWindow(FmDialogIds::Delete));

  struct Case {
    std::vector<std::string> paths;
    bool permanent, ftp;
    std::u16string question;
    bool warning;
  } cases[] = {
      {{src + "a.txt"}, true, false, u"Delete 'a.txt' PERMANENTLY? This cannot be undone.", false},
      {{"ftp://h/pub/x"}, false, true, u"Delete 'x' permanently from the server? This cannot be undone.", false},
      {{src + "a.txt"}, false, false, u"Delete 'a.txt' to the Trash?", false},
      {paths, true, false, u"Delete 12 items PERMANENTLY? This cannot be undone.", false},
  };
  // The warning belongs to the Trash alone: the 12 paths that brought it up above ask without a
  // check box when they are deleted permanently.
  for (const Case& c : cases) {
    ASSERT_EQ(DeleteConfirmDialog(c.paths, c.permanent, c.ftp), FmDialogIds::Delete);
    EXPECT_EQ(Text(G_FmDialogGadgets.Delete.Question), c.question);
    EXPECT_EQ(Ui::IsGadget(G_FmDialogGadgets.Delete.Check), c.warning);
    // Deleting on a server is permanent even though the caller passed false for it.
    EXPECT_EQ(DeletePermanentFlag(), c.permanent || c.ftp);
    CloseDeleteDialog();
  }
  // Without paths there is nothing to ask about: no window opens and the result is 0.
  EXPECT_EQ(DeleteConfirmDialog({}, false, false), 0);

  // Shift+F8 on a row deletes it for good.
  Cursor("a.txt");
  Command(ShiftF8);
  EXPECT_EQ(Text(G_FmDialogGadgets.Delete.Question), u"Delete 'a.txt' PERMANENTLY? This cannot be undone.");
  Key(FmDialogIds::Delete, Ui::VK_Return);
  ASSERT_TRUE(WaitDone());
  EXPECT_FALSE(Exists(src + "a.txt"));
  EXPECT_EQ(FmStatusText(), u"Operation completed successfully");
}

TEST_F(FmCommandsTest, RenameChecksTheNameAndRenames) {
  // The file is made after SetUp's listing, so the panel is loaded again before a case can put the
  // cursor on it.
  WriteBytes(src + "readme.txt", "r");
  LoadPanel(0, src, "");
  Pump();
  struct Case {
    std::string from;
    std::u16string typed;
    std::u16string error;      // the dialog stays with this text
    std::string renamedTo;     // else the item has this name afterwards ("" = unchanged)
  } cases[] = {
      {"a.txt", u"a/b", u"Invalid filename", ""},
      {"a.txt", u"  ", u"Invalid filename", ""},
      {"a.txt", u".", u"Invalid filename", ""},
      {"a.txt", u"b.txt", u"File or folder already exists", ""},
      {"a.txt", u"a.txt", u"", "a.txt"},
      {"readme.txt", u"README.TXT", u"", "README.TXT"},
      {"b.txt", u" back\\slash:star*.txt ", u"", "back\\slash:star*.txt"},
  };
  // The cases share one folder and depend on their order: "b.txt" must still exist when "a.txt" is
  // refused that name, so its own rename comes last. Changing only the letter case is a real
  // rename here, outer blanks are taken off, and backslash, colon and star are allowed.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from + " -> " + Utf16ToUtf8(c.typed));
    Cursor(c.from);
    Command(ShiftF6);
    ASSERT_TRUE(Ui::IsWindow(FmDialogIds::Rename));
    EXPECT_EQ(Text(G_FmDialogGadgets.Rename.Label), Utf8ToUtf16("Rename '" + c.from + "' to:"));
    Ui::SetGadgetText(G_FmDialogGadgets.Rename.Field, c.typed);
    Key(FmDialogIds::Rename, Ui::VK_Return);
    // A refusal keeps the dialog open, so it is closed with Esc before the next case opens it for
    // another file.
    if (!c.error.empty()) {
      EXPECT_TRUE(Ui::IsWindow(FmDialogIds::Rename));
      EXPECT_EQ(Text(G_FmDialogGadgets.Rename.Error), c.error);
      Key(FmDialogIds::Rename, Ui::VK_Escape);
      EXPECT_TRUE(Exists(src + c.from));
      continue;
    }
    EXPECT_FALSE(Ui::IsWindow(FmDialogIds::Rename));
    ASSERT_TRUE(WaitDone());
    EXPECT_TRUE(Exists(src + c.renamedTo));
    // When the name was confirmed unchanged, the old name is also the new one and has to stay.
    if (c.renamedTo != c.from) {
      EXPECT_FALSE(Exists(src + c.from));
    }
  }
}

// A folder or file whose name is not UTF-8 shows its stray bytes as U+FFFD in the target and
// rename fields; what the user leaves of the text there keeps the bytes on disk, through the
// keys F5, F6, Shift+F6 and Return.
TEST_F(FmCommandsTest, NamesThatAreNotUtf8KeepTheirBytesInTheTargetAndRenameFields) {
  // The function keys are numbered in a row, so F1 + 4 is F5 and F1 + 5 is F6.
  const int kF5 = Ui::VK_F1 + 4, kF6 = Ui::VK_F1 + 5, kShiftF6 = Ui::KeyShift | (Ui::VK_F1 + 5);
  // The other panel's folder: copied into with the field as it opened, and moved into.
  for (const std::string folder : {"caf\xe9", "\xff\xfe", "lone\x80" "cont", "ok-\xc3\xa9", "\xe9\xc3\xa9\xe9"}) {
    for (const int key : {kF5, kF6}) {
      SCOPED_TRACE(folder + (key == kF5 ? " F5" : " F6"));
      const std::string into = dst + folder + "/";
      ASSERT_EQ(mkdir(into.c_str(), 0755), 0);
      // Written again for each key, as the F6 round moves the file away.
      WriteBytes(src + "x.txt", "x of " + folder);
      LoadPanel(0, src, "x.txt");
      LoadPanel(1, into, "");
      Pump();
      Ui::SimulateKey(FmIds::Window, -1, key);
      Pump();
      ASSERT_TRUE(Ui::IsWindow(FmDialogIds::Target));
      // The field shows the converted text, in which the stray bytes are lost. The copy still has
      // to reach the folder with the bytes on disk, so the shown text alone cannot be what the
      // target is made from.
      EXPECT_EQ(Text(G_FmDialogGadgets.Target.Field), Utf8ToUtf16(into));
      Key(FmDialogIds::Target, Ui::VK_Return);
      ASSERT_TRUE(WaitDone());
      EXPECT_EQ(FmStatusText(), u"Operation completed successfully");
      EXPECT_EQ(ReadBytes(into + "x.txt"), "x of " + folder);
      // F5 leaves the source in place and F6 takes it away.
      EXPECT_EQ(Exists(src + "x.txt"), key == kF5);
      // The F6 round creates the same folder again, and its mkdir must succeed.
      EXPECT_EQ(system(("rm -rf '" + into + "'").c_str()), 0);
    }
  }
  // Rename: the name as shown, edited or not.
  struct Case {
    std::string from;
    // Receives the text the field shows and returns what the user leaves there. For "two" with two
    // E9 bytes, the first four characters keep "two" and one U+FFFD, and a real e acute is typed
    // after them. The result on disk is "two", E9 and then C3 A9: the kept sign gives its byte
    // back, the typed letter is encoded as UTF-8.
    std::function<std::u16string(const std::u16string&)> edit;
    std::string to;  // "" : nothing renamed
  } cases[] = {
      {"latin1-\xe9\xe8.txt", [](const std::u16string& t) { return t; }, ""},
      {"latin1-\xe9\xe8.txt", [](const std::u16string& t) { return t.substr(0, t.size() - 3) + u"csv"; },
       "latin1-\xe9\xe8.csv"},
      {"\xff-start", [](const std::u16string& t) { return u"new " + t; }, "new \xff-start"},
      {"mid\xe9" "dle", [](const std::u16string& t) { return t.substr(0, 3) + u"-" + t.substr(3); }, "mid-\xe9" "dle"},
      {"two\xe9\xe9", [](const std::u16string& t) { return t.substr(0, 4) + u"\u00e9"; }, "two\xe9\xc3\xa9"},
      {"gone\xe9", [](const std::u16string&) { return u"fresh"; }, "fresh"},
      {"caf\xc3\xa9.txt", [](const std::u16string& t) { return t.substr(0, t.size() - 3) + u"md"; }, "caf\xc3\xa9.md"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from + " -> " + c.to);
    // Leaves exactly one file in src, so that the folder's whole content can be compared with the
    // one expected name.
    EXPECT_EQ(system(("rm -rf '" + src + "'* && touch '" + src + c.from + "'").c_str()), 0);
    LoadPanel(0, src, c.from);
    SetActivePanel(0);
    Pump();
    ASSERT_EQ(CursorName(), c.from);
    Ui::SimulateKey(FmIds::Window, -1, kShiftF6);
    Pump();
    ASSERT_TRUE(Ui::IsWindow(FmDialogIds::Rename));
    Ui::SetGadgetText(G_FmDialogGadgets.Rename.Field, c.edit(Text(G_FmDialogGadgets.Rename.Field)));
    Key(FmDialogIds::Rename, Ui::VK_Return);
    EXPECT_FALSE(Ui::IsWindow(FmDialogIds::Rename));
    ASSERT_TRUE(WaitDone());
    EXPECT_EQ(QuorvexTest::FolderEntries(src), std::vector<std::string>{c.to.empty() ? c.from : c.to});
  }
}

// Generated names (valid and stray bytes of every kind) edited in the rename field; Python's
// decoder, one U+FFFD shown per stray byte and the bytes kept by surrogate escapes, says what the
// field shows and which names the edit may give: where stray bytes stand on both sides of a cut
// the field cannot tell which of them the user took away, and every reading counts.
TEST_F(FmCommandsTest, GeneratedRenamesKeepTheBytesTheUserLeftAsPythonSays) {
  // The fixed seed gives the same names in each run. Each output line has four columns in hex: the
  // name, the field's text, the edited text and the allowed results joined by commas. Example: the
  // name n, 80, FF, e shows two U+FFFD signs. If one is deleted, the field cannot say which, so n,
  // 80, e and n, FF, e are both allowed. Results with outer blanks are left out, because the
  // dialog would trim them, and so are the empty name, "." and "..".
  WriteBytes(dir + "/cases.py", R"PY(
import random
random.seed(20261230)
valid = [b'a', b'Z', b'7', b'.', b'-', b'_', b' ', b'\xc3\xa9', b'\xe2\x9c\x93', b'\xf0\x9f\x98\x80', b'\xd0\x96']
stray = [b'\x80', b'\xff', b'\xe9', b'\xc3', b'\xe2\x82', b'\xed\xa0\x80', b'\xc0\xaf', b'\xf4\x90\x80\x80', b'\xfe']
def stray_char(c):
    return 0xdc80 <= ord(c) <= 0xdcff
def shown(chars):  # what the field shows: one U+FFFD per stray byte
    return ''.join('\ufffd' if stray_char(c) else c for c in chars)
def readings(chars, edited):  # the names of every split of the edit into kept, typed and kept
    seen = shown(edited)
    out = set()
    for a in range(len(chars) + 1):
        if shown(chars[:a]) != seen[:a]:
            break
        for b in range(a, len(chars) + 1):
            tail = shown(chars[b:])
            if len(seen) - a < len(tail) or not seen.endswith(tail):
                continue
            typed = seen[a:len(seen) - len(tail)]
            if '\ufffd' not in typed:
                out.add((chars[:a] + typed + chars[b:]).encode('utf-8', 'surrogateescape'))
    return out
made = 0
while made < 120:
    name = b'n' + b''.join(random.choice(valid + stray) for _ in range(random.randint(0, 10))) + b'e'
    chars = name.decode('utf-8', 'surrogateescape')
    a = random.randint(0, len(chars)); b = random.randint(a, len(chars))
    typed = b''.join(random.choice(valid) for _ in range(random.randint(0, 3))).decode()
    edited = chars[:a] + typed + chars[b:]
    want = edited.encode('utf-8', 'surrogateescape')
    if want.strip(b' ') != want or want in (b'', b'.', b'..'):
        continue
    names = readings(chars, edited)
    assert want in names
    print(name.hex(), shown(chars).encode().hex(), shown(edited).encode().hex(),
          ','.join(sorted(n.hex() for n in names)))
    made += 1
)PY");
  // Turns pairs of hex digits into bytes: "6e80" gives n and the byte 80. Hex keeps the blanks and
  // stray bytes of a name out of the columns, which are read word by word.
  auto bytes = [](const std::string& hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(char(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
  };
  std::istringstream printed(QuorvexTest::CommandOutput("python3 '" + dir + "/cases.py'"));
  int count = 0;
  // Reading stops when the output ends. If Python is missing or the script fails, the loop may run
  // not at all, and only the count after it notices.
  for (std::string from, field, edited, wanted; printed >> from >> field >> edited >> wanted; ++count) {
    from = bytes(from);
    std::vector<std::string> names;
    for (size_t at = 0; at <= wanted.size();) {
      // For the last name find returns npos, which min turns into the size. With "6e65,6e2d65" the
      // commas are taken at 4 and 11; then at becomes 12, past the size of 11, and the loop ends.
      const size_t comma = std::min(wanted.find(',', at), wanted.size());
      names.push_back(bytes(wanted.substr(at, comma - at)));
      at = comma + 1;
    }
    // The raw name may not be printable, so a failure shows its bytes through od. Single quotes
    // are enough for the shell, as no generated name contains one.
    SCOPED_TRACE(QuorvexTest::CommandOutput("printf '%s' '" + from + "' | od -An -tx1"));
    // Empties the folder but keeps it; -mindepth 1 spares src itself. Names from the round before
    // would spoil the check for a single entry.
    EXPECT_EQ(system(("find '" + src + "' -mindepth 1 -delete").c_str()), 0);
    WriteBytes(src + from, "r");
    LoadPanel(0, src, from);
    Pump();
    ASSERT_EQ(CursorName(), from);
    Ui::SimulateKey(FmIds::Window, -1, Ui::KeyShift | (Ui::VK_F1 + 5));
    Pump();
    ASSERT_TRUE(Ui::IsWindow(FmDialogIds::Rename));
    EXPECT_EQ(Text(G_FmDialogGadgets.Rename.Field), Utf8ToUtf16(bytes(field)));
    Ui::SetGadgetText(G_FmDialogGadgets.Rename.Field, Utf8ToUtf16(bytes(edited)));
    Key(FmDialogIds::Rename, Ui::VK_Return);
    ASSERT_TRUE(WaitDone());
    const std::vector<std::string> after = QuorvexTest::FolderEntries(src);
    // One entry exactly: the rename neither lost the file nor left a second one beside it.
    ASSERT_EQ(after.size(), 1u);
    EXPECT_NE(std::find(names.begin(), names.end(), after[0]), names.end()) << after[0];
  }
  // Guards against a run that passed because few or no cases were read.
  EXPECT_EQ(count, 120);
}

TEST_F(FmCommandsTest, CreateDirectoryKeepsTheDialogOnARefusal) {
  Command(F7);
  ASSERT_TRUE(Ui::IsWindow(FmDialogIds::CreateDirectory));
  EXPECT_EQ(Text(G_FmDialogGadgets.CreateDir.Label), Utf8ToUtf16("Create directory in: " + src));
  struct Case {
    std::u16string name, error;
  } refused[] = {{u"a.txt", u"Directory already exists"}, {u"", u"Directory name cannot be empty"},
                 {u"x/y", u"Directory name contains invalid characters"}};
  // All three names go into the same open dialog. "a.txt" is a plain file, yet it is refused as
  // existing too, since a folder cannot take its name.
  for (const Case& c : refused) {
    Ui::SetGadgetText(G_FmDialogGadgets.CreateDir.Field, c.name);
    Key(FmDialogIds::CreateDirectory, Ui::VK_Return);
    ASSERT_TRUE(Ui::IsWindow(FmDialogIds::CreateDirectory));
    EXPECT_EQ(Text(G_FmDialogGadgets.CreateDir.Error), c.error);
  }
  // The outer blanks are dropped: the folder made is "logs".
  Ui::SetGadgetText(G_FmDialogGadgets.CreateDir.Field, u" logs ");
  Click(FmDialogIds::CreateDirectory, G_FmDialogGadgets.CreateDir.Ok);
  EXPECT_FALSE(Ui::IsWindow(FmDialogIds::CreateDirectory));
  struct stat st {};
  ASSERT_EQ(stat((src + "logs").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  Pump();  // the folder's rows again, from the listing's worker
  EXPECT_EQ(CursorName(), "logs");
}

TEST_F(FmCommandsTest, ViewAndEditStartTheProgramWithSeparateArguments) {
  std::vector<std::vector<std::string>> started;
  std::string folder;
  // Stands in for the start of a program: it records the arguments and the working folder, and
  // returns true as a start that worked. Nothing is launched.
  G_FmLaunchSeamForTest = [&](const std::string&, const std::vector<std::string>& args, const std::string& wd) {
    started.push_back(args);
    folder = wd;
    return true;
  };
  const std::string quoted = "say \"hi\".log";
  // "trail.txt" exists beside "trail.txt " with its blank. If the name were trimmed, the command
  // would open a real but different file, which the comparison of arguments catches.
  for (const std::string& name : {std::string("data.db"), std::string("a.csv"), quoted, std::string("trail.txt "),
                                  std::string(" lead.txt"), std::string("trail.txt")})
    WriteBytes(src + name, "x");
  LoadPanel(0, src, "");
  Pump();
  struct Case {
    std::string name;
    int menu;
    std::vector<std::string> args;
  } cases[] = {
      {"data.db", F3, {"--mode=auto", src + "data.db"}},
      {"a.csv", F3, {"--mode=editor", "--view", src + "a.csv"}},
      {"a.csv", F4, {"--mode=editor", src + "a.csv"}},
      {quoted, F3, {"--mode=editor", "--view", src + quoted}},
      // Blanks belong to the name: "trail.txt " is not "trail.txt".
      {"trail.txt ", F3, {"--mode=editor", "--view", src + "trail.txt "}},
      {"trail.txt ", F4, {"--mode=editor", src + "trail.txt "}},
      {" lead.txt", F4, {"--mode=editor", src + " lead.txt"}},
  };
  // F3 on a text file adds "--view" and F4 leaves it out. The path is one argument of its own, so
  // quotes and blanks in a name need no escaping.
  for (const Case& c : cases) {
    started.clear();
    Cursor(c.name);
    Command(c.menu);
    ASSERT_EQ(started.size(), 1u) << c.name;
    EXPECT_EQ(started[0], c.args);
  }
  EXPECT_EQ(folder.back(), '/');
  started.clear();
  Cursor("..");
  Command(F3);
  EXPECT_TRUE(started.empty());
  EXPECT_TRUE(BuildSelfLaunchCommand("", true, "").empty());
  // The extension counts regardless of letter case and wins over the given mode: "A.SQLITE" opens
  // with "auto" although "db" was asked for. A ".log" file is no database by its name, so there
  // the given mode is used.
  EXPECT_EQ(BuildSelfLaunchCommand("/x/A.SQLITE", false, "db"), (std::vector<std::string>{"--mode=auto", "/x/A.SQLITE"}));
  EXPECT_EQ(BuildSelfLaunchCommand("/x/a.log", false, "db"), (std::vector<std::string>{"--mode=db", "/x/a.log"}));

  // On an FTP panel nothing starts.
  Left().Path = "ftp://example.invalid/pub/";
  Command(F3);
  EXPECT_TRUE(started.empty());
  EXPECT_EQ(FmStatusText(), u"Remote files must be copied to a local panel first before viewing or editing.");
}

TEST_F(FmCommandsTest, CtrlCCopiesThePathsJoinedWithLineFeeds) {
  Cursor("a.txt");
  Command(CtrlC);
  EXPECT_EQ(FmStatusText(), u"Copied 1 path(s) to clipboard");
  EXPECT_EQ(Ui::GetClipboardText(), Utf8ToUtf16(src + "a.txt"));
  // Once there are marks the cursor row no longer counts: "a.txt" is under the cursor but is not
  // copied. The paths follow with a line feed between them and none at the end.
  Mark({"b.txt", "c.txt"});
  Command(CtrlC);
  EXPECT_EQ(FmStatusText(), u"Copied 2 path(s) to clipboard");
  EXPECT_EQ(Ui::GetClipboardText(), Utf8ToUtf16(src + "b.txt\n" + src + "c.txt"));
}

TEST_F(FmCommandsTest, TheFtpEntryOfADriveSelectorOpensTheConnectionManager) {
  const int combo = FmIds::LeftDrive;
  int ftpEntry = -1;
  // The entry's position depends on the drives listed before it, so it is searched by its text.
  for (int i = 0; i < Ui::CountGadgetItems(combo); ++i)
    if (Ui::GetGadgetItemText(combo, i).rfind(u"FTP", 0) == 0) ftpEntry = i;
  ASSERT_GE(ftpEntry, 0);
  // The state only selects the entry. The change event that a user's choice would bring is built
  // by hand and passed to the loop.
  Ui::SetGadgetState(combo, ftpEntry);
  Ui::UiEvent e;
  e.kind = Ui::Ev_Gadget;
  e.window = FmIds::Window;
  e.gadget = combo;
  e.type = Ui::TypeChange;
  FileManagerLoop(Ui::Ev_Gadget, e);
  EXPECT_TRUE(Ui::IsWindow(FmManagerIds::Window));
  // Opening the manager is no change of folder: the panel stays where it was until a connection is
  // made.
  EXPECT_EQ(Left().Path, src);
}

TEST_F(FmCommandsTest, ABusyFtpPanelRefusesToDisconnect) {
  // Only the path is set and no session is bound. That is enough for the panel to count as FTP,
  // and lets the test set Busy by hand.
  G_FmPanels[1].Path = "ftp://example.invalid/";
  G_FmPanels[1].Busy = true;
  EXPECT_EQ(DisconnectPanelFtp(1, false, ""), 0);
  EXPECT_EQ(FmStatusText(), u"Cannot disconnect: panel is busy.");
  G_FmPanels[1].Busy = false;
  // The folder to return to does not exist, so the disconnect succeeds and falls back to the home
  // folder.
  G_FmPanels[1].LastLocalPath = dir + "/gone/";
  EXPECT_EQ(DisconnectPanelFtp(1, false, ""), 1);
  EXPECT_EQ(FmStatusText(), u"Disconnected from FTP.");
  EXPECT_EQ(G_FmPanels[1].Path, PanelFolderPath(FmHomeFolder()));
  // There is no panel 5. The call returns 0 instead of reaching beyond the panels.
  EXPECT_EQ(DisconnectPanelFtp(5, false, ""), 0);
}

TEST_F(FmCommandsTest, AKilledCopyIsCleanedUpAtTheNextStartAndNoticedOnce) {
  QUORVEX_SKIP_WITHOUT_THREADS_AFTER_FORK();
  // The window is closed before the fork, and the parent builds it again later as the next start.
  CloseFileManager();
  WriteBytes(src + "big.bin", std::string(256 << 10, 'b'));
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    G_WorkerEventQueue = {};  // the child has no window: its events stay in the headless queue
    // Changes the child's memory only. 262144 bytes at 4096 a chunk make 64 chunks, so the fifth
    // progress call is meant to come long before the copy is complete.
    Platform_Files::G_FileCopyChunkBytes = 4096;
    FmOperation op;
    op.Kind = kFmCopy;
    op.SrcPaths = {src + "big.bin"};
    op.DstDir = dst;
    op.Policy = kFmKeep;
    int calls = 0;
    op.ProgressCallback = [&](FmProgress*) {
      // SIGKILL cannot be caught, so no cleanup of the child runs. The partial target and the
      // journal stay behind, as after a crash.
      if (++calls == 5) kill(getpid(), SIGKILL);
      return 1;
    };
    // The child must leave by _exit, or it would go on running the parent's tests. Codes 2 (not
    // started) and 3 (not killed) both make WIFSIGNALED false, so the parent notices either.
    if (BeginFmJournal(&op).empty()) _exit(2);
    FmWaitOperationThread(20000);
    _exit(3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status));
  // The unfinished copy may stand under its final name or under another one, so either is
  // accepted. Without it there would be nothing to clean up and the test would prove nothing.
  ASSERT_TRUE(Exists(dst + "big.bin") || !QuorvexTest::FolderEntries(dst).empty());
  // With the flag cleared, entering the mode counts as a new start and runs the recovery. The
  // window has to be built after that, as it reports what the recovery found.
  FmModeActive = 0;
  EnterFileManagerMode();
  ASSERT_EQ(BuildFileManagerWindow(u"Quorvex File Manager", 1000, 650), FmIds::Window);
  ASSERT_TRUE(Ui::IsWindow(FmDialogIds::Recovery));
  EXPECT_NE(Text(G_FmDialogGadgets.Recovery.Label).find(u"Cleaned up 1 incomplete target file(s)."), std::u16string::npos);
  EXPECT_TRUE(QuorvexTest::FolderEntries(dst).empty());
  // The recovery removes the incomplete target only; the source keeps all of its 262144 bytes.
  EXPECT_EQ(ReadBytes(src + "big.bin").size(), size_t(256 << 10));
  // Modal: the window behind takes no keys until the notice is closed.
  EXPECT_FALSE(Ui::IsWindowEnabled(FmIds::Window));
  Key(FmDialogIds::Recovery, Ui::VK_Return);
  EXPECT_FALSE(Ui::IsWindow(FmDialogIds::Recovery));
  EXPECT_TRUE(Ui::IsWindowEnabled(FmIds::Window));
  LeaveFileManagerMode();
  EnterFileManagerMode();  // a clean start
  ASSERT_EQ(BuildFileManagerWindow(u"Quorvex File Manager", 1000, 650), FmIds::Window);
  EXPECT_FALSE(Ui::IsWindow(FmDialogIds::Recovery));
  LeaveFileManagerMode();
}

TEST_F(FmCommandsTest, TheRecoveryNoticeShowsOnceAfterARecovery) {
  CloseFileManager();
  // The counts are set by hand in place of a real recovery. The window from SetUp had to be closed
  // first, because the notice comes with the building of the window.
  FmRecoveredJournalCount = 1;
  FmRecoveredCleanedCount = 2;
  ASSERT_EQ(BuildFileManagerWindow(u"Quorvex File Manager", 1000, 650), FmIds::Window);
  ASSERT_TRUE(Ui::IsWindow(FmDialogIds::Recovery));
  EXPECT_EQ(Ui::GetWindowTitle(FmDialogIds::Recovery), u"Recovery Notice");
  EXPECT_NE(Text(G_FmDialogGadgets.Recovery.Label).find(u"Cleaned up 2 incomplete target file(s)."), std::u16string::npos);
  Key(FmDialogIds::Recovery, Ui::VK_Escape);
  EXPECT_FALSE(Ui::IsWindow(FmDialogIds::Recovery));
  CloseFileManager();
  // The counts are not set again here, so the first notice must have used them up.
  ASSERT_EQ(BuildFileManagerWindow(u"Quorvex File Manager", 1000, 650), FmIds::Window);
  EXPECT_FALSE(Ui::IsWindow(FmDialogIds::Recovery));
  // With remote targets the notice lists them.
  ASSERT_EQ(RecoveryNoticeDialog(1, "ftp://h/x.part"), FmDialogIds::Recovery);
  EXPECT_EQ(Ui::WindowHeight(FmDialogIds::Recovery), 230);
  EXPECT_NE(Text(G_FmDialogGadgets.Recovery.Text).find(u"ftp://h/x.part"), std::u16string::npos);
}

// Operations that ended with failed items (each reported when it ended, nothing left to clean)
// keep their journals for the next start, which processes them without a notice; a cut one
// among them is noticed with what was cleaned, not with the number of journals.
TEST_F(FmCommandsTest, FailedOperationsAreNotNoticedAgainAtTheNextStart) {
  CloseFileManager();
  // Journals of earlier tests lie in the same data folder and would be counted by the recovery
  // below.
  ASSERT_EQ(system(("rm -rf '" + Platform_Folders::DataDir() + "/fm_journal'").c_str()), 0);
  for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"}) {
    WriteBytes(dst + name, "kept");
    FmOperation op;
    op.Kind = kFmCopy;
    op.SrcPaths = {src + name};
    op.DstDir = dst;
    op.Policy = kFmKeep;  // the target exists: the item fails
    // A result that is not empty means the operation was started. Each one is awaited before the
    // next begins, so four separate journals with a failed item are left.
    ASSERT_FALSE(BeginFmJournal(&op).empty());
    ASSERT_TRUE(FmWaitOperationThread(20000));
  }
  FmModeActive = 0;
  EnterFileManagerMode();
  // Four journals are processed, but each of their operations had ended and left nothing to
  // remove. Both counts stay 0, and without them the window opens with no notice.
  EXPECT_EQ(FmLastRecoveryCounts().interrupted, 0);
  EXPECT_EQ(FmLastRecoveryCounts().removed, 0);
  ASSERT_EQ(BuildFileManagerWindow(u"Quorvex File Manager", 1000, 650), FmIds::Window);
  EXPECT_FALSE(Ui::IsWindow(FmDialogIds::Recovery));
  // The recovery must not take a target that was there before the copy for an unfinished one.
  EXPECT_EQ(ReadBytes(dst + "a.txt"), "kept");
  LeaveFileManagerMode();
}

}  // namespace
