#pragma once
// The library's application object: one per process, living until the library is unloaded.
// It keeps what outlives a CF_Login: the queue of the last session, whose logout may still be
// on its way when the call has returned. A new session's queue first lets the previous one
// finish; the last one is joined when the library goes (every exchange has its deadline).
// Sockets need no start-up here, so the library's initialisation has nothing that can fail.
#include <memory>
#include <mutex>

namespace pellmore {

class SessionQueue;

class CConfigApp {
 public:
  static CConfigApp& Get();
  ~CConfigApp();

  // The queue of a new session, run after what the previous session left queued.
  SessionQueue* NewSessionQueue();
  // Waits (real time) until every device exchange queued so far has run, the logout of the
  // last window included; false when that did not happen within `realMs`.
  bool WaitForDeviceWork(int realMs);

 private:
  CConfigApp() = default;
  std::mutex mutex_;
  std::unique_ptr<SessionQueue> lastQueue_;
};

}  // namespace pellmore
