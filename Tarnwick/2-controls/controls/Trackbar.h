#pragma once
// Sliders step and tell their window as the system's trackbar does, whichever page holds them.
//
// Steps: a line is 1 and a page a fifth of the range (at least 1, worked out again whenever
// the range changes). Left and Up step a line towards the minimum, Right and Down towards the
// maximum, Page Up and Page Down a page, Home and End go to the ends. A left press on the
// channel beside the thumb pages once towards the pointer and, while the button is held, pages
// on that way until the thumb reaches or passes the pointer; a left press on the thumb drags
// it. A wheel notch steps as many lines as the system scrolls per notch, a notch away from the
// user towards the minimum (as Up). Other buttons do nothing.
//
// Notifications, with the codes the trackbar sends its window (WM_HSCROLL): one for each step
// (a line, a page, top or bottom), also when the position did not change (a key at the
// slider's end); a track for each move of a drag that moves the thumb and, where the drag
// ends, the thumb's position; and the end of each action once the key or the button that made
// it is released (a wheel notch, which nothing holds, ends at once). A value the program sets
// is no notification.
#include <QRect>
#include <functional>

class QSlider;

enum TrackbarNotification {
  TB_LINEUP = 0, TB_LINEDOWN = 1, TB_PAGEUP = 2, TB_PAGEDOWN = 3, TB_THUMBPOSITION = 4, TB_THUMBTRACK = 5,
  TB_TOP = 6, TB_BOTTOM = 7, TB_ENDTRACK = 8
};

// Gives `slider` the trackbar's steps; `notify` gets each notification once the slider holds
// its new position. `thumb` is where a slider that draws its own thumb shows it (what a press
// lands on); by default the thumb is where the style puts it.
void MakeTrackbar(QSlider* slider, std::function<void(int code)> notify, std::function<QRect()> thumb = {});
