// Portable: the wait for a run lock; the lock itself is the backend's.
#include "platform/run_lock.h"

#include <thread>

namespace velmora {

TRunLock::TRunLock(const std::string& path, std::chrono::milliseconds patience) {
  constexpr std::chrono::milliseconds kPause{20};
  const auto deadline = std::chrono::steady_clock::now() + patience;
  // An obstructed lock is not waited for: nothing a run does clears it.
  while (TryTake(path) == TAttempt::Busy) {
    if (std::chrono::steady_clock::now() >= deadline) {
      busy_ = true;
      return;
    }
    std::this_thread::sleep_for(kPause);
  }
}

}  // namespace velmora
