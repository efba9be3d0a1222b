#pragma once
// A horizontal slider with a drawn thumb (or a thumb image) over an optional background image,
// and the scroll notifications a slider gives the window it sits in.
#include <QImage>
#include <QSlider>
#include <functional>

// The scroll notifications of a slider, with the codes the system's trackbar sends its window
// (WM_HSCROLL): a line step for each arrow key or wheel notch, a page step for each Page key
// and each click on the groove (repeated while the button is held), top and bottom for Home
// and End, a track notification for each move of a drag and the thumb's position where the
// drag ends; and once the key or the mouse button of any of these is released, the end of the
// action. Each comes whether or not the position changed (a key at the slider's end too).
enum TrackbarNotification {
  TB_LINEUP = 0, TB_LINEDOWN = 1, TB_PAGEUP = 2, TB_PAGEDOWN = 3, TB_THUMBPOSITION = 4, TB_THUMBTRACK = 5,
  TB_TOP = 6, TB_BOTTOM = 7, TB_ENDTRACK = 8
};
// Calls `notify` with each scroll notification of `slider`, after the slider took its position.
void NotifyScrolls(QSlider* slider, std::function<void(int code)> notify);
// The keys of a horizontal slider as the trackbar takes them: Up and Page Up step towards the
// lowest value, Down and Page Down towards the highest (Left, Right, Home and End as they are).
void StepKeysAsTrackbar(QSlider* slider);

class CSliderControlEx : public QSlider {
  Q_OBJECT
 public:
  static inline const QColor kThumbOutline{213, 207, 110};

  explicit CSliderControlEx(QWidget* parent = nullptr);

  virtual bool LoadBackgroundImageFile(const QString& path);
  virtual bool LoadBackgroundImageResource(int id, const char* type = "PNG");
  virtual bool LoadBackgroundImage(const QString& name, const char* type = "PNG");
  virtual void SizeToBackground();
  // The thumb drawn from an image instead of the outline.
  bool LoadThumbImageResource(int id, const char* type = "PNG");
  // A left click on the track puts the thumb there (as a drag would), instead of paging
  // towards it; the press then drags on. Off by default.
  void SetJumpToClick(bool jump) { jumpToClick_ = jump; }

  const QImage& Background() const { return background_; }
  const QImage& ThumbImage() const { return thumb_; }
  QRect ThumbRect() const;

 signals:
  // Each scroll notification (TrackbarNotification), as the window of the slider gets it.
  void scrolled(int code);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  QImage background_;
  QImage thumb_;
  bool jumpToClick_ = false;
};
