#include "harness/SliderInput.h"

#include <QSlider>
#include <QStyle>

#include "controls/SliderStyle.h"
#include "harness/UiHarness.h"

namespace harness {

namespace {

QRect Part(QSlider* s, QStyle::SubControl part) {
  const QStyleOptionSlider opt = SliderStyleOption(s);
  return s->style()->subControlRect(QStyle::CC_Slider, &opt, part, s);
}

}  // namespace

QRect SliderThumb(QSlider* slider) { return Part(slider, QStyle::SC_SliderHandle); }

QPoint SliderThumbAt(QSlider* slider, int value) {
  const QRect groove = Part(slider, QStyle::SC_SliderGroove);
  const QRect thumb = SliderThumb(slider);
  const int span = groove.width() - thumb.width();
  const int x = QStyle::sliderPositionFromValue(slider->minimum(), slider->maximum(), value, span,
                                                SliderStyleOption(slider).upsideDown);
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
