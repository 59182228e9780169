// A file reopened from File > Recent on the real main window offscreen comes back where it was
// left and is drawn as a fresh open of the same file scrolled to the same place draws it: the
// same gutter, the same first text column, the same pixels. The file is read from disk by the
// real loader (CR LF), the caret is moved with keys, the tab is left with Ctrl+N and
// Ctrl+PageUp and closed with Ctrl+W, and the Recent item is chosen as a click on it does. A text
// restored after a crash at the same place is drawn the same way.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/document/crash_recovery.h"
#include "core/document/document_hooks.h"
#include "core/document/recent_files.h"
#include "core/text/command_ids.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/ui_requesters.h"
#include "platform/ui/windows/ui_menus.h"
#include "shell/commands/recent_files_menu.h"
#include "tests/support/test_env.h"
#include "tests/support/window/canvas_pixels.h"
#include "tests/support/window/main_window_fixture.h"
#include "view/carets/caret_position.h"
#include "view/rows/split_panes.h"
#include "view/state/caret_state.h"
#include "view/state/pane_state.h"
#include "view/wiring/view_settings.h"

namespace {

// `lines` CR LF lines of `width` characters after their number, each line's letters shifted by
// one, so that every row and column of the window looks different.
std::string NumberedText(int lines, int width) {
  std::string text;
  for (int i = 0; i < lines; ++i) {
    text += "L" + std::to_string(i) + " ";
    for (int j = 0; j < width; ++j) text.push_back(char('a' + (i + j) % 26));
    text += "\r\n";
  }
  return text;
}

// The same with `inserted` typed at a column of a line.
std::string NumberedTextTypedInto(int lines, int width, int line, int column, const std::string& inserted) {
  std::string text = NumberedText(lines, width);
  size_t start = 0;
  for (int i = 0; i < line; ++i) start = text.find("\r\n", start) + 2;
  return text.insert(start + size_t(column), inserted);
}

// Where the tab's view stands and what its canvas shows.
struct Drawn {
  int64_t gutter = 0, topLine = 0, firstColumn = 0, caretLine = 0, caretColumn = 0;
  std::vector<int> pixels;  // every canvas row but the caret's (its caret blinks)
};

class RecentReopenWindow : public QuorvexTest::MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    Forget();
    dir_ = QuorvexTest::TestDir();
  }
  void TearDown() override {
    Forget();
    Ui::SetRequesterHook({});
    MainWindowFixture::TearDown();
  }
  // No tab, no remembered position, no recent file, no recovery record.
  void Forget() {
    ClearRecoveryFolder();
    while (!G_SessionList.empty()) DestroyEditorSession(G_SessionList.front());
    tab_.activeSession = nullptr;
    Document_Core::G_FilePositions.clear();
    Document_Core::SetRecentFilesText("");
    RebuildRecentFilesMenu();
    Pump();
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // Opened into the active tab when it is the one pristine tab, else into a new one, as the
  // File menu opens it.
  EditorSession* OpenHere(const std::string& path) {
    EXPECT_EQ(Document_Core::OpenFileInNewSession(tab_.activeSession, path), 1);
    Pump();
    return tab_.activeSession;
  }
  // The file's tab left for a new one and back, then closed with Ctrl+W.
  void LeaveAndClose() {
    Key(Ui::KeyCtrl | 'N');
    Key(Ui::KeyCtrl | Ui::VK_Prior);
    Key(Ui::KeyCtrl | 'W');
  }
  // The program ends with the tab's text unsaved after its autosave, and starts again: the
  // recovery question is answered Yes.
  EditorSession* CrashAndRestore() {
    EditorSession* s = tab_.activeSession;
    EXPECT_EQ(s->stamp.modified, 1);
    G_LastRecoveryAutosaveMs = -kRecoveryIntervalMs;
    AutoSaveRecoveryTick();
    FinishRecoveryWrites();
    EXPECT_EQ(HandOverRecoveryFiles(s), 1);
    while (!G_SessionList.empty()) DestroyEditorSession(G_SessionList.front());
    return StartAgainAndRecover();
  }
  static Drawn Look(EditorSession* s) {
    Drawn d;
    d.gutter = GetGutterWidthPx(s);
    d.topLine = PaneStateOf(s).TopLineValue;
    d.firstColumn = PaneStateOf(s).firstColumnPane0;
    d.caretLine = CaretOf(s).caretLine;
    d.caretColumn = CaretOf(s).caretColumn;
    EXPECT_EQ(d.gutter, GetLineNumberGutterWidth(s)) << "the gutter the file's line count asks for";
    InvalidateViewportCache(s);
    RefreshActiveEditor();
    Pump();
    const int image = Ui::GrabGadgetImage(Gadget_EditorCanvas, Ui::Any);
    const int64_t caretTop = (d.caretLine - d.topLine) * G_LineHeight;
    for (int y = 0; y < Ui::ImageHeight(image); ++y) {
      if (y >= caretTop && y < caretTop + G_LineHeight) continue;
      for (int x = 0; x < Ui::ImageWidth(image); ++x) d.pixels.push_back(Ui::GetImagePixel(image, x, y));
    }
    Ui::FreeImage(image);
    return d;
  }

 public:
  static void Repeat(int key, int times) {
    for (int i = 0; i < times; ++i) Key(key);
  }

 protected:
  std::string dir_;
};

