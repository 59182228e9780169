// The tree gadget on the toolkit's tree widget; see ui_tree.h.
#include "platform/ui/gadgets/ui_tree.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <vector>

#include "platform/ui/ui_context.h"
#include "platform/ui/ui_private.h"

namespace Ui {

namespace {

using Detail::FindGadget;

// The tree widget of a live tree gadget, or null.
QTreeWidget* TreeOf(int gadget) {
  // The kind is tested before the cast because static_cast checks nothing itself; TreeGadget
  // registers a QTreeWidget under this kind.
  Detail::GadgetRec* g = FindGadget(gadget);
  return g && g->kind == Gadget_Tree ? static_cast<QTreeWidget*>(g->widget.data()) : nullptr;
}

// Every item in outline order.
std::vector<QTreeWidgetItem*> Items(QTreeWidget* tree) {
  // A parent comes before its children, and collapsed items are included, so opening or closing
  // branches never shifts a position. The list is built anew on each call, and its pointers hold
  // only while the items exist.
  std::vector<QTreeWidgetItem*> out;
  for (QTreeWidgetItemIterator it(tree); *it; ++it) out.push_back(*it);
  return out;
}

// Counts the ancestors; a top item has no parent item and gets 0.
int DepthOf(const QTreeWidgetItem* item) {
  int depth = 0;
  for (const QTreeWidgetItem* p = item->parent(); p; p = p->parent()) ++depth;
  return depth;
}

}  // namespace

int TreeGadget(int gadget, const Place& at) {
  if (!EnsureGuiContext()) return -1;
  const int n = Detail::ClaimGadgetNumber(gadget);
  if (n < 0 || !Detail::ParentWidget(at)) return -1;
  auto* t = new QTreeWidget;
  t->setHeaderHidden(true);
  t->setColumnCount(1);
  t->setUniformRowHeights(true);
  t->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The event follows the current item, the same one SelectedTreeItem looks up.
  QObject::connect(t, &QTreeWidget::currentItemChanged, t, [n] { Detail::EmitGadgetEvent(n, TypeChange); });
  QObject::connect(t, &QTreeWidget::itemDoubleClicked, t, [n] { Detail::EmitGadgetEvent(n, TypeLeftDoubleClick); });
  return Detail::RegisterGadget(n, at, Gadget_Tree, t);
}

int AddTreeItem(int gadget, const std::u16string& text, int depth) {
  QTreeWidget* t = TreeOf(gadget);
  if (!t) return -1;
  // The parent: walk down the last items as deep as the depth asks, as far as they go.
  QTreeWidgetItem* parent = nullptr;
  // With A at depth 0 and B under it, depth 3 steps to A, then B, then stops because B has no
  // children, so the new item lands under B at depth 2. A depth of 0 or less skips the loop and
  // makes a top item.
  for (int level = 0; level < depth; ++level) {
    const int count = parent ? parent->childCount() : t->topLevelItemCount();
    if (count == 0) break;
    parent = parent ? parent->child(count - 1) : t->topLevelItem(count - 1);
  }
  // Either constructor appends the item as the last child of its parent or as the last top item.
  auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(t);
  item->setText(0, Detail::ToQ(text));
  // The walk followed last children only, so the new item ends the outline and its position is the
  // count less one.
  return CountTreeItems(gadget) - 1;
}

int CountTreeItems(int gadget) {
  QTreeWidget* t = TreeOf(gadget);
  return t ? static_cast<int>(Items(t).size()) : 0;
}

std::u16string TreeItemText(int gadget, int position) {
  QTreeWidget* t = TreeOf(gadget);
  // Negative positions must go before the cast to size_t, which would turn them into huge values.
  if (!t || position < 0) return {};
  const std::vector<QTreeWidgetItem*> items = Items(t);
  return size_t(position) < items.size() ? Detail::FromQ(items[size_t(position)]->text(0)) : u"";
}

int TreeItemDepth(int gadget, int position) {
  QTreeWidget* t = TreeOf(gadget);
  if (!t || position < 0) return -1;
  const std::vector<QTreeWidgetItem*> items = Items(t);
  return size_t(position) < items.size() ? DepthOf(items[size_t(position)]) : -1;
}

void ExpandAllTreeItems(int gadget, bool expand) {
  if (QTreeWidget* t = TreeOf(gadget)) expand ? t->expandAll() : t->collapseAll();
}

int SelectedTreeItem(int gadget) {
  QTreeWidget* t = TreeOf(gadget);
  if (!t || !t->currentItem()) return -1;
  const std::vector<QTreeWidgetItem*> items = Items(t);
  // The widget knows its current item by pointer only, so the position is found by comparing along
  // the outline.
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i] == t->currentItem()) return static_cast<int>(i);
  return -1;
}

}  // namespace Ui
