// Same-length cell edits of a file of 1 GiB and more, opened by the File road in the mapped
// large-file view, are saved in place by Ctrl+S and File > Save: the commands are enabled
// whenever the edit guard lets the save through. The file is sparse (a text head, then lines of
// holes), so the test writes little to disk.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "core/document/io/document_open.h"
#include "core/document/large/large_file_buffer.h"
#include "core/text/text_utf.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/windows/ui_menus.h"
#include "shell/commands/command_states.h"
#include "tests/support/window/main_window_fixture.h"
#include "tests/support/test_env.h"
#include "tabular/state/table_state.h"

namespace {

constexpr int kCanvas = 17;
constexpr int64_t kFileBytes = (int64_t(1) << 30) + 4096;
constexpr char kHead[] = "id,name,v\n1,alpha,a\n2,bravo,b\n";

std::string ReadAt(const std::string& path, int64_t offset, size_t count) {
  std::string out(count, '\0');
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  const ssize_t n = fd >= 0 ? pread(fd, out.data(), count, offset) : -1;
  if (fd >= 0) close(fd);
  out.resize(n > 0 ? size_t(n) : 0);
  return out;
}

int64_t SizeOf(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? int64_t(st.st_size) : -1;
}

class LargeFileSaveWindow : public QuorvexTest::MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    path_ = QuorvexTest::TestDir() + "/big.csv";
    // The head, then a line break every 64 KiB: one written byte per line, the rest holes.
    const int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, kHead, sizeof kHead - 1, 0), ssize_t(sizeof kHead - 1));
    for (int64_t at = 65536; at < kFileBytes; at += 65536) ASSERT_EQ(pwrite(fd, "\n", 1, at), 1);
    ASSERT_EQ(ftruncate(fd, kFileBytes), 0);
    close(fd);
  }
  void TearDown() override {
    MainWindowFixture::TearDown();
    unlink(path_.c_str());
  }
  std::string path_;
};

TEST_F(LargeFileSaveWindow, SameLengthEditsOfAGibibyteFileAreSavedByCtrlSAndTheMenu) {
  ASSERT_GE(Document_Core::G_LargeViewThresholdBytes, int64_t(1) << 30) << "the program's own threshold";
  EditorSession* s = Open(path_);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->largeFile.largeFileMode, 1);
  LargeFile_Buffer::IndexTo(s->largeIndex, s->largeIndex.view.size);
  Pump();
  ASSERT_EQ(TableModeOf(s).CsvTableMode, 1);
  ASSERT_EQ(s->largeFile.chunkEditingAllowed, 1);

  // Row 1, column 2: "alpha" becomes "omega" in its cell editor.
  TableModeOf(s).CsvCursorRow = TableModeOf(s).CsvAnchorRow = 1;
  TableModeOf(s).CsvCursorColumn = TableModeOf(s).CsvAnchorColumn = 1;
  Ui::SetActiveGadget(kCanvas);
  Ui::SimulateKey(1, kCanvas, Ui::VK_F1 + 1);  // F2
  Pump();
  ASSERT_EQ(TableModeOf(s).CsvEditModeActive, 1);
  for (char16_t c : std::u16string(u"omega")) {
    Ui::SimulateKey(1, -1, int(c - 32), std::u16string(1, c));
    Pump();
  }
  Ui::SimulateKey(1, -1, Ui::VK_Return);  // Enter commits the cell
  Pump();
  ASSERT_EQ(s->stamp.modified, 1);
  ASSERT_FALSE(s->largeFile.chunks.empty());

  UpdateCommandStates(s);
  EXPECT_EQ(IsCommandEnabled(s, Cmd_Save, ComputeCommandStateInputs(s)), 1) << "File > Save";
  EXPECT_EQ(Ui::GetMenuItemStateBits(G_MainMenuBar, Cmd_Save) & 1, 0) << "the menu item is not greyed";
  Key(Ui::KeyCtrl | 'S');
  EXPECT_EQ(s->stamp.modified, 0);
  EXPECT_EQ(ReadAt(path_, 0, sizeof kHead - 1), "id,name,v\n1,omega,a\n2,bravo,b\n");
  EXPECT_EQ(SizeOf(path_), kFileBytes);
  EXPECT_EQ(ReadAt(path_, 65536, 1), "\n");
}

}  // namespace
