#include "harness/SliderInput.h"

#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>

#include "harness/UiHarness.h"

namespace harness {

namespace {

QStyleOptionSlider Option(QSlider* s) {
  QStyleOptionSlider opt;
  opt.initFrom(s);
  opt.orientation = s->orientation();
  opt.minimum = s->minimum();
  opt.maximum = s->maximum();
  opt.sliderPosition = s->sliderPosition();
  opt.sliderValue = s->value();
  opt.singleStep = s->singleStep();
  opt.pageStep = s->pageStep();
  opt.tickPosition = s->tickPosition();
  opt.tickInterval = s->tickInterval();
  opt.upsideDown = s->invertedAppearance() != (s->orientation() == Qt::Horizontal &&
                                               s->layoutDirection() == Qt::RightToLeft);
  opt.direction = Qt::LeftToRight;
  if (s->orientation() == Qt::Horizontal) opt.state |= QStyle::State_Horizontal;
  return opt;
}

QRect Part(QSlider* s, QStyle::SubControl part) {
  const QStyleOptionSlider opt = Option(s);
  return s->style()->subControlRect(QStyle::CC_Slider, &opt, part, s);
}

}  // namespace

QRect SliderThumb(QSlider* slider) { return Part(slider, QStyle::SC_SliderHandle); }

QPoint SliderThumbAt(QSlider* slider, int value) {
  const QRect groove = Part(slider, QStyle::SC_SliderGroove);
  const QRect thumb = SliderThumb(slider);
  const int span = groove.width() - thumb.width();
  const int x = QStyle::sliderPositionFromValue(slider->minimum(), slider->maximum(), value, span,
                                                Option(slider).upsideDown);
  return {groove.x() + x + (thumb.center().x() - thumb.left()), thumb.center().y()};
}

void DragThumb(QSlider* slider, const std::vector<int>& values, const std::function<void(size_t)>& moved) {
  QPoint at = SliderThumb(slider).center();
  MousePress(slider, at);
  for (size_t i = 0; i < values.size(); ++i) {
    at = SliderThumbAt(slider, values[i]);
    MouseMove(slider, at, true);
    if (moved) moved(i);
  }
  MouseRelease(slider, at);
}

}  // namespace harness
