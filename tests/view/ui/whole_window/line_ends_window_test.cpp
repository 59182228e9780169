// What the editor saves is what it shows, on every road that changes text: a file read from disk
// by the real loader (in memory, or mapped), changed through keys, menu commands, the grid, a
// macro or a script, and saved with Ctrl+S keeps the file's line ends (LF, CR LF or CR); undone
// back to the start and saved again it is byte for byte the file it was.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "core/buffer/piece_table.h"
#include "core/buffer/undo/undo_record.h"
#include "core/document/crash_recovery.h"
#include "core/document/document_hooks.h"
#include "core/document/background/progress_records.h"
#include "core/document/io/document_open.h"
#include "core/text/text_utf.h"
#include "platform/ui/input/ui_clipboard.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/ui_requesters.h"
#include "scripting/callback_table.h"
#include "scripting/macros/macro_state.h"
#include "scripting/runs/script_runs.h"
#include "shell/commands/command_dispatcher.h"
#include "tests/support/window/main_window_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_env.h"
#include "view/open/time_sliced_open.h"
#include "tabular/state/table_state.h"

namespace {

namespace fs = std::filesystem;
using QuorvexTest::ReadBytes;
using QuorvexTest::WriteBytes;

constexpr int kCanvas = 17, kFindField = 3, kReplaceField = 5;
// The file every road starts from, in LF form; line 2 repeats line 1 for Remove Duplicate Lines.
constexpr char kStart[] = "id,name,v\n1,x,a\n1,x,a\n2,b,ABC\n";

std::string WithLineEnds(const std::string& lf, const std::string& eol) {
  std::string out;
  for (char c : lf) {
    if (c == '\n') out += eol;
    else out.push_back(c);
  }
  return out;
}

std::string Escaped(const std::string& bytes) {
  std::string out;
  for (char c : bytes) out += c == '\r' ? "\\r" : c == '\n' ? "\\n" : std::string(1, c);
  return out;
}

class LineEndsWindow : public QuorvexTest::MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    RegisterJsHostCallbacks();
    ResetMacroState();
    dir_ = QuorvexTest::TestDir();
  }
  void TearDown() override {
    Ui::SetRequesterHook({});
    ResetMacroState();
    Document_Core::G_TimeSlicedThresholdBytes = 33554432;
    G_TimeSlicedMappedMinimumBytes = 33554432;
    MainWindowFixture::TearDown();
  }
  // Opened the way the File menu opens it; mapped through the time-sliced open when asked.
  EditorSession* OpenFile(const std::string& path, bool mapped) {
    Document_Core::G_TimeSlicedThresholdBytes = mapped ? 1 : 33554432;
    G_TimeSlicedMappedMinimumBytes = mapped ? 1 : 33554432;
    EditorSession* s = Open(path);
    for (int i = 0; i < 5000 && G_AsyncOpenProgress.active; ++i) {
      RunAsyncOpenStep(s);
      if (G_AsyncOpenProgress.active) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    Pump();
    return tab_.activeSession;
  }

 public:
  static void Type(const std::u16string& text) {
    for (char16_t c : text) {
      Ui::SimulateKey(1, -1, c >= u'a' && c <= u'z' ? int(c - 32) : int(c), std::u16string(1, c));
      Pump();
    }
  }
  static void Press(int fullKey) {
    Ui::SimulateKey(1, kCanvas, fullKey);
    Pump();
  }
  static void Settle() { Pump(); }

 protected:
  std::string dir_;
};

struct Road {
  const char* name;
  bool table;  // a .csv file, shown as the grid
  std::function<void(EditorSession*)> edit;
  const char* after;  // the text after the edit, in LF form
};

