#include "controls/EditEx.h"

#include <QKeyEvent>

CEditEx::CEditEx(QWidget* parent) : QLineEdit(parent) {}

long long CEditEx::LeadingNumber(const QString& text) {
  long long v = 0;
  for (QChar c : text) {
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) break;
    v = v * 10 + (c.unicode() - '0');
    if (v > INT_MAX) return static_cast<long long>(INT_MAX) + 1;  // past any maximum
  }
  return v;
}

// Whether the key makes a character, a control character among them: Backspace, Return, Esc,
// and a letter with Control (the paste, cut and undo keys). Delete makes none.
bool CEditEx::CarriesText(const QKeyEvent* e) {
  if (e->key() == Qt::Key_Delete) return false;
  if (!e->text().isEmpty()) return true;
  return (e->modifiers() & Qt::ControlModifier) && e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z;
}

void CEditEx::keyPressEvent(QKeyEvent* e) {
  const QString typed = e->text();
  if (number_ && !typed.isEmpty() && typed.at(0).isPrint() && !typed.at(0).isDigit() &&
      !(e->modifiers() & Qt::ControlModifier)) {
    e->accept();  // the number style takes digits only
    return;
  }
  QLineEdit::keyPressEvent(e);
  // After every key that makes a character, whatever it did to the text (a paste, a cut).
  if (number_ && CarriesText(e)) Clamp();
}

void CEditEx::Clamp() {
  const long long v = LeadingNumber(text());
  int bound;
  if (v > max_)
    bound = max_;
  else if (v < min_)
    bound = min_;
  else
    return;
  setText(QString::number(bound));
  selectAll();
}
