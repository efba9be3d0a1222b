#include "view/GridListCtrl.h"

#include <QApplication>
#include <QPainter>

CGridListCtrl::CGridListCtrl(QWidget* parent) : CListCtrlEx(parent) {
  setHeader(new QHeaderView(Qt::Horizontal, this));
  header()->setSectionsClickable(false);
  setPalette(QApplication::palette(this));
  setAlternatingRowColors(false);
}

void CGridListCtrl::keyPressEvent(QKeyEvent* e) { QTreeWidget::keyPressEvent(e); }

void CGridListCtrl::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QTreeWidget::drawRow(painter, option, index);
  // The grid: a line under the row over the list's width and one at each column's end.
  painter->save();
  painter->setPen(palette().color(QPalette::Mid));
  const QRect row = option.rect;
  painter->drawLine(0, row.bottom(), viewport()->width(), row.bottom());
  for (int c = 0; c < columnCount(); ++c) {
    const int x = columnViewportPosition(c) + columnWidth(c) - 1;
    painter->drawLine(x, row.top(), x, row.bottom());
  }
  painter->restore();
}
