// POSIX backend of the fault-injection helpers: generic POSIX code, Linux tools where named.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "../fault_injection.h"

// Starts programs under faults made with pipes, mounts, users or system calls, and collects what
// they wrote and how they ended. Spawn starts the program under test; RunCapturing adds pipes, a
// second reader and the wait, and the setpriv and strace runs pass through it with a longer
// command. RunWithReaderGoneAfter and RunAndKill use Spawn directly, because they must act while
// the program still runs. Whoever calls Spawn with a pipe must then close its own write end, or
// reading would never reach the end.
extern char** environ;

namespace velmora::test {
namespace {

// True only when the shell ran and exited with 0. A tool that is not installed gives a non-zero
// status, so callers need no separate test for it. The shell interprets the command, so paths in
// it go through Quoted.
bool RunQuietly(const std::string& command) {
  const int status = std::system((command + " >/dev/null 2>&1").c_str());
  return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string Quoted(const std::string& path) {
  std::string quoted = "'";
  // Inside single quotes only the quote itself is special: it ends the quoting, adds an escaped
  // quote and opens it again, so it's becomes 'it'\''s'.
  for (char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// A pipe whose two ends stay out of every program started from here, except where one is handed
// over as a standard stream.
struct TPipe {
  int read = -1;
  int write = -1;
  TPipe() {
    int ends[2];
    if (pipe(ends) != 0) throw std::runtime_error("pipe failed");
    // The copies that Spawn makes with dup2 lose this flag and stay open. Without it the program
    // would also inherit the read end, and its writes would not fail after the reader here has
    // closed.
    fcntl(ends[0], F_SETFD, FD_CLOEXEC);
    fcntl(ends[1], F_SETFD, FD_CLOEXEC);
    read = ends[0];
    write = ends[1];
  }
  ~TPipe() {
    CloseRead();
    CloseWrite();
  }
  TPipe(const TPipe&) = delete;
  TPipe& operator=(const TPipe&) = delete;
  void CloseRead() {
    if (read >= 0) close(read);
    // Marks the end as closed, so the destructor does not close a number that may by then belong
    // to another descriptor.
    read = -1;
  }
  void CloseWrite() {
    if (write >= 0) close(write);
    write = -1;
  }
};

std::string ReadToEnd(int fd) {
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      bytes.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      return bytes;
    }
  }
}

// Starts `command` in `workingDir` with standard input empty, standard output on `outFd` (closed
// when -1) and standard error on `errFd`.
pid_t Spawn(const std::vector<std::string>& command, const std::string& workingDir, int outFd,
            int errFd) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (outFd < 0) {
    posix_spawn_file_actions_addclose(&actions, 1);
  } else {
    posix_spawn_file_actions_adddup2(&actions, outFd, 1);
  }
  posix_spawn_file_actions_adddup2(&actions, errFd, 2);
  // The shell only changes directory, then becomes the program: the process is the program's.
  std::vector<std::string> strings = {"/bin/sh", "-c", "cd \"$1\" && shift && exec \"$@\"", "sh",
                                      workingDir};
  // The word sh fills $0 and the directory $1; after the shift, "$@" is the command with its
  // arguments unchanged, so nothing here needs quoting. If cd fails, the program does not start
  // and the shell's status is reported instead.
  strings.insert(strings.end(), command.begin(), command.end());
  std::vector<char*> argv;
  // These pointers lead into `strings`, which must not change from here until the process has
  // started.
  for (std::string& s : strings) argv.push_back(s.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int error = posix_spawn(&pid, "/bin/sh", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns the error instead of setting errno. A missing program does not show here,
  // since the shell itself started; it shows as the shell's exit code.
  if (error != 0) throw std::runtime_error("cannot start " + command.front());
  return pid;
}

int WaitForStatus(pid_t pid) {
  int status = 0;
  // A successful wait also reaps the process, so each pid may be waited for only once.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

// The exit code as a shell reports it: 128 plus the signal's number for a killed program.
int ExitCodeOf(int status) {
  // SIGKILL, signal 9, gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Runs `command` to its end with standard error captured, and standard output captured too or,
// with `closedOutput`, closed.
TRunResult RunCapturing(const std::vector<std::string>& command, const std::string& workingDir,
                        bool closedOutput) {
  // With `closedOutput` the program never gets this pipe, so reading it ends at once and `out`
  // stays empty.
  TPipe out;
  TPipe err;
  const pid_t pid = Spawn(command, workingDir, closedOutput ? -1 : out.write, err.write);
  out.CloseWrite();
  err.CloseWrite();
  TRunResult result;
  // Both pipes are drained at the same time: read one after the other, a program blocked on a full
  // standard error would never end its standard output.
  std::thread errReader([&] { result.err = ReadToEnd(err.read); });
  result.out = ReadToEnd(out.read);
  errReader.join();
  result.exitCode = ExitCodeOf(WaitForStatus(pid));
  return result;
}

}  // namespace

bool MakeSymbolicLink(const std::string& target, const std::string& linkPath) {
  return symlink(target.c_str(), linkPath.c_str()) == 0;
}

bool SetImmutable(const std::string& path, bool immutable) {
  // An immutable file cannot be deleted either, so the flag must be cleared before its directory
  // can be removed.
  return RunQuietly(std::string("chattr ") + (immutable ? "+i " : "-i ") + Quoted(path));
}

bool MakeReadOnly(const std::string& path) { return chmod(path.c_str(), 0444) == 0; }

bool MakeSpecialFile(const std::string& path, TSpecialFile kind) {
  switch (kind) {
    case TSpecialFile::NullDevice:
      return mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    case TSpecialFile::ZeroDevice:
      return mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 5)) == 0;
    case TSpecialFile::Fifo:
      return mkfifo(path.c_str(), 0666) == 0;
    case TSpecialFile::Socket: {
      // A socket bound to a path leaves that entry behind when it is closed.
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      // The zeroed address supplies the ending NUL, so the path must be shorter than the field: of
      // Linux's 108 bytes, 107 can be used.
      if (path.size() >= sizeof address.sun_path) return false;
      path.copy(address.sun_path, path.size());
      const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
      if (fd < 0) return false;
      const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
      close(fd);
      return bound;
    }
  }
  return false;
}

bool AddAccessListEntry(const std::string& path, const std::string& entry) {
  return RunQuietly("setfacl -m " + Quoted(entry) + " " + Quoted(path));
}

std::string AccessListOf(const std::string& path) {
  FILE* listing = popen(("getfacl -c " + Quoted(path) + " 2>/dev/null").c_str(), "r");
  if (listing == nullptr) return {};
  std::string text;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, listing)) > 0;) text.append(buffer, n);
  // A failed getfacl gives an empty text, even if it had printed something.
  return pclose(listing) == 0 ? text : std::string();
}

