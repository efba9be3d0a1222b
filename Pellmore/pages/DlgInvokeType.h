#pragma once
// "Linkage mode": what the device does when an alarm source fires. A tab control with the
// handling tab (CDlgAlarmInvoke: sound, e-mail, alarm outputs), the record tab
// (CDlgAlarmRecord: channels to record) and the PTZ tab (a preset, a cruise or a track per
// channel); which tabs show depends on the source. The dialog edits a copy and hands it back
// only on OK.
//
//   LinkageData d;   // counts, handling block and record flags of the channel's motion part
//   CDlgInvokeType dlg(this);
//   dlg.Setup(AlarmSourceKind::Motion, d, [&](const LinkageData& edited) { ...write back... });
//   dlg.exec();
#include <QDialog>
#include <array>
#include <cstdint>
#include <functional>

#include "DlgGuardTime.h"

class QCheckBox;
class QComboBox;
class QListWidget;
class QTabWidget;

namespace pellmore {

constexpr uint32_t kHandleAudio = 0x02, kHandleOutputs = 0x08, kHandleEmail = 0x10;
constexpr int kMaxLinkOutputs = 96, kMaxRecordChannels = 64, kMaxPtzChannels = 16;

// The handling block of an alarm source (100 bytes in the device's records): the handling
// bits (the linkage edits audio, outputs and e-mail and keeps the others), then one byte per
// alarm output, 1 when the source triggers it.
struct AlarmHandling {
  static constexpr size_t kSize = 100;
  uint32_t bits = 0;
  std::array<uint8_t, kMaxLinkOutputs> outputs{};
  static AlarmHandling From(const uint8_t* block);
  void To(uint8_t* block) const;
};

struct LinkageData {
  int alarmOutCount = 0;  // rows of the output list
  int channelCount = 0;   // rows of the record list and of the PTZ channel list
  AlarmHandling handling;
  std::array<uint8_t, kMaxRecordChannels> recordFlags{};
  std::array<uint8_t, 64> presetEnables{};
  std::array<uint8_t, kMaxPtzChannels> presetNumbers{}, cruiseEnables{}, cruiseNumbers{},
      trackEnables{}, trackNumbers{};

  // The parts of an alarm-input record (780 bytes) the linkage edits.
  static LinkageData FromAlarmIn(const uint8_t* record, int channelCount, int alarmOutCount);
  void ToAlarmIn(uint8_t* record) const;
};

// The handling tab: e-mail (not offered), audio, and the alarm outputs to trigger.
class CDlgAlarmInvoke : public QWidget {
 public:
  explicit CDlgAlarmInvoke(QWidget* parent);
  void Fill(const AlarmHandling& handling, int outputs);
  // The three boxes' bits (the others kept) and each listed output's check.
  void Collect(AlarmHandling& handling) const;
  void EnableOutputs();

 private:
  QCheckBox *email_, *audio_, *outputs_, *all_;
  QListWidget* list_;
};

// The record tab: the channels to record when the source fires.
class CDlgAlarmRecord : public QWidget {
 public:
  explicit CDlgAlarmRecord(QWidget* parent);
  void Fill(const uint8_t* flags, int channels);
  void Collect(uint8_t* flags) const;

 private:
  QListWidget* list_;
};

class CDlgInvokeType : public QDialog {
 public:
  using ApplyFn = std::function<void(const LinkageData&)>;
  explicit CDlgInvokeType(QWidget* owner);

  // An alarm input: everything from its working record, written back there by OK.
  void Setup(uint8_t* alarmInRecord, int alarmOutCount, int channelCount);
  // Motion (handling and record tabs), video loss or tamper (handling tab): the opener fills
  // the data; OK hands the edited data to `apply`.
  void Setup(AlarmSourceKind kind, const LinkageData& data, ApplyFn apply);

  void OnOK();
  const LinkageData& Data() const { return data_; }
  QTabWidget* Tabs() const { return tabs_; }

  // The PTZ tab's channel on show and its mode boxes.
  void ShowPtzChannel(int channel);
  void SavePtzChannel();
  void OnPtzMode(int mode);  // 0 preset, 1 cruise, 2 track

 private:
  void Fill();
  void ClampNumber(int mode);

  LinkageData data_;
  AlarmSourceKind kind_ = AlarmSourceKind::AlarmIn;
  ApplyFn apply_;
  QTabWidget* tabs_;
  CDlgAlarmInvoke* handlingTab_;
  CDlgAlarmRecord* recordTab_;
  // PTZ tab.
  QWidget* ptzTab_;
  QComboBox* ptzChannel_;
  std::array<QCheckBox*, 3> modes_{};
  std::array<LimitedEdit*, 3> numbers_{};
  std::array<SpinButtons*, 3> spins_{};
  int ptzOnShow_ = -1;
};

}  // namespace pellmore
