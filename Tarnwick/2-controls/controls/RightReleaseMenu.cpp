#include "controls/RightReleaseMenu.h"

#include <QAbstractItemView>
#include <QMouseEvent>

namespace {

class RightRelease : public QObject {
 public:
  RightRelease(QWidget* target, bool swallowPress, std::function<void(QPoint)> open)
      : QObject(target), target_(target), swallowPress_(swallowPress), open_(std::move(open)) {
    target->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched != target_) return false;
    const QEvent::Type type = e->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::MouseButtonRelease)
      return false;
    auto* mouse = static_cast<QMouseEvent*>(e);
    if (mouse->button() != Qt::RightButton) return false;
    if (type != QEvent::MouseButtonRelease) return swallowPress_;
    const QPoint pos = mouse->position().toPoint();
    if (!open_ || !target_->rect().contains(pos)) return true;
    // A menu run here may take the control, and this filter, with it.
    const std::function<void(QPoint)> open = open_;
    open(pos);
    return true;
  }

 private:
  QWidget* target_;
  bool swallowPress_;
  std::function<void(QPoint)> open_;
};

}  // namespace

void OpenMenuOnRightRelease(QAbstractItemView* view, std::function<void(QPoint)> open) {
  // Qt would otherwise raise the menu event at the press on this platform.
  view->setContextMenuPolicy(Qt::PreventContextMenu);
  new RightRelease(view->viewport(), true, std::move(open));
}

void OpenMenuOnRightRelease(QWidget* window, std::function<void(QPoint)> open) {
  window->setContextMenuPolicy(Qt::PreventContextMenu);
  new RightRelease(window, false, std::move(open));
}
