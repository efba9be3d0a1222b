#pragma once
// The playback pages' sliders move as trackbars do. A line is 1 and a page a fifth of the
// range (worked out again whenever the range is set here). A left press on the channel beside
// the thumb pages towards the pointer, and pages on that way while the button is held until
// the thumb reaches or passes the pointer; a press on the thumb drags it. Left and Up step a
// line down, Right and Down a line up, PgUp and PgDn a page, Home and End go to the ends. A
// wheel notch steps as many lines as the wheel scrolls, a notch away from the user towards the
// start. Each of these is one action of the slider (what the page acts on), as each move of a
// drag is.
#include <QBasicTimer>
#include <QObject>
#include <QPoint>

class CSliderControlEx;
class QSlider;

class CTrackbarSteps : public QObject {
 public:
  // Gives `slider` (once) the trackbar's moves; the object lives as the slider's child.
  static void Attach(CSliderControlEx* slider);
  // The range, with the page a fifth of it (at least 1) and the line 1.
  static void SetRange(QSlider* slider, int minimum, int maximum);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

 private:
  explicit CTrackbarSteps(CSliderControlEx* slider);
  // -1 when the pointer lies before the thumb, 1 after it, 0 on it.
  int Towards(QPoint pointer) const;
  // One page the way the press paged first, while the pointer lies that way; false when the
  // thumb has reached the pointer or the end.
  bool PageTowardsPointer();
  bool OnKey(int key);

  CSliderControlEx* slider_;
  QPoint pointer_;
  int direction_ = 0;  // of the held press: -1 towards the start, 1 towards the end
  QBasicTimer repeat_;
  int wheelRest_ = 0;  // the part of a notch not yet stepped
};
