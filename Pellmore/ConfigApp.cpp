#include "ConfigApp.h"

#include "SessionQueue.h"

namespace pellmore {

CConfigApp& CConfigApp::Get() {
  // Made on first use, so it goes before the library's other objects that its queue's last
  // jobs may still use.
  static CConfigApp app;
  return app;
}

CConfigApp::~CConfigApp() {
  std::lock_guard<std::mutex> lock(mutex_);
  lastQueue_.reset();
}

SessionQueue* CConfigApp::NewSessionQueue() {
  std::lock_guard<std::mutex> lock(mutex_);
  lastQueue_ = std::make_unique<SessionQueue>(std::move(lastQueue_));
  return lastQueue_.get();
}

bool CConfigApp::WaitForDeviceWork(int realMs) {
  std::lock_guard<std::mutex> lock(mutex_);
  return !lastQueue_ || lastQueue_->WaitIdle(realMs);
}

}  // namespace pellmore
