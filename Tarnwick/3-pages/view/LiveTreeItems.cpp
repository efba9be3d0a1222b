#include "view/LiveTreeItems.h"

#include <QStyle>
#include <QStyleOptionViewItem>
#include <algorithm>

#include "devices/TreeCtrlTarget.h"

QRect ItemLabelRect(const QTreeWidget* tree, QTreeWidgetItem* item) {
  if (!tree || !item) return {};
  // The row's cell begins after the indent and the expand button; the label ends where its
  // text does.
  const QRect cell = tree->visualItemRect(item);
  QStyleOptionViewItem option;
  option.initFrom(tree);
  option.rect = cell;
  option.text = item->text(0);
  option.icon = item->icon(0);
  option.features = QStyleOptionViewItem::HasDisplay;
  option.decorationSize = tree->iconSize().isValid()
                              ? tree->iconSize()
                              : QSize(tree->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, tree),
                                      tree->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, tree));
  int left = cell.left();
  if (!option.icon.isNull()) {
    option.features |= QStyleOptionViewItem::HasDecoration;
    left = tree->style()->subElementRect(QStyle::SE_ItemViewItemDecoration, &option, tree).right() + 1;
  }
  const int margin = tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1;
  const int right = std::min(cell.right(), left + 2 * margin + tree->fontMetrics().horizontalAdvance(option.text));
  return QRect(QPoint(cell.left(), cell.top()), QPoint(right, cell.bottom()));
}

QTreeWidgetItem* ItemLabelAt(const QTreeWidget* tree, const QPoint& viewportPos) {
  QTreeWidgetItem* item = tree ? tree->itemAt(viewportPos) : nullptr;
  return item && ItemLabelRect(tree, item).contains(viewportPos) ? item : nullptr;
}

using Row = ILiveTree::Row;

int CLiveTreeItems::RootCount() const { return tree_ ? tree_->topLevelItemCount() : 0; }

Row CLiveTreeItems::Root(int i) const { return tree_ ? RowOf(tree_->topLevelItem(i)) : 0; }

int CLiveTreeItems::ChildCount(Row row) const { return row ? ItemOf(row)->childCount() : 0; }

Row CLiveTreeItems::Child(Row row, int i) const { return row ? RowOf(ItemOf(row)->child(i)) : 0; }

Row CLiveTreeItems::Parent(Row row) const { return row ? RowOf(ItemOf(row)->parent()) : 0; }

std::u16string CLiveTreeItems::Text(Row row) const {
  return row ? ItemOf(row)->text(0).toStdU16String() : std::u16string();
}

DeviceTreeNode* CLiveTreeItems::DeviceNode(Row row) const { return DeviceNodeOf(ItemOf(row)); }

GroupTreeNode* CLiveTreeItems::GroupNode(Row row) const { return GroupNodeOf(ItemOf(row)); }

int CLiveTreeItems::ChannelNumber(Row row) const { return ChannelNumberOf(ItemOf(row)); }

void CLiveTreeItems::SetImage(Row row, int image) { SetTreeItemImage(ItemOf(row), image); }

Row CLiveTreeItems::Current() const { return tree_ ? RowOf(tree_->currentItem()) : 0; }

void CLiveTreeItems::SetCurrent(Row row) {
  if (tree_) tree_->setCurrentItem(ItemOf(row));
}

int CAlarmListItems::Count() const { return list_ ? list_->topLevelItemCount() : 0; }

void CAlarmListItems::Clear() {
  if (list_) list_->clear();
}

void CAlarmListItems::InsertTop(const std::u16string& time, const std::u16string& text) {
  if (!list_) return;
  auto* row = new QTreeWidgetItem;
  row->setText(0, QString::fromStdU16String(time));
  row->setText(1, QString::fromStdU16String(text));
  list_->insertTopLevelItem(0, row);
}
