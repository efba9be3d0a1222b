#pragma once
// A plain report list: the system's header and colours, grid lines between its rows and
// columns, full-row selection, and the keys a list takes. It offers the list operations of
// the skinned list (CListCtrlEx), whose look it does not share.
#include "controls/ListCtrlEx.h"

class CGridListCtrl : public CListCtrlEx {
  Q_OBJECT
 public:
  explicit CGridListCtrl(QWidget* parent = nullptr);

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
