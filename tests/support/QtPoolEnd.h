#pragma once
// Qt draws large pictures (a styled group box's border, say) with threads of its global pool.
// Those threads are detached: the application's end waits until each has finished its work,
// and then the thread still frees its own state a moment later. A test program that ends in
// that moment has the state reported as leaked by the leak checker, which saw a thread on its
// way out. The test programs end the pool themselves and wait until its threads are gone.
#include <QThreadPool>

#include "support/ThreadNames.h"
#include "support/Wait.h"

namespace testsupport {

// At the end of a test program's main, before the application object goes.
inline void EndQtPool() {
  QThreadPool::globalInstance()->waitForDone();
  Eventually([] { return CountThreads([](const std::string& n) { return n == kQtPoolThreadName; }) == 0; }, 5000);
}

}  // namespace testsupport
