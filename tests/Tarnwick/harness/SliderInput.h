#pragma once
// A slider's thumb where the style lays it out, and the thumb dragged with the mouse as a
// user drags it (a horizontal slider).
#include <QPoint>
#include <QRect>
#include <cstddef>
#include <functional>
#include <vector>

class QSlider;

namespace harness {

// The thumb as the style places it for the slider's position now.
QRect SliderThumb(QSlider* slider);
// Where the pointer that holds the thumb by its middle is once the thumb shows `value`.
QPoint SliderThumbAt(QSlider* slider, int value);
// Pressed on the thumb's middle, moved to where each of `values` sits (`moved` after the
// move to values[i], with i), released where the last move ended.
void DragThumb(QSlider* slider, const std::vector<int>& values,
               const std::function<void(size_t)>& moved = {});

}  // namespace harness
