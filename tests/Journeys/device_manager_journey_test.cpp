// The device manager while the live page works in the background: the armed recorder raises
// an alarm every second; the administrator adds a region through the device tree's menu
// (opened by a right click, taken on the button's release) and its name dialog (Enter for
// OK). The live page, hidden behind the settings, has the new region in its tree at once and
// goes on listing the recorder's alarms. Then the camera stops answering (SIGSTOP): its
// channel editor, a modify and its deletion all return at once, the UI thread never standing
// still, and once the camera runs again no device work is left.
#include <QLineEdit>

#include "DeviceSteps.h"
#include "devices/DlgAddGrp.h"
#include "devices/DlgModifyChn.h"
#include "harness/DeviceWorkWait.h"
#include "shell/DbHelpers.h"
#include "support/UiTicker.h"
#include "view/DlgPreview.h"

namespace {

constexpr unsigned kArm = 8262, kAddRegion = 8109, kProperties = 8722, kDeleteDevice = 8113;

class DeviceManagerJourney : public DevicesJourney {
 protected:
  static int Rows(QTreeWidget* list) { return list ? list->topLevelItemCount() : -1; }
  static std::vector<std::u16string> StoredDevices() {
    std::vector<std::u16string> names;
    CppSQLite3DB db;
    if (!OpenDatabaseInProgramDir(db, u"Tarnwick.db")) return names;
    for (auto q = db.Query(u"select Name from Tb_Device;"); !q.Eof(); q.NextRow()) names.push_back(q.FieldText(0));
    CloseDatabase(db);
    return names;
  }
};

TEST_F(DeviceManagerJourney, TheLivePageKeepsItsTreeAndAlarmsAndNoHungCameraHoldsUpACommand) {
  ASSERT_TRUE(StartEmulators(true, true, {"--alarm-every", "1"}));
  SeedDevices();
  const QString cameraName = QString::fromStdU16String(JourneyTest::kCameraName);
  const QString recorder = QString::fromStdU16String(JourneyTest::kRecorderName);
  const QString region = QString::fromStdU16String(JourneyTest::kRegion);
  RunProgram([&] {
    // The recorder armed on the live page: its alarms are listed.
    CDlgPreview* live = LivePage();
    QTreeWidget* liveTree = live->GetDeviceTree();
    ContextMenu(liveTree, FindItem(liveTree, recorder), Text(kArm));
    auto* alarms = Find<QTreeWidget>(live, CDlgPreview::kAlarmListId);
    ASSERT_TRUE(WaitUntil([&] { return Rows(alarms) >= 1; })) << "no alarm listed: " << Said();

    // A region added under the root, its name confirmed with Enter.
    CDlgDevMgr* page = OpenDeviceManager();
    ASSERT_FALSE(live->isVisible());
    QTreeWidget* tree = DeviceTree(page);
    OnModal<CDlgAddRegion>([&](CDlgAddRegion* dlg) {
      Type(Find<QLineEdit>(dlg, CDlgAddRegion::IDC_NAME), QStringLiteral("分部"));
      Key(Qt::Key_Return);
      EXPECT_FALSE(dlg->isVisible()) << "Enter did not take the name";
    });
    ContextMenu(tree, FindItem(tree, region), Text(kAddRegion));
    ASSERT_NE(FindItem(tree, QStringLiteral("分部")), nullptr) << ItemTexts(tree).join(", ").toStdString();

    // The hidden live page has it at once, with the devices it had; the recorder's alarms are
    // still listed there while the settings are on show.
    EXPECT_NE(FindItem(liveTree, QStringLiteral("分部")), nullptr) << ItemTexts(liveTree).join(", ").toStdString();
    EXPECT_NE(FindItem(liveTree, recorder), nullptr);
    const int listed = Rows(alarms);
    EXPECT_TRUE(WaitUntil([&] { return Rows(alarms) > listed; })) << "the recorder's alarms were dropped";
    EXPECT_FALSE(live->isVisible());

    // The camera stops answering. Its channel editor, a modify and its deletion return at once.
    settleAfterInput_ = false;
    ASSERT_TRUE(camera().Freeze());
    testsupport::UiTicker ticker;
    SelectItem(tree, ChannelItem(tree, JourneyTest::kCameraName, 1));
    OnModal<CDlgModifyChn>([&](CDlgModifyChn* dlg) {
      Choose(Find<QComboBox>(dlg, CDlgModifyChn::IDC_STREAM), Text(8065));
      ClickId(dlg, CDlgModifyChn::IDC_OK);
    });
    page->OnCommand(CDevMgrController::ID_MODIFY_CHANNEL);
    OnModal<CDlgAddDev>([&](CDlgAddDev* dlg) {
      Type(Find<QLineEdit>(dlg, CDlgAddDev::IDC_NAME), QStringLiteral("后门"));
      Type(Find<QLineEdit>(dlg, CDlgAddDev::IDC_PORT), QString::number(camera().Port() + 1));
      ClickId(dlg, CDlgAddDev::IDC_OK);
    });
    ContextMenu(tree, FindItem(tree, cameraName), Text(kProperties));
    ASSERT_NE(FindItem(tree, QStringLiteral("后门")), nullptr) << ItemTexts(tree).join(", ").toStdString();
    EXPECT_NE(FindItem(liveTree, QStringLiteral("后门")), nullptr);
    Ui().boxAnswers.push_back(IDOK);
    ContextMenu(tree, FindItem(tree, QStringLiteral("后门")), Text(kDeleteDevice));
    EXPECT_EQ(FindItem(tree, QStringLiteral("后门")), nullptr);
    EXPECT_EQ(FindItem(liveTree, QStringLiteral("后门")), nullptr);
    EXPECT_LT(ticker.LongestMs(), 1000) << "the UI thread stood still";

    // Running again, the camera lets its queue end; nothing is left.
    camera().Resume();
    EXPECT_TRUE(harness::SettleDeviceWork(kPatienceMs));
  });
  EXPECT_EQ(StoredDevices(), std::vector<std::u16string>{JourneyTest::kRecorderName});
  EXPECT_EQ(Ui().unscriptedBoxes, 0);
}

}  // namespace
