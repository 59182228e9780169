// The Split / Merge Datasets wizard in a real window (offscreen), driven turn by turn: the
// proposed output folder, a split listed part by part, a failed split, a cancel mid-split that
// leaves no part, a strict merge, the source list's buttons, and reading a number field.
#include "tabular/ui/splitmerge/split_merge_dialog.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "core/document/session/editor_session.h"
#include "core/work/worker_registry.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/ui_requesters.h"
#include "tests/support/file_bytes.h"
#include "tests/platform/ui/ui_fixture.h"

namespace {

using Step = std::function<bool()>;  // true when the step is done and the next may run

class SplitMergeDialogTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    dir_ = QuorvexTest::TestDir();
    Ui::SetRequesterHook([this](const Ui::RequesterCall& call) {
      Ui::RequesterAnswer a;
      if (call.kind == Ui::Request_Message) a.answer = Ui::Answer_Ok;
      else a.texts = chosen_;
      return a;
    });
  }
  void TearDown() override {
    while (ReapFinishedWorkers() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    SetSplitMergeDialogProbe(nullptr);
    G_SplitMergeWorkerHold = nullptr;
    Ui::SetRequesterHook(nullptr);
    UiTest::TearDown();
  }
  // Runs the wizard through the steps, one per idle turn until it answers true; then closes it.
  void RunWizard(EditorSession* session, std::vector<Step> steps) {
    size_t next = 0;
    int turns = 0;
    SetSplitMergeDialogProbe([&](int window) {
      if (window < 0) return;
      if (++turns > 3000) {
        ADD_FAILURE() << "the wizard did not finish";
        return Ui::SimulateCloseRequest(window);
      }
      // The wizard takes one event a turn: a step runs once all it was sent has been handled.
      Ui::ProcessPendingEvents();
      if (Ui::PendingEventCount() > 0) return;
      if (next < steps.size()) {
        if (steps[next]()) ++next;
      } else {
        Click(C().cancel);  // idle again: it closes
      }
    });
    EXPECT_EQ(SplitMergeDatasetsDialog(session), 1);
    EXPECT_EQ(next, steps.size());
  }
  std::string File(const std::string& name, const std::string& text) {
    const std::string path = dir_ + "/" + name;
    QuorvexTest::WriteBytes(path, text);
    return path;
  }
  static std::string Rows(int n) {
    std::string text = "id,name\n";
    for (int i = 1; i <= n; ++i) text += std::to_string(i) + ",n" + std::to_string(i % 3) + "\n";
    return text;
  }
  static void Click(int gadget) { Ui::SimulateMouse(gadget, Ui::Mouse_Click, 5, 5); }
  static const SplitMergeDialogControls& C() { return SplitMergeDialogGadgets(); }
  static std::u16string Text(int gadget) { return Ui::GetGadgetText(gadget); }
  static std::u16string U(const std::string& s) { return std::u16string(s.begin(), s.end()); }
  static std::string Cell(int64_t row, int column) {
    const std::u16string t = Ui::VirtualListCellText(C().results, row, column);
    return std::string(t.begin(), t.end());
  }
  static bool StatusStarts(const std::u16string& prefix) { return Text(C().status).rfind(prefix, 0) == 0; }
  // A click is handled on the wizard's next turn: a step that clicks ends there.
  static Step Press(int SplitMergeDialogControls::*gadget) {
    return [gadget] {
      Click(C().*gadget);
      return true;
    };
  }

  std::string dir_;
  std::vector<std::u16string> chosen_;
};

