// The Join Files wizard in a real window (offscreen), driven turn by turn: from a CSV tab to a
// suffixed result tab, the estimate refusal, a cancel while joining, the type warning, and the
// result tab itself (chunks, nothing to undo, not modified).
#include "tabular/ui/join/csv_join_wizard.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "core/buffer/piece_table.h"
#include "core/buffer/undo/undo_history.h"
#include "core/document/document_hooks.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/document/background/worker_events.h"
#include "core/work/background_op.h"
#include "core/work/worker_registry.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/ui_requesters.h"
#include "tabular/join/csv_join_job.h"
#include "tabular/ui/join/join_result_tab.h"
#include "tests/support/test_env.h"
#include "tests/platform/ui/ui_fixture.h"

namespace {

void PostToRuntime(int id, int window, intptr_t data) { Ui::PostEvent(id, window, 0, data); }

class CsvJoinWizardTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    dir_ = QuorvexTest::TestDir();
    savedTab_ = G_ActiveTab;
    G_ActiveTab = &tab_;
    savedHooks_ = Document_Core::G_DocumentHooks;
    Document_Core::G_DocumentHooks.newSession = [this] { return Track(CreateEditorSession(&tab_)); };
    G_WorkerEventQueue.post = PostToRuntime;
    Ui::SetRequesterHook([this](const Ui::RequesterCall& call) {
      Ui::RequesterAnswer a;
      if (call.kind == Ui::Request_Message) {
        messages_.push_back(call.text);
        a.answer = Ui::Answer_Ok;
      } else if (call.kind == Ui::Request_OpenFile && !chosen_.empty()) {
        a.texts = {Utf16(chosen_)};
      }
      return a;
    });
  }
  void TearDown() override {
    while (ReapFinishedWorkers() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    SetCsvJoinWizardProbe(nullptr);
    G_CsvJoinWorkerHold = nullptr;
    Ui::SetRequesterHook(nullptr);
    G_WorkerEventQueue = {};
    for (EditorSession* s : sessions_) DestroyEditorSession(s);
    Document_Core::G_DocumentHooks = savedHooks_;
    ClearBackgroundOpState();
    G_ActiveTab = savedTab_;
    UiTest::TearDown();
  }
  static std::u16string Utf16(const std::string& s) { return std::u16string(s.begin(), s.end()); }
  EditorSession* Track(EditorSession* s) {
    if (s) sessions_.push_back(s);
    return s;
  }
  std::string File(const std::string& name, const std::string& text) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  EditorSession* CsvTab(const std::string& path, const std::u16string& text) {
    EditorSession* s = Track(CreateEditorSession(&tab_));
    Document_Core::InsertText(s->text, 0, text);
    Document_Core::StartFreshHistory(s->text, 1);
    s->path = path;
    TableModeOf(s).CsvTableMode = 1;
    TableModeOf(s).CsvDelimiter = u",";
    return s;
  }
  static void Click(int gadget) { Ui::SimulateMouse(gadget, Ui::Mouse_Click, 5, 5); }
  static const CsvJoinWizardControls& C() { return CsvJoinWizardDialogControls(); }
  static std::u16string Text(int gadget) { return Ui::GetGadgetText(gadget); }
  static std::u16string DocumentText(EditorSession* s) {
    return Document_Core::GetText(s->text, 0, Document_Core::GetLength(s->text));
  }

  std::string dir_;
  TabContext tab_;
  TabContext* savedTab_ = nullptr;
  Document_Core::DocumentHooks savedHooks_;
  std::vector<EditorSession*> sessions_;
  std::vector<std::u16string> messages_;
  std::string chosen_;
};