const std::vector<Road>& Roads() {
  static const std::vector<Road> roads = {
      {"typing", false,
       [](EditorSession*) {
         Ui::SetActiveGadget(kCanvas);
         LineEndsWindow::Press(Ui::KeyCtrl | Ui::VK_Home);
         LineEndsWindow::Press(Ui::VK_Down);
         LineEndsWindow::Press(Ui::VK_End);
         Ui::SimulateKey(1, kCanvas, 'Z', u"Z");
       },
       "id,name,v\n1,x,aZ\n1,x,a\n2,b,ABC\n"},
      {"Enter", false,
       [](EditorSession*) {
         Ui::SetActiveGadget(kCanvas);
         LineEndsWindow::Press(Ui::KeyCtrl | Ui::VK_Home);
         LineEndsWindow::Press(Ui::VK_End);
         LineEndsWindow::Press(Ui::VK_Return);
       },
       "id,name,v\n\n1,x,a\n1,x,a\n2,b,ABC\n"},
      {"paste of CR LF text", false,
       [](EditorSession*) {
         Ui::SetClipboardText(u"p\r\nq");
         Ui::SetActiveGadget(kCanvas);
         LineEndsWindow::Press(Ui::KeyCtrl | Ui::VK_Home);
         LineEndsWindow::Press(Ui::KeyCtrl | 'V');
       },
       "p\nqid,name,v\n1,x,a\n1,x,a\n2,b,ABC\n"},
      {"Replace All", false,
       [](EditorSession*) {
         Ui::SetActiveGadget(kCanvas);
         LineEndsWindow::Press(Ui::KeyCtrl | 'H');  // the find bar with its replace row
         Ui::SetGadgetText(kFindField, u"x");
         Ui::SetGadgetText(kReplaceField, u"y");
         Ui::SetActiveGadget(kCanvas);
         LineEndsWindow::Press(Ui::KeyCtrl | Ui::KeyShift | 'H');
       },
       "id,name,v\n1,y,a\n1,y,a\n2,b,ABC\n"},
      {"Remove Duplicate Lines", false,
       [](EditorSession*) { ExecuteCommand(Cmd_RemoveDuplicateLines, &G_QuitRequested); },
       "id,name,v\n1,x,a\n2,b,ABC\n"},
      {"macro playback", false,
       [](EditorSession*) {
         MacroStep c;
         c.kind = kMacroCharStep;
         c.character = 'M';
         c.text = u"M";
         MacroStep enter;
         enter.kind = kMacroKeyStep;
         enter.virtualKey = Ui::VK_Return;
         MacroSteps = {c, enter};
         Ui::SetActiveGadget(kCanvas);
         PlayMacro(1);
         LineEndsWindow::Settle();
       },
       "M\nid,name,v\n1,x,a\n1,x,a\n2,b,ABC\n"},
      {"script edit", false,
       [](EditorSession* s) {
         RunScriptOnSession(s, "document.insert(1, 0, 'S\\n');", "insert.js", 0);
         LineEndsWindow::Settle();
       },
       "id,name,v\nS\n1,x,a\n1,x,a\n2,b,ABC\n"},
      {"Fill Column", true,
       [](EditorSession*) {
         std::vector<std::u16string> answers = {u"3", u"F"};
         Ui::SetRequesterHook([answers](const Ui::RequesterCall&) mutable {
           Ui::RequesterAnswer a;
           a.answer = 1;
           if (!answers.empty()) {
             a.texts = {answers.front()};
             answers.erase(answers.begin());
           }
           return a;
         });
         ExecuteCommand(Cmd_FillColumnWithValue, &G_QuitRequested);
         LineEndsWindow::Settle();
         Ui::SetRequesterHook({});
       },
       "id,name,v\n1,x,F\n1,x,F\n2,b,F\n"},
      {"cell edit", true,
       [](EditorSession* s) {
         TableModeOf(s).CsvCursorRow = TableModeOf(s).CsvAnchorRow = 1;
         TableModeOf(s).CsvCursorColumn = TableModeOf(s).CsvAnchorColumn = 1;
         Ui::SetActiveGadget(kCanvas);
         LineEndsWindow::Press(Ui::VK_F1 + 1);  // F2 opens the cell's editor, its text selected
         LineEndsWindow::Type(u"QQ");
         ExecuteCommand(Cmd_CommitCellEdit, &G_QuitRequested);  // CSV: Commit Cell Edit
         LineEndsWindow::Settle();
       },
       "id,name,v\n1,QQ,a\n1,x,a\n2,b,ABC\n"},
  };
  return roads;
}

TEST_F(LineEndsWindow, EveryEditingRoadSavesTheFilesLineEndsAndUndoSavesTheOriginal) {
  const std::pair<const char*, std::string> kinds[] = {{"LF", "\n"}, {"CR LF", "\r\n"}, {"CR", "\r"}};
  for (const bool mapped : {false, true}) {
    for (const auto& [kindName, eol] : kinds) {
      for (const Road& road : Roads()) {
        SCOPED_TRACE(std::string(road.name) + ", " + kindName + (mapped ? ", mapped" : ", in memory"));
        const std::string path = dir_ + "/" + (road.table ? "t.csv" : "t.txt");
        const std::string original = WithLineEnds(kStart, eol);
        WriteBytes(path, original);
        EditorSession* s = OpenFile(path, mapped);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->text.mapped, mapped ? 1 : 0);
        EXPECT_EQ(TableModeOf(s).CsvTableMode, road.table ? 1 : 0);

        road.edit(s);
        Pump();
        Press(Ui::KeyCtrl | 'S');
        EXPECT_EQ(Escaped(ReadBytes(path)), Escaped(WithLineEnds(road.after, eol)));

        // The grid undoes its bulk steps; a cell's edit is undone in the text (Ctrl+Shift+C).
        const bool snapshot = !s->text.undoList.empty() && s->text.undoList.back().kind == Document_Core::kUndoSnapshot;
        if (TableModeOf(s).CsvTableMode && !snapshot) Press(Ui::KeyCtrl | Ui::KeyShift | 'C');
        Ui::SetActiveGadget(kCanvas);
        for (int i = 0; i < 10 && !s->text.undoList.empty(); ++i) Press(Ui::KeyCtrl | 'Z');
        EXPECT_TRUE(s->text.undoList.empty());
        Press(Ui::KeyCtrl | 'S');
        EXPECT_EQ(Escaped(ReadBytes(path)), Escaped(original)) << "undone to the start";
        while (!G_SessionList.empty()) DestroyEditorSession(G_SessionList.front());
        fs::remove(path);
      }
    }
  }
}

