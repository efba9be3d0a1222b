#include "view/PlaybackTrackbar.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSlider>
#include <QTimerEvent>
#include <QWheelEvent>
#include <algorithm>

#include "controls/SliderControlEx.h"

namespace {

// A held press pages again after the first wait, then at the shorter one.
constexpr int kFirstRepeatMs = 500;
constexpr int kRepeatMs = 100;
constexpr int kNotch = 120;  // wheel delta of one notch

}  // namespace

CTrackbarSteps::CTrackbarSteps(CSliderControlEx* slider) : QObject(slider), slider_(slider) {}

void CTrackbarSteps::Attach(CSliderControlEx* slider) { slider->installEventFilter(new CTrackbarSteps(slider)); }

void CTrackbarSteps::SetRange(QSlider* slider, int minimum, int maximum) {
  slider->setRange(minimum, maximum);
  slider->setSingleStep(1);
  slider->setPageStep(std::max(1, (maximum - minimum) / 5));
}

int CTrackbarSteps::Towards(QPoint pointer) const {
  const QRect thumb = slider_->ThumbRect();
  const bool horizontal = slider_->orientation() == Qt::Horizontal;
  const int at = horizontal ? pointer.x() : pointer.y();
  const int from = horizontal ? thumb.left() : thumb.top();
  const int to = horizontal ? thumb.right() : thumb.bottom();
  if (at < from) return -1;
  if (at > to) return 1;
  return 0;
}

bool CTrackbarSteps::PageTowardsPointer() {
  if (direction_ == 0 || Towards(pointer_) != direction_) return false;
  const int before = slider_->sliderPosition();
  slider_->triggerAction(direction_ < 0 ? QAbstractSlider::SliderPageStepSub : QAbstractSlider::SliderPageStepAdd);
  return slider_->sliderPosition() != before;
}

bool CTrackbarSteps::OnKey(int key) {
  QAbstractSlider::SliderAction action;
  switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Up: action = QAbstractSlider::SliderSingleStepSub; break;
    case Qt::Key_Right:
    case Qt::Key_Down: action = QAbstractSlider::SliderSingleStepAdd; break;
    case Qt::Key_PageUp: action = QAbstractSlider::SliderPageStepSub; break;
    case Qt::Key_PageDown: action = QAbstractSlider::SliderPageStepAdd; break;
    case Qt::Key_Home: action = QAbstractSlider::SliderToMinimum; break;
    case Qt::Key_End: action = QAbstractSlider::SliderToMaximum; break;
    default: return false;
  }
  slider_->triggerAction(action);
  return true;
}

bool CTrackbarSteps::eventFilter(QObject* watched, QEvent* event) {
  if (watched != slider_ || !slider_->isEnabled()) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      auto* e = static_cast<QMouseEvent*>(event);
      if (e->button() != Qt::LeftButton) return true;  // other buttons do nothing
      pointer_ = e->position().toPoint();
      direction_ = Towards(pointer_);
      if (direction_ == 0) return false;  // on the thumb: the slider drags it
      slider_->setFocus(Qt::MouseFocusReason);
      if (PageTowardsPointer()) repeat_.start(kFirstRepeatMs, this);
      return true;
    }
    case QEvent::MouseMove:
      if (!repeat_.isActive()) return false;
      pointer_ = static_cast<QMouseEvent*>(event)->position().toPoint();
      return true;
    case QEvent::MouseButtonRelease:
      if (!repeat_.isActive()) return false;
      repeat_.stop();
      return true;
    case QEvent::FocusOut:
    case QEvent::Hide:
      repeat_.stop();
      return false;
    case QEvent::KeyPress:
      return OnKey(static_cast<QKeyEvent*>(event)->key());
    case QEvent::Wheel: {
      auto* e = static_cast<QWheelEvent*>(event);
      const QPoint delta = e->angleDelta();
      wheelRest_ += delta.y() != 0 ? delta.y() : delta.x();
      const int notches = wheelRest_ / kNotch;
      wheelRest_ -= notches * kNotch;
      if (notches != 0) {
        const int lines = notches * QApplication::wheelScrollLines() * slider_->singleStep();
        slider_->setSliderPosition(slider_->sliderPosition() - lines);
        slider_->triggerAction(QAbstractSlider::SliderMove);
      }
      e->accept();
      return true;
    }
    default:
      return false;
  }
}

void CTrackbarSteps::timerEvent(QTimerEvent* event) {
  if (event->timerId() != repeat_.timerId()) return QObject::timerEvent(event);
  if (!PageTowardsPointer()) {
    repeat_.stop();
    return;
  }
  repeat_.start(kRepeatMs, this);
}