TEST_F(CsvJoinWizardTest, FromACsvTabToASuffixedResultTab) {
  const std::string left = File("left.csv", "id,name\nstale,disk\n");
  EditorSession* tab = CsvTab(left, u"id,name\n1,Alice\n2,Bob");
  chosen_ = File("right.csv", "id,city\n1,NYC\n3,LA\n");
  int turn = 0, step = 0;
  SetCsvJoinWizardProbe([&](int window) {
    if (window < 0) return;
    if (++turn > 3000) return Ui::SimulateCloseRequest(window);
    switch (step) {
      case 0:
        EXPECT_EQ(Text(C().leftPath), Utf16(left));
        EXPECT_EQ(Text(C().leftSummary), u"Columns: 2   ~Rows: 2 (estimated)");
        EXPECT_FALSE(Ui::IsGadgetEnabled(C().back));
        EXPECT_FALSE(Ui::IsGadgetEnabled(C().run));
        Click(C().rightBrowse);
        step = 1;
        break;
      case 1:
        if (Text(C().rightSummary).empty()) break;
        EXPECT_EQ(Text(C().rightPath), Utf16(chosen_));
        Click(C().next);
        step = 2;
        break;
      case 2:
        if (Ui::GetGadgetState(C().panel) != 1) break;
        EXPECT_EQ(Ui::CountGadgetItems(C().leftKey), 2);
        EXPECT_EQ(Text(C().keyNote), u"Matching column names selected on both sides.");
        EXPECT_EQ(Ui::GetGadgetItemText(C().leftValues, 0), u"1");
        EXPECT_EQ(Ui::GetGadgetItemText(C().rightValues, 1), u"3");
        Click(C().next);
        step = 3;
        break;
      case 3:
        if (Ui::GetGadgetState(C().panel) != 2) break;
        EXPECT_EQ(Text(C().collisions), u"1 colliding column(s): id");
        Click(C().next);
        step = 4;
        break;
      case 4:
        if (Ui::GetGadgetState(C().panel) != 3) break;
        EXPECT_EQ(Text(C().estimate), u"Estimated result: ~2 rows (estimated; actual may differ).");
        EXPECT_TRUE(Ui::IsGadgetEnabled(C().run));
        EXPECT_FALSE(Ui::IsGadgetEnabled(C().next));
        Click(C().run);
        step = 5;
        break;
      default: break;
    }
  });
  ASSERT_EQ(CsvJoinWizard(tab), 1);
  EXPECT_TRUE(messages_.empty());
  EditorSession* result = tab_.activeSession;
  ASSERT_NE(result, tab);
  EXPECT_EQ(DocumentText(result), u"id_left,name,id_right,city\n1,Alice,1,NYC");
  EXPECT_EQ(TableModeOf(result).CsvTableMode, 1);
  EXPECT_EQ(result->stamp.modified, 0);
  EXPECT_EQ(Document_Core::Undo(result->text), 0) << "nothing to undo";
  EXPECT_FALSE(Ui::IsWindow(C().window));
}

// Esc in a field of the wizard closes it as its close box does.
TEST_F(CsvJoinWizardTest, EscInAFieldClosesTheWizard) {
  int turns = 0;
  bool pressed = false;
  SetCsvJoinWizardProbe([&](int window) {
    if (window < 0) return;
    Ui::ProcessPendingEvents();
    if (Ui::PendingEventCount() > 0) return;
    if (pressed) {
      if (++turns > 100) {
        ADD_FAILURE() << "Esc left the wizard open";
        Ui::SimulateCloseRequest(window);
      }
      return;
    }
    pressed = true;
    Ui::SimulateKey(window, C().leftPath, Ui::VK_Escape, u"\x1b");
  });
  CsvJoinWizard(nullptr);
  EXPECT_TRUE(pressed);
  EXPECT_FALSE(Ui::IsWindow(C().window));
}

TEST_F(CsvJoinWizardTest, APathTypedIntoTheFieldIsReadOnNext) {
  const std::string left = File("left.csv", "id,name\n1,Alice\n");
  const std::string right = File("right.csv", "id,city\n1,NYC\n");
  int turn = 0, step = 0;
  SetCsvJoinWizardProbe([&](int window) {
    if (window < 0) return;
    if (++turn > 3000 || step == 2) return Ui::SimulateCloseRequest(window);
    if (step == 0) {
      Ui::SetGadgetText(C().leftPath, Utf16(left));
      Ui::SetGadgetText(C().rightPath, Utf16(right));
      Click(C().next);
      step = 1;
    } else if (Ui::GetGadgetState(C().panel) == 1) {
      EXPECT_EQ(Ui::CountGadgetItems(C().rightKey), 2);
      EXPECT_EQ(Text(C().rightSummary).rfind(u"Columns: 2", 0), 0u);
      step = 2;
    }
  });
  CsvJoinWizard(nullptr);
  EXPECT_TRUE(messages_.empty()) << (messages_.empty() ? "" : std::string(messages_[0].begin(), messages_[0].end()));
  EXPECT_EQ(step, 2);
}

TEST_F(CsvJoinWizardTest, ALeftFileEstimatedAboveTheLimitIsRefusedBeforeLoading) {
  // A sparse file: a few short lines, then a length that estimates far above 5,000,000 rows.
  const std::string left = File("huge.csv", "id,n\n1,a\n2,b\n3,c\n4,d\n5,e\n");
  ASSERT_EQ(truncate(left.c_str(), int64_t(200) << 20), 0);
  EditorSession* tab = CsvTab(dir_ + "/other.csv", u"id\n1");
  tab->path.clear();  // not a CSV tab with a path: both sides start empty
  chosen_ = File("right.csv", "id,city\n1,NYC\n");
  int turn = 0, step = 0;
  SetCsvJoinWizardProbe([&](int window) {
    if (window < 0) return;
    if (++turn > 3000) return Ui::SimulateCloseRequest(window);
    if (step == 0) {
      EXPECT_TRUE(Text(C().leftPath).empty());
      Click(C().next);  // nothing chosen yet: refused
      chosen_ = left;
      Click(C().leftBrowse);
      step = 1;
    } else if (step == 1 && !Text(C().leftSummary).empty()) {
      chosen_ = File("right.csv", "id,city\n1,NYC\n");
      Click(C().rightBrowse);
      for (int i = 0; i < 3; ++i) Click(C().next);
      step = 2;
    } else if (step == 2 && Ui::GetGadgetState(C().panel) == 3) {
      Click(C().run);
      step = 3;
    } else if (step == 3 && !Text(C().status).empty()) {
      EXPECT_EQ(Text(C().status),
                u"Estimated result too large (exceeds the safety limit). Narrow the join and try again.");
      EXPECT_EQ(tab_.runningKind.load(), kOpNone) << "nothing was started";
      Click(C().cancel);
      step = 4;
    }
  });
  EXPECT_EQ(CsvJoinWizard(tab), 0);
  ASSERT_FALSE(messages_.empty());
  EXPECT_EQ(messages_[0], u"Please select both a left and a right file first.");
  EXPECT_EQ(tab_.activeSession, tab);
}

