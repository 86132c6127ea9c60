#pragma once
// One run at a time per file: a lock the system itself drops when its holder ends, however it
// ends (killed included), so a stopped run never keeps another from working. The wait is portable;
// taking and dropping the lock is defined once per backend (win32/ or posix/):
// - POSIX: an advisory lock (flock) on the directory that holds the file, which leaves nothing on
//   disk; every file of that directory shares it.
// - Windows: the file's name followed by ".velmora-lock", opened without sharing and deleted by
//   the system when the handle closes, so it exists only while a run holds it.

#include <chrono>
#include <string>

#include "platform/console.h"

namespace velmora {

class TRunLock {
 public:
  static constexpr std::chrono::milliseconds kPatience{2000};

  // Takes the lock for the file at `path`, waiting up to `patience` while another process holds
  // it. Where the system offers no such lock (a file system without locks, a directory that
  // cannot be read or written), the run goes on without one: its writes there would fail anyway,
  // or there is nothing to hold others off with.
  explicit TRunLock(const std::string& path, std::chrono::milliseconds patience = kPatience);
  ~TRunLock();  // drops the lock
  TRunLock(const TRunLock&) = delete;
  TRunLock& operator=(const TRunLock&) = delete;

  // True when another process held the lock throughout the wait; nothing is held then.
  bool Busy() const { return busy_; }

  // Where something other than a lock stands at the lock's name (Windows: a folder named like the
  // lock file), so no run could ever take it: that name; nothing is held then. Empty otherwise.
  const std::string& Obstruction() const { return obstruction_; }

  // What the lock for the file at `path` is taken on (POSIX: its directory, resolved; Windows:
  // the file). Two files of one place share one lock, which a process can hold only once.
  static std::string PlaceOf(const std::string& path);

 private:
  enum class TAttempt { Taken, Busy, Unavailable, Obstructed };
  // One try; sets handle_ when the lock is taken, obstruction_ when it is obstructed.
  TAttempt TryTake(const std::string& path);

  TNativeHandle handle_ = -1;
  bool busy_ = false;
  std::string obstruction_;
};

}  // namespace velmora
