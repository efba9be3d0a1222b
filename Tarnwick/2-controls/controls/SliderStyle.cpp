#include "controls/SliderStyle.h"

#include <QSlider>
#include <QStyle>

QStyleOptionSlider SliderStyleOption(const QSlider* s) {
  QStyleOptionSlider opt;
  opt.initFrom(s);
  opt.subControls = QStyle::SC_None;
  opt.activeSubControls = QStyle::SC_None;
  opt.orientation = s->orientation();
  opt.minimum = s->minimum();
  opt.maximum = s->maximum();
  opt.tickPosition = s->tickPosition();
  opt.tickInterval = s->tickInterval();
  opt.upsideDown = s->orientation() == Qt::Horizontal
                       ? s->invertedAppearance() != (opt.direction == Qt::RightToLeft)
                       : !s->invertedAppearance();
  opt.direction = Qt::LeftToRight;
  opt.sliderPosition = s->sliderPosition();
  opt.sliderValue = s->value();
  opt.singleStep = s->singleStep();
  opt.pageStep = s->pageStep();
  if (s->orientation() == Qt::Horizontal) opt.state |= QStyle::State_Horizontal;
  return opt;
}