TEST_F(SplitMergeDialogTest, ProposedOutputFolderAndSourceList) {
  EditorSession untitled;
  RunWizard(&untitled, {[] {
              EXPECT_EQ(Text(C().outputDir), u"./split_out");
              EXPECT_EQ(Text(C().input), u"");
              EXPECT_FALSE(Ui::IsGadgetEnabled(C().back));
              EXPECT_FALSE(Ui::IsGadgetEnabled(C().start));
              EXPECT_TRUE(Ui::IsGadgetEnabled(C().sources));  // nothing disabled at first
              return true;
            }});

  EditorSession saved;
  saved.path = dir_ + "/data.csv";
  chosen_ = {U(dir_ + "/sub/other.csv")};
  using C_ = SplitMergeDialogControls;
  RunWizard(&saved, {[&] {
                       EXPECT_EQ(Text(C().input), U(saved.path));
                       EXPECT_EQ(Text(C().outputDir), U(dir_ + "/split_out"));
                       Click(C().inputBrowse);
                       return true;
                     },
                     [&] {  // the proposal follows the new input
                       EXPECT_EQ(Text(C().input), U(dir_ + "/sub/other.csv"));
                       EXPECT_EQ(Text(C().outputDir), U(dir_ + "/sub/split_out"));
                       Ui::SetGadgetText(C().outputDir, u"/typed/folder");
                       Click(C().inputBrowse);
                       return true;
                     },
                     [&] {  // a typed folder stays
                       EXPECT_EQ(Text(C().outputDir), u"/typed/folder");
                       Click(C().mergeMode);
                       return true;
                     },
                     [&] {
                       EXPECT_FALSE(Ui::IsGadgetEnabled(C().input));
                       EXPECT_TRUE(Ui::IsGadgetEnabled(C().addFiles));
                       chosen_ = {u"/a.csv", u"/b.csv", u"/c.csv"};
                       Click(C().addFiles);
                       return true;
                     },
                     [] {
                       EXPECT_EQ(Ui::CountGadgetItems(C().sources), 3);
                       Ui::SetGadgetState(C().sources, -1);
                       Click(C().remove);
                       return true;
                     },
                     [] {  // no selection: nothing goes
                       EXPECT_EQ(Ui::CountGadgetItems(C().sources), 3);
                       Ui::SetGadgetState(C().sources, 1);
                       Click(C().remove);
                       return true;
                     },
                     [] {
                       EXPECT_EQ(Ui::CountGadgetItems(C().sources), 2);
                       EXPECT_EQ(Ui::GetGadgetItemText(C().sources, 1), u"/c.csv");
                       Ui::SetGadgetText(C().mergedOutput, u"/out/merged.csv");
                       Click(C().next);
                       return true;
                     },
                     Press(&C_::next),
                     [] {
                       EXPECT_EQ(Text(C().summary), u"Merge Mode: 2 files to 'merged.csv'");
                       EXPECT_TRUE(Ui::IsGadgetEnabled(C().start));
                       EXPECT_FALSE(Ui::IsGadgetEnabled(C().next));
                       EXPECT_TRUE(Ui::IsGadgetEnabled(C().back));
                       Click(C().back);
                       return true;
                     },
                     Press(&C_::back), Press(&C_::clearAll),
                     [] {
                       EXPECT_EQ(Ui::GetGadgetState(C().panel), 0);
                       EXPECT_EQ(Ui::CountGadgetItems(C().sources), 0);
                       return true;
                     }});
}

TEST_F(SplitMergeDialogTest, SplitListsItsPartsAndAFailureSaysSo) {
  EditorSession tab;
  tab.path = File("rows.csv", Rows(25));
  using C_ = SplitMergeDialogControls;
  RunWizard(&tab, {Press(&C_::next),
                   [] {
                     Ui::SetGadgetText(C().lines, u" 10x");
                     Click(C().next);
                     return true;
                   },
                   [] {
                     EXPECT_EQ(Text(C().summary),
                               u"Split Mode: Input='rows.csv', Output Directory='" + Text(C().outputDir) + u"'");
                     Click(C().start);
                     return true;
                   },
                   [&] {
                     if (!StatusStarts(u"Split complete")) return false;
                     const std::u16string status = Text(C().status);
                     EXPECT_EQ(status.rfind(u"Split complete: created 3 files (25 lines) in ", 0), 0u) << Cell(0, 0);
                     EXPECT_EQ(status.substr(status.size() - 4), u" ms.");
                     EXPECT_EQ(Ui::VirtualListRowCount(C().results), 3);
                     EXPECT_EQ(Cell(0, 0), dir_ + "/split_out/rows_part_0001.csv");
                     EXPECT_EQ(Cell(0, 1), "10");
                     EXPECT_EQ(Cell(2, 1), "5");
                     EXPECT_EQ(Cell(0, 2), std::to_string(std::filesystem::file_size(Cell(0, 0))));
                     EXPECT_EQ(Ui::GetGadgetState(C().progress), 100);
                     EXPECT_EQ(Text(C().cancel), u"Close");
                     EXPECT_TRUE(Ui::IsGadgetEnabled(C().start));
                     Click(C().back);
                     return true;
                   },
                   Press(&C_::byColumn),
                   [] {  // by a column the file lacks: the engine's reason, nothing listed
                     Ui::SetGadgetText(C().column, u"nosuch");
                     Click(C().next);
                     return true;
                   },
                   Press(&C_::start),
                   [] {
                     if (StatusStarts(u"Split complete")) return ADD_FAILURE() << "split by a missing column", true;
                     if (!StatusStarts(u"Split failed: ")) return false;
                     EXPECT_GT(Text(C().status).size(), std::u16string(u"Split failed: ").size());
                     EXPECT_EQ(Ui::VirtualListRowCount(C().results), 0);
                     EXPECT_EQ(Ui::GetGadgetState(C().progress), 0);
                     return true;
                   }});
}

