#include "shell/LockHook.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

namespace {

// Everything a person at the screen can send: mouse, wheel, keys, touch, tablet, hover and
// context-menu events, input-method text, shortcuts, drag and drop.
bool IsInput(const QEvent* e) {
  if (e->isInputEvent()) return true;
  switch (e->type()) {
    case QEvent::InputMethod:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
    case QEvent::Gesture:
    case QEvent::GestureOverride:
      return true;
    default:
      return false;
  }
}

// The presses that ask for the unlock: the left button, in a window or on its frame, and the
// right button in a window. A double click's second press, the middle button, keys, touch and
// the rest are swallowed and ask nothing.
bool AsksToUnlock(const QEvent* e) {
  if (e->type() != QEvent::MouseButtonPress && e->type() != QEvent::NonClientAreaMouseButtonPress) return false;
  const Qt::MouseButton button = static_cast<const QMouseEvent*>(e)->button();
  return button == Qt::LeftButton || (button == Qt::RightButton && e->type() == QEvent::MouseButtonPress);
}

class LockFilter : public QObject {
 public:
  LockFilter(std::function<bool()> isLocked, std::function<void()> onInput)
      : isLocked_(std::move(isLocked)), onInput_(std::move(onInput)) {}

  bool eventFilter(QObject* watched, QEvent* e) override {
    return LockHookProc(e) || QObject::eventFilter(watched, e);
  }

 private:
  // True when the input is taken: while locked, every input, so that none reaches a window (a
  // wheel over a slider or text from an input method would change a device or a field as
  // surely as a click); the three presses also queue one unlock request.
  bool LockHookProc(QEvent* e) {
    if (!IsInput(e) || !isLocked_ || !isLocked_()) return false;
    if (AsksToUnlock(e) && !pending_) {
      pending_ = true;
      QPointer<LockFilter> self(this);
      QTimer::singleShot(0, this, [self] {
        if (!self) return;
        self->pending_ = false;
        if (self->onInput_) self->onInput_();
      });
    }
    return true;
  }

  std::function<bool()> isLocked_;
  std::function<void()> onInput_;
  bool pending_ = false;
};

// Parented to the application, so a filter whose deferred deletion never ran still goes.
QPointer<LockFilter> gFilter;

}  // namespace

void InstallLockHook(std::function<bool()> isLocked, std::function<void()> onLockedInput) {
  RemoveLockHook();
  gFilter = new LockFilter(std::move(isLocked), std::move(onLockedInput));
  if (qApp) {
    gFilter->setParent(qApp);
    qApp->installEventFilter(gFilter);
  }
}

bool RemoveLockHook() {
  if (!gFilter) return false;
  if (qApp) qApp->removeEventFilter(gFilter);
  // The filter may be the caller (an unlock started from it): delete it once that returns.
  gFilter->deleteLater();
  gFilter = nullptr;
  return true;
}

bool LockHookInstalled() { return !gFilter.isNull(); }
