// The tree gadget: items placed by depth under the last item one level up (a depth too deep is
// taken as one below the last item), read back in outline order, and the dead-gadget answers.
#include "platform/ui/gadgets/ui_tree.h"
#include "tests/platform/ui/ui_fixture.h"

namespace {

TEST_F(UiTest, TreeItemsGoUnderTheLastItemOneLevelUp) {
  const int tree = Ui::TreeGadget(Ui::Any, {1, -1, 5, 5, 200, 150});
  ASSERT_GE(tree, 0);
  EXPECT_EQ(Ui::GadgetKindOf(tree), Ui::Gadget_Tree);
  const struct {
    const char16_t* text;
    int depth, shownDepth;
  } items[] = {{u"root", 0, 0}, {u"a", 1, 1}, {u"a1", 2, 2}, {u"b", 1, 1}, {u"deep", 5, 2}, {u"second", 0, 0}};
  for (const auto& item : items) Ui::AddTreeItem(tree, item.text, item.depth);
  ASSERT_EQ(Ui::CountTreeItems(tree), 6);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(Ui::TreeItemText(tree, i), items[i].text) << i;
    EXPECT_EQ(Ui::TreeItemDepth(tree, i), items[i].shownDepth) << i;
  }
  Ui::ExpandAllTreeItems(tree, true);
  EXPECT_EQ(Ui::SelectedTreeItem(tree), -1);
  EXPECT_EQ(Ui::TreeItemText(tree, 6), u"");
  EXPECT_EQ(Ui::TreeItemDepth(tree, -1), -1);
  Ui::FreeGadget(tree);
  EXPECT_EQ(Ui::AddTreeItem(tree, u"gone", 0), -1);
  EXPECT_EQ(Ui::CountTreeItems(tree), 0);
}

}  // namespace
