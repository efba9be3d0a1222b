// The scroll notifications of a slider as its window gets them: a step for each key (also at
// the slider's end) and, at the key's release, the end of the action; a page step for a click
// on the groove and the end at the button's release; a track for each move of a drag, then
// the thumb's position and the end; a line step for a wheel notch.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QStyleOptionSlider>
#include <QWheelEvent>
#include <vector>

#include "controls/SliderControlEx.h"
#include "harness/UiHarness.h"

namespace {

struct Notifications {
  std::vector<int> codes;
  std::vector<int> positions;  // the slider's position as each came
};

void Key(QWidget* w, int key, QEvent::Type type, bool autoRepeat = false) {
  QKeyEvent e(type, key, Qt::NoModifier, QString(), autoRepeat);
  QApplication::sendEvent(w, &e);
}

QPoint HandleCentre(QSlider& s) {
  QStyleOptionSlider opt;
  opt.initFrom(&s);
  opt.orientation = s.orientation();
  opt.minimum = s.minimum();
  opt.maximum = s.maximum();
  opt.sliderPosition = s.sliderPosition();
  opt.sliderValue = s.value();
  return s.style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, &s).center();
}

TEST(SliderNotifications, KeysClicksDragsAndTheWheelAsTheTrackbarGivesThem) {
  QWidget window;
  window.resize(300, 60);
  CSliderControlEx slider(&window);
  slider.setGeometry(10, 10, 220, 24);
  slider.setRange(1, 10);
  slider.setValue(9);
  slider.setPageStep(2);
  // The keys as the pages set them: Up and Page Up towards the minimum.
  StepKeysAsTrackbar(&slider);
  window.show();
  Notifications got;
  QObject::connect(&slider, &CSliderControlEx::scrolled, [&](int code) {
    got.codes.push_back(code);
    got.positions.push_back(slider.sliderPosition());
  });

  // Keys: the step when pressed, the end when released; a held key repeats its step and ends
  // once. At the end of the range a key still notifies, twice.
  Key(&slider, Qt::Key_Right, QEvent::KeyPress);
  Key(&slider, Qt::Key_Right, QEvent::KeyRelease);
  Key(&slider, Qt::Key_Right, QEvent::KeyPress);
  Key(&slider, Qt::Key_Right, QEvent::KeyRelease, true);
  Key(&slider, Qt::Key_Right, QEvent::KeyPress, true);
  Key(&slider, Qt::Key_Right, QEvent::KeyRelease);
  Key(&slider, Qt::Key_Home, QEvent::KeyPress);
  Key(&slider, Qt::Key_Home, QEvent::KeyRelease);
  Key(&slider, Qt::Key_PageDown, QEvent::KeyPress);
  Key(&slider, Qt::Key_PageDown, QEvent::KeyRelease);
  Key(&slider, Qt::Key_Up, QEvent::KeyPress);
  Key(&slider, Qt::Key_Up, QEvent::KeyRelease);
  Key(&slider, Qt::Key_End, QEvent::KeyPress);
  Key(&slider, Qt::Key_End, QEvent::KeyRelease);
  // A key the slider does not act on gives nothing.
  Key(&slider, Qt::Key_A, QEvent::KeyPress);
  Key(&slider, Qt::Key_A, QEvent::KeyRelease);
  EXPECT_EQ(got.codes, (std::vector<int>{TB_LINEDOWN, TB_ENDTRACK, TB_LINEDOWN, TB_LINEDOWN, TB_ENDTRACK, TB_TOP,
                                         TB_ENDTRACK, TB_PAGEDOWN, TB_ENDTRACK, TB_LINEUP, TB_ENDTRACK, TB_BOTTOM,
                                         TB_ENDTRACK}));
  EXPECT_EQ(got.positions, (std::vector<int>{10, 10, 10, 10, 10, 1, 1, 3, 3, 2, 2, 10, 10}));

  // A click on the groove left of the handle: a page step at the press, the end at the release.
  got = {};
  harness::Click(&slider, QPoint(4, slider.height() / 2));
  EXPECT_EQ(got.codes, (std::vector<int>{TB_PAGEUP, TB_ENDTRACK}));
  EXPECT_EQ(got.positions, (std::vector<int>{8, 8}));

  // A drag of the handle to the left end: a track for each position it passes, then where it
  // stopped and the end.
  got = {};
  QPoint at = HandleCentre(slider);
  harness::MousePress(&slider, at);
  while (slider.sliderPosition() > 1 && at.x() > 0) {
    at.rx() -= 4;
    harness::MouseMove(&slider, at, true);
  }
  harness::MouseRelease(&slider, at);
  ASSERT_GE(got.codes.size(), 4u);
  for (size_t i = 0; i + 2 < got.codes.size(); ++i) EXPECT_EQ(got.codes[i], TB_THUMBTRACK) << i;
  EXPECT_EQ(got.codes[got.codes.size() - 2], TB_THUMBPOSITION);
  EXPECT_EQ(got.codes.back(), TB_ENDTRACK);
  EXPECT_EQ(got.positions.back(), 1);
  EXPECT_EQ(slider.value(), 1);

  // A notch of the wheel away from the user: a line step up the range.
  got = {};
  slider.setValue(5);
  const QPointF inside(slider.width() / 2.0, slider.height() / 2.0);
  QWheelEvent wheel(inside, slider.mapToGlobal(inside), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(&slider, &wheel);
  ASSERT_FALSE(got.codes.empty());
  EXPECT_EQ(got.codes.front(), TB_LINEDOWN);
  EXPECT_GT(slider.value(), 5);

  // A value the program sets is no notification.
  got = {};
  slider.setValue(5);
  EXPECT_TRUE(got.codes.empty());
}

}  // namespace
