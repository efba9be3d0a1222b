#pragma once
// The program's About box: its icon, its name and version, and OK. Nothing else.
#include <QDialog>

class CAboutDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kTemplateId = 100;
  enum ControlId { IDC_ICON = 1001, IDC_VERSION = 1002, IDOK_BUTTON = 1 };

  explicit CAboutDlg(QWidget* parent = nullptr);
  // Runs it modally; IDOK when OK ends it.
  int DoModal();
};