// A document that crashed with unsaved changes comes back from its recovery record and is saved
// as it was before: its own line ends, encoding and byte-order mark, not the UTF-8 copy the
// record keeps, also when the recovered text holds no line break to tell them by. And an old
// record without the save lines, whose text keeps the line ends.
TEST_F(LineEndsWindow, ARecoveredDocumentSavesWithItsOwnLineEndsAndEncoding) {
  struct Case {
    const char* name;
    const char* eol;
    const char* mark;  // the byte-order mark the file begins with
    bool utf16;
  } cases[] = {
      {"LF", "\n", "", false},
      {"CR LF", "\r\n", "", false},
      {"CR", "\r", "", false},
      {"CR LF with a UTF-8 mark", "\r\n", "\xEF\xBB\xBF", false},
      {"CR LF in UTF-16 LE", "\r\n", "\xFF\xFE", true},
  };
  struct Edit {
    const char* name;
    std::function<void()> keys;
    const char* text;  // the text after the edit, in LF form
  } edits[] = {
      {"a line typed at the top",
       [] {
         Press(Ui::KeyCtrl | Ui::VK_Home);
         Type(u"Z");
         Press(Ui::VK_Return);
       },
       "Z\nalpha\nbeta\n"},
      {"every line replaced by one word",
       [] {
         Press(Ui::KeyCtrl | 'A');
         Type(u"Z");
       },
       "Z"},
  };
  const auto encode = [](const std::string& text, const Case& c) {
    std::string bytes = c.mark;
    for (char ch : text) {
      bytes.push_back(ch);
      if (c.utf16) bytes.push_back('\0');
    }
    return bytes;
  };
  const auto restore = [this] {
    return StartAgainAndRecover();
  };
  for (const bool mapped : {false, true}) {
    for (const Case& c : cases) {
      for (const Edit& edit : edits) {
        SCOPED_TRACE(std::string(c.name) + ", " + edit.name + (mapped ? ", mapped" : ", in memory"));
        const std::string path = dir_ + "/notes.txt";
        WriteBytes(path, encode(WithLineEnds("alpha\nbeta\n", c.eol), c));
        EditorSession* s = OpenFile(path, mapped);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->text.mapped, mapped && !c.utf16 ? 1 : 0);  // a UTF-16 file is never mapped
        Ui::SetActiveGadget(kCanvas);
        edit.keys();
        ASSERT_EQ(s->stamp.modified, 1);

        // The autosave writes the record; the program ends without saving and leaves it behind.
        G_LastRecoveryAutosaveMs = -kRecoveryIntervalMs;
        AutoSaveRecoveryTick();
        FinishRecoveryWrites();
        ASSERT_FALSE(s->recovery.metaPath.empty());
        ASSERT_EQ(HandOverRecoveryFiles(s), 1);
        while (!G_SessionList.empty()) DestroyEditorSession(G_SessionList.front());

        EditorSession* restored = restore();
        ASSERT_NE(restored, nullptr);
        EXPECT_EQ(restored->path, path);
        Ui::SetActiveGadget(kCanvas);
        Press(Ui::KeyCtrl | Ui::VK_End);
        Press(Ui::VK_Return);
        Type(u"w");
        Press(Ui::KeyCtrl | 'S');
        EXPECT_EQ(Escaped(ReadBytes(path)), Escaped(encode(WithLineEnds(std::string(edit.text) + "\nw", c.eol), c)));
        while (!G_SessionList.empty()) DestroyEditorSession(G_SessionList.front());
        ClearRecoveryFolder();
      }
    }
  }

  // A record of an earlier version (seven lines): the line ends its text holds.
  const std::string folder = GetRecoveryFolder();
  ASSERT_FALSE(folder.empty());
  const std::string path = dir_ + "/old.txt";
  WriteBytes(path, "one\r\n");
  WriteBytes(folder + "1_1.meta", "QUORVEX_RECOVERY_V1\r\n" + path + "\r\n0\r\n0\r\n0\r\n0\r\n0\r\n");
  WriteBytes(folder + "1_1.txt", "one\r\ntwo\r\n");
  ASSERT_NE(restore(), nullptr);
  Ui::SetActiveGadget(kCanvas);
  Press(Ui::KeyCtrl | Ui::VK_End);
  Type(u"x");
  Press(Ui::VK_Return);
  Press(Ui::KeyCtrl | 'S');
  EXPECT_EQ(Escaped(ReadBytes(path)), Escaped("one\r\ntwo\r\nx\r\n"));
  ClearRecoveryFolder();
}

}  // namespace