TEST_F(RecentReopenWindow, AReopenedOrRecoveredFileIsDrawnAsAFreshOpenScrolledToTheSamePlace) {
  const std::string small = Write("small.txt", NumberedText(300, 400));  // three digits of line numbers
  const std::string large = Write("large.txt", NumberedText(12000, 240));  // five
  const std::function<void()> toLine110Column200 = [] {
    Repeat(Ui::VK_Down, 109);
    Repeat(Ui::VK_Right, 200);
  };
  const std::function<void()> toLine110Column5 = [] {
    Repeat(Ui::VK_Down, 109);
    Repeat(Ui::VK_Right, 5);
  };
  const std::function<void()> toTheLastLinesEnd = [] {  // the line before the empty one after the last CR LF
    Repeat(Ui::KeyCtrl | Ui::VK_End, 1);
    Repeat(Ui::VK_Up, 1);
    Repeat(Ui::VK_End, 1);
  };
  const std::function<void()> toLine110Column200AndZTyped = [] {
    Repeat(Ui::VK_Down, 109);
    Repeat(Ui::VK_Right, 200);
    Ui::SimulateKey(1, Gadget_EditorCanvas, 'Z', u"Z");
    Pump();
  };
  const std::function<void()> toLine110Column201 = [] {
    Repeat(Ui::VK_Down, 109);
    Repeat(Ui::VK_Right, 201);
  };
  const std::string typed = Write("typed.txt", NumberedTextTypedInto(300, 400, 109, 200, "Z"));
  enum class Back { kRecentMenu, kCrashRecovery };
  struct Case {
    const char* name;
    Back back;
    std::string reopened;
    std::function<void()> moves;    // where the caret is taken before the tab is closed
    std::string closedBefore;       // a file closed after it, "" for none
    std::function<void()> itsMoves;
    bool scrolledRight;             // the view's first column is beyond 0
    std::string freshFile;          // what the fresh open reads and where it goes ("": the same)
    std::function<void()> freshMoves;
  } cases[] = {
      {"scrolled right", Back::kRecentMenu, small, toLine110Column200, "", nullptr, true, "", nullptr},
      {"first column 0", Back::kRecentMenu, small, toLine110Column5, "", nullptr, false, "", nullptr},
      {"more digits than the file closed before", Back::kRecentMenu, large, toTheLastLinesEnd, small,
       toLine110Column200, true, "", nullptr},
      {"fewer digits than the file closed before", Back::kRecentMenu, small, toLine110Column200, large,
       toTheLastLinesEnd, true, "", nullptr},
      {"restored after a crash", Back::kCrashRecovery, small, toLine110Column200AndZTyped, "", nullptr, true, typed,
       toLine110Column201},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Forget();
    EditorSession* fresh = Open(c.freshFile.empty() ? c.reopened : c.freshFile);
    ASSERT_NE(fresh, nullptr);
    (c.freshMoves ? c.freshMoves : c.moves)();
    const Drawn expected = Look(fresh);
    ASSERT_GT(expected.caretLine, 100);
    ASSERT_EQ(expected.firstColumn > 0, c.scrolledRight);
    Forget();

    OpenHere(c.reopened);
    c.moves();
    EditorSession* back = nullptr;
    if (c.back == Back::kCrashRecovery) {
      back = CrashAndRestore();
    } else {
      LeaveAndClose();
      if (!c.closedBefore.empty()) {
        OpenHere(c.closedBefore);
        c.itsMoves();
        LeaveAndClose();
      }
      ASSERT_TRUE(Ui::ChooseMenuItem(1, Cmd_FirstRecentFile + (c.closedBefore.empty() ? 0 : 1)));
      Pump();
      back = tab_.activeSession;
    }
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->path, c.reopened);
    const Drawn shown = Look(back);
    QuorvexTest::SaveWindowShot(std::string("recent-reopen-") + c.name + ".png");
    EXPECT_EQ(shown.caretLine, expected.caretLine);
    EXPECT_EQ(shown.caretColumn, expected.caretColumn);
    EXPECT_EQ(shown.topLine, expected.topLine);
    EXPECT_EQ(shown.firstColumn, expected.firstColumn);
    EXPECT_EQ(shown.gutter, expected.gutter);
    EXPECT_TRUE(shown.pixels == expected.pixels) << "the window draws the file as a fresh open";
  }
}

}  // namespace
