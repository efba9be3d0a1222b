// The Tarnwick test program: one QApplication on the offscreen platform for every dialog and
// control test, with a CJK-capable font so Chinese texts render in screenshots.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QFontDatabase>

#include "controls/InteractiveUi.h"
#include "harness/Services.h"
#include "support/QtPoolEnd.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  InstallInteractiveUi();
  QFont font(QStringLiteral("WenQuanYi Micro Hei"));
  font.setPointSize(9);
  QApplication::setFont(font);
  harness::WatchServices();
  const int rc = RUN_ALL_TESTS();
  testsupport::EndQtPool();
  return rc;
}