TSmallDisk::TSmallDisk(const std::string& directory, unsigned long bytes) : directory_(directory) {
  if (geteuid() != 0) return;
  // Mode 1777 lets every user create files there, so a program run without privileges can write
  // too.
  mounted_ = RunQuietly("mount -t tmpfs -o size=" + std::to_string(bytes) + ",mode=1777 tmpfs " +
                        Quoted(directory));
}

TSmallDisk::~TSmallDisk() {
  if (mounted_) RunQuietly("umount " + Quoted(directory_));
}

// `handle_` stays null, so Held() answers false.
TFileHold::TFileHold(const std::string&, THoldSharing) {}

void TFileHold::Release() {}

TFaultRun RunWithOutputClosed(const std::string& program, const std::string& workingDir) {
  return {true, RunCapturing({program}, workingDir, true)};
}

TFaultRun RunUnprivileged(const std::string& program, const std::string& workingDir,
                          const std::string& groups) {
  if (geteuid() != 0 || !RunQuietly("setpriv --version")) return {};
  // One of the two options is passed in either case, so root's own supplementary groups do not
  // widen what the program may open.
  const std::string groupOption = groups.empty() ? "--clear-groups" : "--groups=" + groups;
  return {true, RunCapturing({"setpriv", "--reuid=nobody", "--regid=nogroup", groupOption, program},
                             workingDir, false)};
}

TFaultRun RunAsOrdinaryUser(const std::string& program, const std::string& workingDir) {
  return RunUnprivileged(program, workingDir);
}

namespace {

// strace before the program, with the environment it needs: the leak checker of a sanitized
// build cannot work under a tracer.
std::vector<std::string> UnderStrace(const std::vector<std::string>& straceOptions,
                                     const std::string& program) {
  // The options must include -o: otherwise strace writes its trace to standard error, among the
  // program's own output.
  std::vector<std::string> command = {"env", "ASAN_OPTIONS=detect_leaks=0", "strace", "-qq"};
  command.insert(command.end(), straceOptions.begin(), straceOptions.end());
  command.push_back("--");
  command.push_back(program);
  return command;
}

// Traces a real program, so it also finds out whether tracing is permitted, not just whether
// strace is there.
bool CanTrace() { return RunQuietly("strace -qq -o /dev/null -- true"); }

}  // namespace