TEST_F(SplitMergeDialogTest, CancelMidSplitLeavesNoPart) {
  EditorSession tab;
  tab.path = File("big.csv", Rows(20000));
  std::atomic<int> release{0};
  G_SplitMergeWorkerHold = [&] {
    while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  using C_ = SplitMergeDialogControls;
  RunWizard(&tab, {Press(&C_::next),
                   [] {
                     Ui::SetGadgetText(C().lines, u"100");
                     Click(C().next);
                     return true;
                   },
                   Press(&C_::start), Press(&C_::cancel),
                   [&] {  // only asks the worker to stop
                     EXPECT_EQ(Text(C().status), u"Canceling operation...");
                     EXPECT_EQ(Text(C().cancel), u"Cancel");
                     release.store(1);
                     return true;
                   },
                   [&] {
                     if (Text(C().status) == u"Canceling operation...") return false;
                     EXPECT_EQ(Text(C().status), u"Operation canceled. Partial files cleaned up.");
                     EXPECT_EQ(Text(C().cancel), u"Close");
                     EXPECT_EQ(QuorvexTest::RegularFileCount(dir_ + "/split_out"), 0);
                     return true;
                   }});
}

TEST_F(SplitMergeDialogTest, StrictMergeListsTheOutput) {
  const std::string a = File("a.csv", "id,v\n1,x\n2,y\n"), b = File("b.csv", "id,v\n3,z\n");
  const std::string out = dir_ + "/merged.csv";
  chosen_ = {U(a), U(b)};
  using C_ = SplitMergeDialogControls;
  RunWizard(nullptr, {Press(&C_::mergeMode), Press(&C_::addFiles),
                      [&] {
                        Ui::SetGadgetText(C().mergedOutput, U(out));
                        Click(C().next);
                        return true;
                      },
                      Press(&C_::next), Press(&C_::start),
                      [&] {
                        if (StatusStarts(u"Merge failed")) return ADD_FAILURE() << "the merge failed", true;
                        if (!StatusStarts(u"Merge complete")) return false;
                        EXPECT_EQ(Text(C().status).rfind(u"Merge complete: merged 2 files (4 rows) in ", 0), 0u);
                        EXPECT_EQ(Ui::VirtualListRowCount(C().results), 1);
                        EXPECT_EQ(Cell(0, 0), out);
                        EXPECT_EQ(Cell(0, 1), "4");
                        EXPECT_EQ(Cell(0, 2), std::to_string(std::filesystem::file_size(out)));
                        return true;
                      }});
  EXPECT_EQ(QuorvexTest::ReadBytes(out), "id,v\r\n1,x\r\n2,y\r\n3,z\r\n");
}

// Esc pressed in the wizard's field closes it as its close box does; Backspace there edits the
// field.
TEST_F(SplitMergeDialogTest, EscInAFieldClosesTheWizard) {
  EditorSession untitled;
  int turns = 0;
  bool pressed = false;
  SetSplitMergeDialogProbe([&](int window) {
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
    Ui::SimulateKey(window, C().outputDir, Ui::VK_End);
    Ui::SimulateKey(window, C().outputDir, Ui::VK_Back, u"\b");
    EXPECT_EQ(Text(C().outputDir), u"./split_ou");
    Ui::SimulateKey(window, C().outputDir, Ui::VK_Escape, u"\x1b");
  });
  EXPECT_EQ(SplitMergeDatasetsDialog(&untitled), 1);
  EXPECT_TRUE(pressed);
}

TEST(SplitMergeNumberField, ReadsLikeTheIntegerItIs) {
  const struct {
    const char16_t* text;
    int64_t value;
  } cases[] = {{u"10000", 10000}, {u" \t42abc", 42}, {u"-7", -7}, {u"+5", 5},  {u"$ff", 255},
               {u"%101", 5},      {u"abc", 0},       {u"", 0},    {u"$", 0},    {u"12 34", 12}};
  for (const auto& c : cases) EXPECT_EQ(ReadIntegerField(c.text), c.value) << "case " << (&c - cases);
}

}  // namespace
