#pragma once
// What the style needs to place a slider's parts (groove, thumb), as the slider gives it when
// it paints: for code outside the slider, which cannot ask the slider itself.
#include <QStyleOptionSlider>

class QSlider;

QStyleOptionSlider SliderStyleOption(const QSlider* slider);
