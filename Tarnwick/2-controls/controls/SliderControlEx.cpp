#include "controls/SliderControlEx.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionSlider>
#include <algorithm>

#include "controls/PngResource.h"
#include "controls/WindowMessages.h"

namespace {

// Follows one slider: its actions, the release of the keys and the mouse button that made
// them, and the end of a drag.
class ScrollNotifier : public QObject {
 public:
  ScrollNotifier(QSlider* slider, std::function<void(int)> notify)
      : QObject(slider), slider_(slider), notify_(std::move(notify)) {
    slider->installEventFilter(this);
    connect(slider, &QAbstractSlider::actionTriggered, this, [this](int action) { OnAction(action); });
    // A drag ends where the thumb stopped, then the action ends.
    connect(slider, &QAbstractSlider::sliderReleased, this, [this] {
      pressed_ = false;
      notify_(TB_THUMBPOSITION);
      notify_(TB_ENDTRACK);
    });
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched != slider_) return false;
    switch (e->type()) {
      case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(e);
        if (!key->isAutoRepeat() && IsScrollKey(key->key())) notify_(TB_ENDTRACK);
        break;
      }
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) pressed_ = true;
        break;
      case QEvent::MouseButtonRelease:
        // A click on the groove ends with the button; a drag ends when the slider lets go of
        // its thumb (sliderReleased), with the thumb where it stopped.
        if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton && pressed_ && !slider_->isSliderDown()) {
          pressed_ = false;
          notify_(TB_ENDTRACK);
        }
        break;
      default:
        break;
    }
    return false;
  }

 private:
  static bool IsScrollKey(int key) {
    switch (key) {
      case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Up: case Qt::Key_Down:
      case Qt::Key_PageUp: case Qt::Key_PageDown: case Qt::Key_Home: case Qt::Key_End:
        return true;
      default:
        return false;
    }
  }

  void OnAction(int action) {
    switch (action) {
      case QAbstractSlider::SliderSingleStepAdd: notify_(TB_LINEDOWN); break;
      case QAbstractSlider::SliderSingleStepSub: notify_(TB_LINEUP); break;
      case QAbstractSlider::SliderPageStepAdd: notify_(TB_PAGEDOWN); break;
      case QAbstractSlider::SliderPageStepSub: notify_(TB_PAGEUP); break;
      case QAbstractSlider::SliderToMinimum: notify_(TB_TOP); break;
      case QAbstractSlider::SliderToMaximum: notify_(TB_BOTTOM); break;
      case QAbstractSlider::SliderMove:
        // A move without the thumb held is a turn of the wheel: a line step.
        if (slider_->isSliderDown()) notify_(TB_THUMBTRACK);
        else notify_(slider_->sliderPosition() < slider_->value() ? TB_LINEUP : TB_LINEDOWN);
        break;
      default:
        break;
    }
  }

  QSlider* slider_;
  std::function<void(int)> notify_;
  bool pressed_ = false;  // the left button went down on the slider
};

// Turns the vertical keys of a horizontal slider the trackbar's way.
class TrackbarKeys : public QObject {
 public:
  explicit TrackbarKeys(QSlider* slider) : QObject(slider), slider_(slider) { slider->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched != slider_ || e->type() != QEvent::KeyPress) return false;
    QAbstractSlider::SliderAction action = QAbstractSlider::SliderNoAction;
    switch (static_cast<QKeyEvent*>(e)->key()) {
      case Qt::Key_Up: action = QAbstractSlider::SliderSingleStepSub; break;
      case Qt::Key_Down: action = QAbstractSlider::SliderSingleStepAdd; break;
      case Qt::Key_PageUp: action = QAbstractSlider::SliderPageStepSub; break;
      case Qt::Key_PageDown: action = QAbstractSlider::SliderPageStepAdd; break;
      default: return false;
    }
    slider_->triggerAction(action);
    e->accept();
    return true;
  }

 private:
  QSlider* slider_;
};

}  // namespace

void StepKeysAsTrackbar(QSlider* slider) {
  if (slider) new TrackbarKeys(slider);
}

void NotifyScrolls(QSlider* slider, std::function<void(int code)> notify) {
  if (slider && notify) new ScrollNotifier(slider, std::move(notify));
}

CSliderControlEx::CSliderControlEx(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
  setRange(0, 100);
  NotifyScrolls(this, [this](int code) { emit scrolled(code); });
}

bool CSliderControlEx::LoadBackgroundImageFile(const QString& path) {
  return !path.isNull() && LoadImageFile(background_, path);
}

bool CSliderControlEx::LoadBackgroundImageResource(int id, const char* type) {
  return LoadImageFromResource(background_, id, type);
}

bool CSliderControlEx::LoadBackgroundImage(const QString& name, const char* type) {
  return LoadImageFromResource(background_, name, type);
}

void CSliderControlEx::SizeToBackground() {
  if (!background_.isNull()) resize(background_.size());
}

bool CSliderControlEx::LoadThumbImageResource(int id, const char* type) {
  bool ok = LoadImageFromResource(thumb_, id, type);
  update();
  return ok;
}

QRect CSliderControlEx::ThumbRect() const {
  QStyleOptionSlider opt;
  initStyleOption(&opt);
  QRect r = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this);
  if (!thumb_.isNull()) r = QRect(QPoint(r.center().x() - thumb_.width() / 2, r.center().y() - thumb_.height() / 2), thumb_.size());
  return r;
}

void CSliderControlEx::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (!background_.isNull()) p.drawImage(rect(), background_);
  // The channel: a thin sunken groove across the middle.
  QStyleOptionSlider opt;
  initStyleOption(&opt);
  QRect groove = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, this);
  QRect channel(groove.left(), groove.center().y() - 2, groove.width(), 4);
  p.fillRect(channel, QColor(62, 68, 79));
  p.setPen(QColor(200, 205, 215));
  p.drawLine(channel.bottomLeft(), channel.bottomRight());

  QRect t = ThumbRect();
  if (!thumb_.isNull()) {
    p.drawImage(t.topLeft(), thumb_);
    return;
  }
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setBrush(Qt::white);
  p.setPen(QPen(kThumbOutline, 1));
  const int l = t.left(), tp = t.top(), r = t.right() + 1, b = t.bottom() + 1;
  p.drawEllipse(t);
  const QPoint octagon[] = {{l + 2, tp}, {l, tp + 2}, {l, b - 3}, {l + 2, b - 1},
                            {r - 3, b - 1}, {r - 1, b - 3}, {r - 1, tp + 2}, {r - 3, tp}};
  p.drawPolygon(octagon, 8);
}

void CSliderControlEx::mousePressEvent(QMouseEvent* e) {
  if (jumpToClick_ && e->button() == Qt::LeftButton && !ThumbRect().contains(e->position().toPoint())) {
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, this);
    const int half = ThumbRect().width() / 2;
    const int span = std::max(1, groove.width() - 2 * half);
    const int x = static_cast<int>(e->position().x()) - groove.left() - half;
    // Moving the thumb is the slider's move action, as during a drag; the press then takes
    // the thumb now under the pointer.
    setSliderPosition(QStyle::sliderValueFromPosition(minimum(), maximum(), x, span, opt.upsideDown));
  }
  QSlider::mousePressEvent(e);
}

void CSliderControlEx::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      e->accept();
      return;
    case Qt::Key_Escape:
      PostEscapeTo(parentWidget());
      e->accept();
      return;
    default:
      QSlider::keyPressEvent(e);
  }
}
