// The scroll notifications of a slider as its window gets them: a step for each key (also at
// the slider's end) and, at the key's release, the end of the action; a page step for a click
// on the groove and the end at the button's release; a track for each move of a drag, then
// the thumb's position and the end; a line step and the end for a wheel notch. The same
// trackbar on a plain slider: the page a fifth of the range, other buttons doing nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWheelEvent>
#include <vector>

#include "controls/SliderControlEx.h"
#include "harness/SliderInput.h"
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

void Wheel(QWidget* w, int delta) {
  const QPointF inside(w->width() / 2.0, w->height() / 2.0);
  QWheelEvent e(inside, w->mapToGlobal(inside), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                Qt::NoScrollPhase, false);
  QApplication::sendEvent(w, &e);
}

QPoint HandleCentre(QSlider& s) { return harness::SliderThumb(&s).center(); }

TEST(SliderNotifications, KeysClicksDragsAndTheWheelAsTheTrackbarGivesThem) {
  QWidget window;
  window.resize(300, 60);
  CSliderControlEx slider(&window);
  slider.setGeometry(10, 10, 220, 24);
  slider.setRange(0, 10);
  slider.setValue(9);
  EXPECT_EQ(slider.singleStep(), 1);
  EXPECT_EQ(slider.pageStep(), 2) << "a fifth of the range";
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
  EXPECT_EQ(got.positions, (std::vector<int>{10, 10, 10, 10, 10, 0, 0, 2, 2, 1, 1, 10, 10}));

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
  while (slider.sliderPosition() > 0 && at.x() > 0) {
    at.rx() -= 4;
    harness::MouseMove(&slider, at, true);
  }
  harness::MouseRelease(&slider, at);
  ASSERT_GE(got.codes.size(), 4u);
  for (size_t i = 0; i + 2 < got.codes.size(); ++i) EXPECT_EQ(got.codes[i], TB_THUMBTRACK) << i;
  EXPECT_EQ(got.codes[got.codes.size() - 2], TB_THUMBPOSITION);
  EXPECT_EQ(got.codes.back(), TB_ENDTRACK);
  EXPECT_EQ(got.positions.back(), 0);
  EXPECT_EQ(slider.value(), 0);
  // Each track came with the position the thumb had moved to.
  for (size_t i = 1; i + 2 < got.positions.size(); ++i) EXPECT_LT(got.positions[i], got.positions[i - 1]) << i;

  // A notch of the wheel away from the user steps lines towards the minimum, as Up does; one
  // towards the user the other way; each ends at once.
  got = {};
  slider.setRange(0, 100);
  slider.setValue(50);
  const int lines = QApplication::wheelScrollLines();
  Wheel(&slider, 120);
  EXPECT_EQ(got.codes, (std::vector<int>{TB_LINEUP, TB_ENDTRACK}));
  EXPECT_EQ(got.positions, (std::vector<int>{50 - lines, 50 - lines}));
  got = {};
  Wheel(&slider, -240);
  EXPECT_EQ(got.codes, (std::vector<int>{TB_LINEDOWN, TB_ENDTRACK}));
  EXPECT_EQ(slider.value(), 50 + lines);

  // A value the program sets is no notification.
  got = {};
  slider.setValue(5);
  EXPECT_TRUE(got.codes.empty());
}

TEST(SliderNotifications, APlainSliderIsTheSameTrackbar) {
  QWidget window;
  window.resize(300, 60);
  QSlider slider(Qt::Horizontal, &window);
  slider.setGeometry(10, 10, 220, 24);
  slider.setRange(1, 255);
  slider.setValue(125);
  std::vector<int> codes;
  MakeTrackbar(&slider, [&](int code) { codes.push_back(code); });
  window.show();
  EXPECT_EQ(slider.pageStep(), 50);
  slider.setRange(0, 9);
  EXPECT_EQ(slider.pageStep(), 1) << "never less than one";
  slider.setRange(0, 100);
  slider.setValue(50);

  // The right and middle buttons neither move the thumb nor notify, on the groove or the thumb.
  for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton})
    for (QPoint at : {QPoint(4, slider.height() / 2), HandleCentre(slider)}) {
      QTest::mouseClick(&slider, button, {}, at);
      EXPECT_EQ(slider.value(), 50);
    }
  EXPECT_TRUE(codes.empty());

  // The style's thumb takes the drag, whatever the page step: pressed and let go, it stays.
  QTest::mouseClick(&slider, Qt::LeftButton, {}, HandleCentre(slider));
  EXPECT_EQ(codes, (std::vector<int>{TB_THUMBPOSITION, TB_ENDTRACK}));
  EXPECT_EQ(slider.value(), 50);
  EXPECT_EQ(window.focusWidget(), &slider) << "a press gives the slider the keys";
  codes.clear();
  QTest::mouseClick(&slider, Qt::LeftButton, {}, QPoint(slider.width() - 4, slider.height() / 2));
  EXPECT_EQ(codes, (std::vector<int>{TB_PAGEDOWN, TB_ENDTRACK}));
  EXPECT_EQ(slider.value(), 70);

  // A slider greyed under a held thumb ends the drag; greyed, it takes nothing.
  codes.clear();
  QTest::mousePress(&slider, Qt::LeftButton, {}, HandleCentre(slider));
  ASSERT_TRUE(slider.isSliderDown());
  slider.setEnabled(false);
  EXPECT_FALSE(slider.isSliderDown());
  EXPECT_EQ(codes, (std::vector<int>{TB_THUMBPOSITION, TB_ENDTRACK}));
  QTest::mouseRelease(&slider, Qt::LeftButton, {}, HandleCentre(slider));
  codes.clear();
  Wheel(&slider, 120);
  EXPECT_EQ(slider.value(), 70);
  EXPECT_TRUE(codes.empty());
}

}  // namespace