TEST_F(CsvJoinWizardTest, CancelWhileJoiningClosesWithoutATab) {
  EditorSession* tab = CsvTab(File("l.csv", "id,name\n1,a\n"), u"id,name\n1,a");
  chosen_ = File("r.csv", "id,c\n1,x\n");
  std::atomic<int> release{0};
  G_CsvJoinWorkerHold = [&] {
    while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  int turn = 0, step = 0;
  SetCsvJoinWizardProbe([&](int window) {
    if (window < 0) return;
    if (++turn > 3000) {
      release = 1;
      return Ui::SimulateCloseRequest(window);
    }
    if (step == 0) {
      Click(C().rightBrowse);
      for (int i = 0; i < 3; ++i) Click(C().next);
      step = 1;
    } else if (step == 1 && Ui::GetGadgetState(C().panel) == 3) {
      Click(C().run);
      step = 2;
    } else if (step == 2 && tab_.runningKind.load() == kOpCsvJoin) {
      EXPECT_FALSE(Ui::IsGadgetEnabled(C().next));
      Click(C().cancel);
      step = 3;
    } else if (step == 3 && Text(C().status) == u"Canceling...") {
      release = 1;
      step = 4;
    }
  });
  EXPECT_EQ(CsvJoinWizard(tab), 0);
  EXPECT_EQ(step, 4);
  EXPECT_EQ(tab_.activeSession, tab);
  EXPECT_EQ(sessions_.size(), 1u) << "no result tab";
  EXPECT_EQ(tab_.runningKind.load(), kOpNone);
}

TEST_F(CsvJoinWizardTest, DifferingKeyTypesWarnBeforeTheTabOpens) {
  EditorSession* tab = CsvTab(File("l.csv", "id,name\n1,a\n2,b\n"), u"id,name\n1,a\n2,b");
  chosen_ = File("r.csv", "ref,c\n1,x\nx,y\n");
  size_t sessionsWhenWarned = 0;
  Ui::SetRequesterHook([&](const Ui::RequesterCall& call) {
    Ui::RequesterAnswer a;
    if (call.kind == Ui::Request_Message) {
      messages_.push_back(call.text);
      sessionsWhenWarned = sessions_.size();
    } else {
      a.texts = {Utf16(chosen_)};
    }
    a.answer = Ui::Answer_Ok;
    return a;
  });
  int turn = 0, step = 0;
  SetCsvJoinWizardProbe([&](int window) {
    if (window < 0) return;
    if (++turn > 3000) return Ui::SimulateCloseRequest(window);
    if (step == 0) {
      Click(C().rightBrowse);
      for (int i = 0; i < 3; ++i) Click(C().next);
      step = 1;
    } else if (step == 1 && Ui::GetGadgetState(C().panel) == 3) {
      Click(C().run);
      step = 2;
    }
  });
  ASSERT_EQ(CsvJoinWizard(tab), 1);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].rfind(u"Warning: the key columns have different value types", 0), 0u);
  EXPECT_EQ(sessionsWhenWarned, 1u) << "the warning comes before the result tab";
  EXPECT_EQ(DocumentText(tab_.activeSession), u"id,name,ref,c\n1,a,1,x");
}

TEST_F(CsvJoinWizardTest, AResultOfSeveralChunksOpensAsOneUnmodifiedDocument) {
  CsvJoinResult r;
  r.ok = 1;
  r.delimiter = u";";
  r.chunks = {std::string(kCsvJoinChunkBytes, 'a'), "\nb;\xc3\xa9"};
  ASSERT_EQ(OpenJoinResultInNewTab(&r), 1);
  EditorSession* s = tab_.activeSession;
  const std::u16string text = DocumentText(s);
  EXPECT_EQ(text.substr(0, size_t(kCsvJoinChunkBytes)), std::u16string(size_t(kCsvJoinChunkBytes), u'a'));
  EXPECT_EQ(text.substr(std::min<size_t>(text.size(), size_t(kCsvJoinChunkBytes))), u"\nb;\u00e9");
  EXPECT_EQ(TableModeOf(s).CsvDelimiter, u";");
  EXPECT_EQ(s->stamp.modified, 0);
  EXPECT_EQ(Document_Core::Undo(s->text), 0);
  r.ok = 0;
  EXPECT_EQ(OpenJoinResultInNewTab(&r), 0);
  EXPECT_EQ(OpenJoinResultInNewTab(nullptr), 0);
}

}  // namespace