std::vector<std::string> TraceSystemCalls(const std::string& program, const std::string& workingDir,
                                          const std::string& name) {
  if (!CanTrace()) return {};
  TTempDir scratch;
  const std::string log = scratch.Join("trace");
  RunCapturing(UnderStrace({"-y", "-s", "32", "-o", log, "-e", "trace=" + name}, program),
               workingDir, false);
  std::vector<std::string> names;
  std::istringstream list(name);
  // The bracket makes a name match whole: "write(" does not match a line that starts with
  // "writev(".
  for (std::string one; std::getline(list, one, ',');) names.push_back(one + "(");
  std::vector<std::string> calls;
  std::istringstream lines(ReadFileBytes(log));
  for (std::string line; std::getline(lines, line);) {
    for (const std::string& call : names) {
      if (line.rfind(call, 0) == 0) calls.push_back(line);
    }
  }
  return calls;
}

TFaultRun RunWithSystemCallFailing(const std::string& program, const std::string& workingDir,
                                   const std::string& name, std::size_t nth,
                                   const std::string& error) {
  if (!CanTrace()) return {};
  // For the second fsync failing with EIO this gives inject=fsync:error=EIO:when=2; the calls
  // before and after it go through.
  const std::string fault = "inject=" + name + ":error=" + error + ":when=" + std::to_string(nth);
  return {true, RunCapturing(
                    UnderStrace({"-o", "/dev/null", "-e", "trace=" + name, "-e", fault}, program),
                    workingDir, false)};
}

TFaultRun RunWithReaderGoneAfter(const std::string& program, const std::string& workingDir,
                                 std::size_t bytes) {
#ifdef __linux__
  // A pipe of one page, filled ahead so that exactly `bytes` more fit: a write beyond them waits
  // for room that never comes, and fails once the reader has gone.
  const long page = sysconf(_SC_PAGESIZE);
  TPipe out;
  // The kernel may grant a larger pipe than asked for, and the filler would then leave too much
  // room, so only an exact page is accepted.
  if (page <= 0 || bytes > static_cast<std::size_t>(page) ||
      fcntl(out.write, F_SETPIPE_SZ, static_cast<int>(page)) != page) {
    return {};
  }
  // With a page of 4096 and `bytes` 100, the filler is 3996 bytes long.
  const std::string filler(static_cast<std::size_t>(page) - bytes, '#');
  if (write(out.write, filler.data(), filler.size()) != static_cast<ssize_t>(filler.size())) {
    return {};
  }
  TPipe err;
  const pid_t pid = Spawn({program}, workingDir, out.write, err.write);
  out.CloseWrite();
  err.CloseWrite();
  TFaultRun run{true, {}};
  std::thread errReader([&] { run.result.err = ReadToEnd(err.read); });

  // Wait until the pipe is full, or the program has ended without filling it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  bool ended = false;
  int status = 0;
  for (int available = 0; available < page && !ended;) {
    if (ioctl(out.read, FIONREAD, &available) != 0 || std::chrono::steady_clock::now() > deadline) {
      break;
    }
    if (available < page) {
      // Without WNOHANG this would wait for a program that is itself waiting for room. When it
      // succeeds the process is reaped, so `status` must be kept for the exit code below.
      ended = waitpid(pid, &status, WNOHANG) == pid;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // tee copies what the pipe holds without taking it out, so no room opens up.
  int available = 0;
  // Counted again, because the program may have written more between the last count and its end.
  ioctl(out.read, FIONREAD, &available);
  TPipe copy;
  // On an empty pipe tee could wait for data, so it is left out then.
  if (available > 0 && tee(out.read, copy.write, static_cast<std::size_t>(available), 0) < 0) {
    throw std::runtime_error("tee failed");
  }
  copy.CloseWrite();
  // The filler went in first, so cutting its length off the front leaves the program's own bytes.
  run.result.out = ReadToEnd(copy.read).substr(filler.size());
  // Must follow the copy, which needs the read end, and precede the join: a program blocked on the
  // full pipe wakes only now, and until it ends its standard error stays open.
  out.CloseRead();  // the reader goes

  errReader.join();
  run.result.exitCode = ExitCodeOf(ended ? status : WaitForStatus(pid));
  return run;
#else
  (void)program;
  (void)workingDir;
  (void)bytes;
  return {};
#endif
}

TKillRun RunAndKill(const std::string& program, const std::string& workingDir,
                    std::chrono::microseconds delay) {
  const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (nowhere < 0) throw std::runtime_error("cannot open /dev/null");
  // Taken before the start, so the delay includes the time that starting the shell takes.
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = Spawn({program}, workingDir, nowhere, nowhere);
  close(nowhere);
  std::this_thread::sleep_until(start + delay);
  TKillRun run{true, false};
  int status = 0;
  if (waitpid(pid, &status, WNOHANG) == pid) return run;
  // The program may end just before this signal. It is not reaped yet, so the pid still belongs to
  // it, and the status, not the sending, decides whether it counts as killed.
  kill(pid, SIGKILL);
  status = WaitForStatus(pid);
  run.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  return run;
}

}  // namespace velmora::test
