#include "shell/AboutDlg.h"

#include <QLabel>
#include <QPushButton>

#include "plat/controlid.h"
#include "shell/UiService.h"

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  plat::Named(this, kTemplateId);
  setWindowTitle(QStringLiteral("Tarnwick"));
  setFixedSize(235, 83);
  auto* icon = new QLabel(this);
  plat::Named(icon, IDC_ICON);
  icon->setGeometry(16, 16, 32, 32);
  if (parent) icon->setPixmap(parent->windowIcon().pixmap(32, 32));
  auto* version = new QLabel(QStringLiteral("Tarnwick,1.0"), this);
  plat::Named(version, IDC_VERSION);
  version->setGeometry(64, 16, 120, 16);
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  plat::Named(ok, IDOK_BUTTON);
  ok->setGeometry(176, 46, 50, 24);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

int CAboutDlg::DoModal() { return exec() == QDialog::Accepted ? IDOK : IDCANCEL; }
