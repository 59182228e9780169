// The Highlighting & Alert Rules dialog driven through its gadgets (offscreen): what it opens
// with, new and deleted sets, rule removal, the tester, Apply, and the close box.
#include "logs/ui/highlight_rules_dialog.h"

#include "logs/rules/highlight_rule_sets.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/ui_requesters.h"
#include "tests/dbbuilder/ui/dialogs/dialog_script.h"
#include "tests/platform/ui/ui_fixture.h"

namespace {

using namespace DialogTest;

// Runs the rules dialog by script and compares three things: what the gadgets show, the dialog's
// working sets, and the stored global sets. Gadget edits change only the working sets; Apply and
// Close store them and save the settings, while the close box drops them. New and deleted sets
// reach the global list at once, without a save. A requester hook answers the prompts and records
// their texts, and a counter in the settings slot shows how often a save was asked for. The sets
// and the active name are globals, so they are reset around a test.
class RulesDialog : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    Reset();
    // Input prompts get inputAnswer, message boxes get Yes and the colour requester gets 0x00FF00.
    // Only the text is recorded, so a colour request leaves an empty string in asked.
    Ui::SetRequesterHook([this](const Ui::RequesterCall& call) {
      Ui::RequesterAnswer a;
      asked.push_back(call.text);
      if (call.kind == Ui::Request_Input) {
        a.answer = 1;
        a.texts = {inputAnswer};
      } else if (call.kind == Ui::Request_Message) {
        a.answer = Ui::Answer_Yes;
      } else if (call.kind == Ui::Request_Color) {
        a.color = 0x00FF00;
      }
      return a;
    });
    G_HighlightRulesDialogSlots.saveSettings = [this] { return ++saves; };
  }
  // The hook and the save slot both capture this, so they are cleared before the fixture goes
  // away.
  void TearDown() override {
    Ui::SetRequesterHook({});
    G_HighlightRulesDialogSlots = HighlightRulesDialogSlots{};
    Reset();
    UiTest::TearDown();
  }
  // Leaves no sets stored and "Default" as the active name, the state in which the dialog has to
  // come up with a default set by itself.
  static void Reset() {
    HighlightAlertRules::ClearRuleSets();
    G_ActiveRuleSetName = u"Default";
  }
  static const HighlightRulesDialogControls& C() { return HighlightRulesDialogGadgets(); }
  static std::u16string Cell(int64_t row, int column) { return Ui::VirtualListCellText(C().ruleList, row, column); }
  static void Press(int gadget) { Ui::SimulateMouse(gadget, Ui::Mouse_Click, 5, 5); }
  // Runs the dialog with the steps; the last step should end it.
  static void Run(std::vector<Step> steps) {
    DialogScript script(std::move(steps));
    EXPECT_EQ(ShowHighlightRulesDialog(), 1);
    EXPECT_TRUE(script.AllRun());
    EXPECT_EQ(script.Overrun(), 0) << "the dialog was still open";
  }
  std::u16string inputAnswer;
  std::vector<std::u16string> asked;
  int saves = 0;
};

TEST_F(RulesDialog, OpensOnTheDefaultSetAndNewSetStoresAtOnce) {
  // The spaces around the name must be trimmed: the set is stored as "Ops".
  inputAnswer = u"  Ops  ";
  Run({Do([](int w) {
         EXPECT_EQ(Ui::GetWindowTitle(w), u"Highlighting & Alert Rules");
         EXPECT_EQ(Ui::WindowWidth(w), 680);
         ASSERT_EQ(Ui::CountGadgetItems(C().setCombo), 1);
         EXPECT_EQ(Ui::GetGadgetItemText(C().setCombo, 0), u"Default");
         ASSERT_EQ(Ui::VirtualListRowCount(C().ruleList), 3);
         const std::vector<std::u16string> first = {u"ON", u"FATAL Alert", u"FATAL", u"Text", u"!", u"Yes", u"Yes"};
         for (int col = 0; col < 7; ++col) EXPECT_EQ(Cell(0, col), first[size_t(col)]);
         EXPECT_EQ(Ui::GetGadgetText(C().name), u"FATAL Alert");
         EXPECT_EQ(Ui::GetGadgetText(C().textColorLabel), u"$FFFFFF");
         // Colour labels are hex without leading zeros, so 0x00008B reads "$8B".
         EXPECT_EQ(Ui::GetGadgetText(C().backColorLabel), u"$8B");
         EXPECT_EQ(Ui::GetGadgetText(C().result), u"Result: MATCH (Hit)");
         Press(C().newSet);
       }),
       Do([](int) {
         ASSERT_EQ(G_HighlightRuleSets.size(), 2u);
         EXPECT_EQ(G_HighlightRuleSets[1].name, u"Ops");
         // The new set starts with three rules, as many as the default one, not empty.
         EXPECT_EQ(G_HighlightRuleSets[1].rules.size(), 3u);
         EXPECT_EQ(Ui::GetGadgetItemText(C().setCombo, 1), u"Ops");
         EXPECT_EQ(Ui::GetGadgetState(C().setCombo), 1);
         // This edit reaches the working copy by the next step, but the close box must keep it out
         // of the stored set.
         Ui::SetGadgetText(C().name, u"Edited, not applied");
       }),
       Do([](int w) {
         EXPECT_EQ(HighlightRulesWorkingSets()[1].rules[0].name, u"Edited, not applied");
         Ui::SimulateCloseRequest(w);
       })});
  ASSERT_EQ(G_HighlightRuleSets.size(), 2u);
  EXPECT_EQ(G_HighlightRuleSets[1].rules[0].name, u"FATAL Alert") << "the close box stores nothing";
  EXPECT_EQ(saves, 0);
  EXPECT_EQ(asked, std::vector<std::u16string>{u"Enter name for new rule set:"});
}

