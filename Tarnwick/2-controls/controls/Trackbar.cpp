#include "controls/Trackbar.h"

#include <QApplication>
#include <QBasicTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSlider>
#include <QStyle>
#include <QTimerEvent>
#include <QWheelEvent>
#include <algorithm>

#include "controls/SliderStyle.h"

namespace {

// A held press on the channel pages again after the first wait, then at the shorter one.
constexpr int kFirstRepeatMs = 500;
constexpr int kRepeatMs = 100;
constexpr int kNotch = 120;  // wheel delta of one notch

class TrackbarInput : public QObject {
 public:
  TrackbarInput(QSlider* slider, std::function<void(int)> notify, std::function<QRect()> thumb)
      : QObject(slider), slider_(slider), notify_(std::move(notify)), thumb_(std::move(thumb)) {
    slider->setSingleStep(1);
    FollowRange();
    connect(slider, &QAbstractSlider::rangeChanged, this, [this] { FollowRange(); });
    slider->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched != slider_) return false;
    // A greyed slider takes no input (what reaches it goes on to its window).
    const bool enabled = slider_->isEnabled();
    switch (e->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
        if (!enabled) return false;
        OnPress(static_cast<QMouseEvent*>(e));
        return true;
      case QEvent::MouseMove:
        if (held_ == Held::kNone) return false;  // hovering is the slider's own
        OnMove(static_cast<QMouseEvent*>(e)->position().toPoint());
        return true;
      case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) EndHeld();
        return true;
      case QEvent::KeyPress:
        return enabled && OnKeyPress(static_cast<QKeyEvent*>(e));
      case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(e);
        if (!key->isAutoRepeat() && ActionOfKey(key->key()).code >= 0) notify_(TB_ENDTRACK);
        return false;
      }
      case QEvent::Wheel:
        if (!enabled) return false;
        OnWheel(static_cast<QWheelEvent*>(e));
        return true;
      // A slider hidden or greyed under a held button never gets its release.
      case QEvent::Hide:
        EndHeld();
        return false;
      case QEvent::EnabledChange:
        if (!slider_->isEnabled()) EndHeld();
        return false;
      default:
        return false;
    }
  }

  void timerEvent(QTimerEvent* e) override {
    if (e->timerId() != repeat_.timerId()) return QObject::timerEvent(e);
    if (PageTowardsPointer()) repeat_.start(kRepeatMs, this);
    else repeat_.stop();
  }

 private:
  enum class Held { kNone, kChannel, kThumb };
  struct KeyAction {
    QAbstractSlider::SliderAction action;
    int code;  // -1: not a key of the slider
  };

  static KeyAction ActionOfKey(int key) {
    switch (key) {
      case Qt::Key_Left:
      case Qt::Key_Up: return {QAbstractSlider::SliderSingleStepSub, TB_LINEUP};
      case Qt::Key_Right:
      case Qt::Key_Down: return {QAbstractSlider::SliderSingleStepAdd, TB_LINEDOWN};
      case Qt::Key_PageUp: return {QAbstractSlider::SliderPageStepSub, TB_PAGEUP};
      case Qt::Key_PageDown: return {QAbstractSlider::SliderPageStepAdd, TB_PAGEDOWN};
      case Qt::Key_Home: return {QAbstractSlider::SliderToMinimum, TB_TOP};
      case Qt::Key_End: return {QAbstractSlider::SliderToMaximum, TB_BOTTOM};
      default: return {QAbstractSlider::SliderNoAction, -1};
    }
  }

  void FollowRange() { slider_->setPageStep(std::max(1, (slider_->maximum() - slider_->minimum()) / 5)); }

  bool Horizontal() const { return slider_->orientation() == Qt::Horizontal; }
  int Along(QPoint p) const { return Horizontal() ? p.x() : p.y(); }
  QRect StyleRect(QStyle::SubControl part) const {
    const QStyleOptionSlider opt = SliderStyleOption(slider_);
    return slider_->style()->subControlRect(QStyle::CC_Slider, &opt, part, slider_);
  }
  QRect Thumb() const { return thumb_ ? thumb_() : StyleRect(QStyle::SC_SliderHandle); }

  // The action and its notification, after the slider took the new position.
  void Step(QAbstractSlider::SliderAction action, int code) {
    slider_->triggerAction(action);
    notify_(code);
  }

  // -1 when the pointer lies before the thumb on the slider's axis, 1 after it, 0 on it.
  int Towards(QPoint pointer) const {
    const QRect thumb = Thumb();
    const int at = Along(pointer);
    if (at < Along(thumb.topLeft())) return -1;
    if (at > Along(thumb.bottomRight())) return 1;
    return 0;
  }

  // One page the way the press paged first, while the pointer still lies that way.
  bool PageTowardsPointer() {
    if (direction_ == 0 || Towards(pointer_) != direction_) return false;
    // The axis runs from the maximum where the style draws the slider upside down.
    const bool up = (direction_ < 0) != SliderStyleOption(slider_).upsideDown;
    if (up) Step(QAbstractSlider::SliderPageStepSub, TB_PAGEUP);
    else Step(QAbstractSlider::SliderPageStepAdd, TB_PAGEDOWN);
    return true;
  }

  void OnPress(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    EndHeld();  // a release that went elsewhere
    if (slider_->focusPolicy() & Qt::ClickFocus) slider_->setFocus(Qt::MouseFocusReason);
    pointer_ = e->position().toPoint();
    direction_ = Towards(pointer_);
    if (direction_ == 0) {
      held_ = Held::kThumb;
      grip_ = Along(pointer_ - StyleRect(QStyle::SC_SliderHandle).topLeft());
      slider_->setSliderDown(true);
      return;
    }
    held_ = Held::kChannel;
    PageTowardsPointer();
    repeat_.start(kFirstRepeatMs, this);
  }

  void OnMove(QPoint pointer) {
    pointer_ = pointer;
    if (held_ != Held::kThumb) return;
    // The thumb keeps the place the press took it by, as the style lays the groove out.
    const QStyleOptionSlider opt = SliderStyleOption(slider_);
    const QRect groove = slider_->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, slider_);
    const QRect handle = slider_->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, slider_);
    const int length = Horizontal() ? handle.width() : handle.height();
    const int first = Along(groove.topLeft());
    const int last = Along(groove.bottomRight()) - length + 1;
    const int value = QStyle::sliderValueFromPosition(slider_->minimum(), slider_->maximum(),
                                                      Along(pointer) - grip_ - first, last - first, opt.upsideDown);
    const int before = slider_->sliderPosition();
    slider_->setSliderPosition(value);
    if (slider_->sliderPosition() != before) notify_(TB_THUMBTRACK);
  }

  // The held button's action ends: a drag where the thumb stopped, then the end.
  void EndHeld() {
    const Held held = held_;
    held_ = Held::kNone;
    repeat_.stop();
    if (held == Held::kNone) return;
    if (held == Held::kThumb) {
      slider_->setSliderDown(false);
      notify_(TB_THUMBPOSITION);
    }
    notify_(TB_ENDTRACK);
  }

  bool OnKeyPress(QKeyEvent* e) {
    const KeyAction key = ActionOfKey(e->key());
    if (key.code < 0) return false;
    Step(key.action, key.code);
    e->accept();
    return true;
  }

  void OnWheel(QWheelEvent* e) {
    e->accept();
    const QPoint delta = e->angleDelta();
    wheelRest_ += delta.y() != 0 ? delta.y() : delta.x();
    const int notches = wheelRest_ / kNotch;
    wheelRest_ -= notches * kNotch;
    if (notches == 0) return;
    slider_->setValue(slider_->value() - notches * QApplication::wheelScrollLines() * slider_->singleStep());
    notify_(notches > 0 ? TB_LINEUP : TB_LINEDOWN);
    notify_(TB_ENDTRACK);
  }

  QSlider* slider_;
  std::function<void(int)> notify_;
  std::function<QRect()> thumb_;
  Held held_ = Held::kNone;
  QPoint pointer_;
  int direction_ = 0;  // of the held press on the channel: -1 before the thumb, 1 after it
  int grip_ = 0;       // where on the thumb the drag holds it
  QBasicTimer repeat_;
  int wheelRest_ = 0;  // the part of a notch not yet stepped
};

}  // namespace

void MakeTrackbar(QSlider* slider, std::function<void(int code)> notify, std::function<QRect()> thumb) {
  if (slider && notify) new TrackbarInput(slider, std::move(notify), std::move(thumb));
}
