// An NVR stops for a while (its emulator stopped) while four windows show its channels, which
// take every video connection it serves. Each window says its video is lost; once the NVR
// runs again, every window plays again by itself, none refused as full by its own
// connection from before the outage.
#include <filesystem>

#include "FaultSteps.h"
#include "view/PlayWnd.h"

namespace {

constexpr unsigned kRefused = 9306;
constexpr const char16_t* kNvrName = u"硬盘录像机";
constexpr int kNvrType = 4, kChannels = 4;

class NvrOutageJourney : public FaultJourney {
 protected:
  bool AllWindows(CPlayWnd::State state) {
    for (int i = 0; i < kChannels; ++i)
      if (LiveWindow(i)->GetState() != state) return false;
    return true;
  }
};

TEST_F(NvrOutageJourney, FourWindowsAtTheNvrsConnectionLimitPlayAgainAfterItStoppedAWhile) {
  ASSERT_TRUE(StartEmulators());
  SeedDevices();
  // A second camera emulator as an NVR of four channels, serving four video connections, on
  // an address of its own (the device list keeps one device per address).
  const std::string folder = Folder() + "/nvr";
  std::filesystem::create_directories(folder);
  testsupport::EmulatorProcess emulator(testsupport::EmulatorProcess::kCamera, folder,
                                        {"--nvr", "4", "--address", "127.0.0.2"});
  ASSERT_TRUE(emulator.Start());
  SeedDevice(kNvrName, u"127.0.0.2", emulator.Port(), kCameraUser, kCameraPassword, kChannels, kNvrType,
             u"J-127.0.0.2");
  const QString nvr = QString::fromStdU16String(kNvrName);
  RunProgram([&] {
    for (int i = 0; i < kChannels; ++i) OpenInWindow(nvr, i + 1, i);
    for (int i = 0; i < kChannels; ++i) ASSERT_TRUE(Plays(i)) << "window " << i << " before the outage";
    const size_t said = Ui().notices.size();

    // Stopped longer than the windows wait for pictures, and long enough for their attempts to
    // open the channels again to wait on it too.
    ASSERT_TRUE(emulator.Freeze());
    EXPECT_TRUE(WaitUntil([&] { return AllWindows(CPlayWnd::State::kLost); })) << "a window kept its last picture";
    PumpFor(4000);
    emulator.Resume();

    for (int i = 0; i < kChannels; ++i) EXPECT_TRUE(Plays(i)) << "window " << i << " did not come back";
    EXPECT_TRUE(WaitUntil([&] { return AllWindows(CPlayWnd::State::kLive); }));
    EXPECT_TRUE(NoticesAfter(said, kRefused).empty()) << Said();
  });
  EXPECT_EQ(Ui().unscriptedBoxes, 0);
}

}  // namespace