// Starts from one set with one rule, so both removals hit their lower limit: the rule stays
// without a message, the set stays with one.
TEST_F(RulesDialog, RemoveKeepsOneRuleTheTesterAnswersAndDeleteRefusesTheLastSet) {
  HighlightRuleSet one;
  one.name = u"Solo";
  one.rules = {NewHighlightRule()};
  G_HighlightRuleSets.push_back(one);
  // The active name differs from the set's name in case, and the dialog still opens on that set.
  G_ActiveRuleSetName = u"solo";
  Run({Do([](int) {
         EXPECT_EQ(Ui::GetGadgetText(C().name), u"New Rule");
         Press(C().removeRule);
       }),
       Do([](int) {
         EXPECT_EQ(Ui::VirtualListRowCount(C().ruleList), 1) << "a set keeps one rule";
         // Setting the pattern is enough to refresh the rule's row and the tester's result; no
         // button is pressed.
         Ui::SetGadgetText(C().pattern, u"FATAL");
       }),
       Do([](int) {
         EXPECT_EQ(Ui::GetGadgetText(C().result), u"Result: MATCH (Hit)");
         EXPECT_EQ(Cell(0, 2), u"FATAL");
         Ui::SetGadgetText(C().pattern, u"Nowhere");
       }),
       Do([](int) {
         EXPECT_EQ(Ui::GetGadgetText(C().result), u"Result: NO MATCH");
         Press(C().deleteSet);
       }),
       Do([](int) {
         EXPECT_EQ(G_HighlightRuleSets.size(), 1u);
         Press(C().backColor);
       }),
       Do([](int) {
         EXPECT_EQ(Ui::GetGadgetText(C().backColorLabel), u"$FF00");
         Press(C().close);
       })});
  // The refusal comes first, and the empty entry is the colour requester, which has no text.
  EXPECT_EQ(asked, (std::vector<std::u16string>{u"Cannot delete the only remaining rule set.", u""}));
  ASSERT_EQ(G_HighlightRuleSets.size(), 1u);
  EXPECT_EQ(G_HighlightRuleSets[0].rules.at(0).pattern, u"Nowhere") << "Close stores the shown set";
  EXPECT_EQ(G_HighlightRuleSets[0].rules.at(0).bg_color, 0x00FF00);
  EXPECT_EQ(saves, 1);
  ASSERT_NE(HighlightAlertRules::ActiveRuleSet(), nullptr);
  EXPECT_EQ(HighlightAlertRules::ActiveRuleSet()->rules.at(0).pattern, u"Nowhere");
}

// Switches to the second set, adds a rule, applies, then deletes that set, which is by then the
// active one.
TEST_F(RulesDialog, ApplyStoresAndActivatesTheShownSetAndDeleteAsks) {
  HighlightRuleSet a, b;
  HighlightAlertRules::BuildDefaultRuleSet(&a);
  HighlightAlertRules::BuildDefaultRuleSet(&b);
  b.name = u"Night";
  G_HighlightRuleSets.push_back(std::move(a));
  G_HighlightRuleSets.push_back(std::move(b));
  Run({Do([](int) {
         EXPECT_EQ(HighlightRulesCurrentSet(), 0);
         Ui::SetGadgetState(C().setCombo, 1);
       }),
       Do([](int) {
         EXPECT_EQ(HighlightRulesCurrentSet(), 1);
         Press(C().addRule);
       }),
       Do([](int) {
         // The three default rules plus the added one make four, and the new rule is selected at
         // once, as the name field shows.
         EXPECT_EQ(Ui::VirtualListRowCount(C().ruleList), 4);
         EXPECT_EQ(Ui::GetGadgetText(C().name), u"New Rule");
         Press(C().apply);
       }),
       Do([](int) {
         EXPECT_EQ(G_HighlightRuleSets[1].rules.size(), 4u);
         EXPECT_EQ(G_ActiveRuleSetName, u"Night");
         Press(C().deleteSet);
       }),
       Do([](int w) {
         ASSERT_EQ(G_HighlightRuleSets.size(), 1u);
         EXPECT_EQ(G_HighlightRuleSets[0].name, u"Default");
         EXPECT_EQ(Ui::CountGadgetItems(C().setCombo), 1);
         // With "Night" gone, the active name must move to a set that still exists.
         EXPECT_EQ(G_ActiveRuleSetName, u"Default") << "the active set was deleted";
         Ui::SimulateCloseRequest(w);
       })});
  // The one save comes from Apply; neither the deletion nor the close box adds another.
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(asked, std::vector<std::u16string>{u"Delete rule set 'Night'?"});
}

// Window 1 is the main window. Without it the call must return 1 at once and leave the window
// number at -1; no script is set up, so a dialog that did open would have nothing to close it.
TEST_F(RulesDialog, WithoutTheMainWindowNothingIsShown) {
  Ui::CloseWindow(1);
  EXPECT_EQ(ShowHighlightRulesDialog(), 1);
  EXPECT_EQ(HighlightRulesDialogGadgets().window, -1);
}

}  // namespace
