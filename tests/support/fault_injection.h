#pragma once
// Ways to make the file system misbehave on purpose. Each answers false (or reports not mounted)
// where this system or this user cannot do it, so a test can skip instead of failing.

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "test_support.h"

namespace velmora::test {

bool MakeSymbolicLink(const std::string& target, const std::string& linkPath);

// Makes a file unchangeable even for root (Linux: chattr +i); false where that is not possible.
bool SetImmutable(const std::string& path, bool immutable);

// Makes the file `path` read-only for an ordinary user: the read-only attribute on Windows (which
// wine lets root write through, so only the tool's own heed of it tells), no write permission on
// POSIX (which root writes through: run the tool with RunAsOrdinaryUser). False where it cannot.
bool MakeReadOnly(const std::string& path);

// Entries that are no regular file.
enum class TSpecialFile {
  NullDevice,  // a character device with the null device's numbers (1, 3)
  ZeroDevice,  // a character device with the zero device's numbers (1, 5): endless zero bytes
  Fifo,
  Socket,
};

// Makes one at `path`, which must lie in the test's own directory: the system's own devices are
// never touched. False where this system or user cannot (devices need root; Windows has none).
bool MakeSpecialFile(const std::string& path, TSpecialFile kind);

// Adds `entry` (setfacl's form, "u:4243:rw") to the POSIX access list of `path`; false where the
// file system or the tools cannot.
bool AddAccessListEntry(const std::string& path, const std::string& entry);
// The access list of `path` as getfacl prints it without comments; empty where it cannot.
std::string AccessListOf(const std::string& path);

// A small file system mounted on an existing empty directory, full after `bytes`; unmounted when
// the object goes. Needs root and tmpfs.
class TSmallDisk {
 public:
  TSmallDisk(const std::string& directory, unsigned long bytes);
  ~TSmallDisk();
  TSmallDisk(const TSmallDisk&) = delete;
  TSmallDisk& operator=(const TSmallDisk&) = delete;
  bool Mounted() const { return mounted_; }

 private:
  std::string directory_;
  bool mounted_ = false;
};

// What another program that holds a file open lets others do with it meanwhile.
enum class THoldSharing {
  Everything,   // read, write and delete: a virus scanner or an indexer taking a look
  ReadingOnly,  // read: an editor that keeps the file open
  Nothing,      // no other open at all
};

// Holds an existing file open as another program may (for reading; for reading and writing when
// it shares nothing), sharing what `sharing` says, until Release() or the object goes. Held() is
// false where a file cannot be held against other programs (POSIX has no mandatory locking).
class TFileHold {
 public:
  TFileHold(const std::string& path, THoldSharing sharing);
  ~TFileHold() { Release(); }
  TFileHold(const TFileHold&) = delete;
  TFileHold& operator=(const TFileHold&) = delete;
  bool Held() const { return handle_ != nullptr; }
  // Lets go of the file (safe to call from another thread than the one that holds it, once).
  void Release();

 private:
  void* handle_ = nullptr;
};

// Launches `program` without arguments in `workingDir`, standard input empty, under a fault that
// RunProcess cannot set up. `supported` is false where this system or this user cannot make the
// fault; nothing was started then.
struct TFaultRun {
  bool supported = false;
  TRunResult result;  // `out` holds what standard output took, `err` all of standard error
};

// Standard output closed: the program starts without a descriptor (handle) 1.
TFaultRun RunWithOutputClosed(const std::string& program, const std::string& workingDir);

// Standard output is a pipe that takes the first `bytes` bytes (at most 4096) the program writes,
// then stays full and unread until its reader goes away, which happens as soon as those bytes are
// in: every later write fails, however early or late it comes. Linux only.
TFaultRun RunWithReaderGoneAfter(const std::string& program, const std::string& workingDir,
                                 std::size_t bytes);

// As the unprivileged user nobody (group nogroup, and only the supplementary groups listed in
// `groups`, numbers separated by commas): needs root and setpriv. `program` and `workingDir` must
// be reachable for that user.
TFaultRun RunUnprivileged(const std::string& program, const std::string& workingDir,
                          const std::string& groups = {});

// As an ordinary user: POSIX RunUnprivileged, Windows the user the test runs as.
TFaultRun RunAsOrdinaryUser(const std::string& program, const std::string& workingDir);

// The system calls named `name` (several separated by commas: "fchmod,write") that one run of
// `program` makes, in order, as strace shows them with descriptors resolved to paths
// ("fsync(3</tmp/x/php.ini.velmora-new>)"). Empty where strace cannot run (needs strace and the
// right to trace). Linux only.
std::vector<std::string> TraceSystemCalls(const std::string& program, const std::string& workingDir,
                                          const std::string& name);

// Runs `program` with the `nth` (from 1) call of the system call `name` failing with `error`
// ("EIO"), through strace's fault injection; `result` holds the program's own output.
TFaultRun RunWithSystemCallFailing(const std::string& program, const std::string& workingDir,
                                   const std::string& name, std::size_t nth,
                                   const std::string& error);

// Starts `program` with its output discarded and, unless it has ended by itself within `delay`,
// kills it outright (POSIX SIGKILL: no handler, no clean-up) `delay` after the start.
struct TKillRun {
  bool supported = false;
  bool killed = false;  // false: it had ended by itself first
};
TKillRun RunAndKill(const std::string& program, const std::string& workingDir,
                    std::chrono::microseconds delay);

}  // namespace velmora::test
