#pragma once
// A horizontal slider with a drawn thumb (or a thumb image) over an optional background image;
// it steps and notifies as a trackbar (controls/Trackbar.h).
#include <QImage>
#include <QSlider>

#include "controls/Trackbar.h"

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

  const QImage& Background() const { return background_; }
  const QImage& ThumbImage() const { return thumb_; }
  QRect ThumbRect() const;

 signals:
  // Each scroll notification (TrackbarNotification), as the window of the slider gets it.
  void scrolled(int code);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  QImage background_;
  QImage thumb_;
};
