// POSIX backend of the test helpers: generic POSIX code only.
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "../test_support.h"

extern char** environ;

namespace velmora::test {

// The directory is made under TMPDIR, or under /tmp when that variable is unset or empty:
// TMPDIR=/var/tmp gives /var/tmp/velmora-test- and six generated characters.
TTempDir::TTempDir() {
  const char* base = getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/velmora-test-XXXXXX";
  // mkdtemp replaces the X's in place, so it needs a writable buffer, and pattern holds the real
  // name afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TTempDir::~TTempDir() { RemoveTree(path_); }

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteFileBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed open is reported here too, since the stream stays in its failed state through the
  // write.
  if (!out) throw std::runtime_error("cannot write " + path);
}

bool FileExists(const std::string& path) {
  struct stat info;
  // lstat looks at a link itself, so a dangling link counts as a file. A link to a directory
  // satisfies both this and DirectoryExists, which follows links.
  return lstat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool DirectoryExists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void MakeDir(const std::string& path) {
  if (mkdir(path.c_str(), 0777) != 0) throw std::runtime_error("cannot make " + path);
}

std::vector<std::string> ListDirectory(const std::string& path) {
  std::vector<std::string> names;
  // A directory that cannot be opened gives an empty list, just as an empty one does.
  if (DIR* dir = opendir(path.c_str())) {
    while (dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
  }
  // readdir promises no order; sorting lets tests compare lists directly.
  std::sort(names.begin(), names.end());
  return names;
}

void RemoveTree(const std::string& path) {
  struct stat info;
  // lstat keeps a link from being followed: the link is unlinked and its target stays.
  if (lstat(path.c_str(), &info) != 0) return;
  if (S_ISDIR(info.st_mode)) {
    chmod(path.c_str(), 0700);  // a test may have taken the write right away
    // Children go first because rmdir takes only an empty directory. The names are collected
    // before the first removal, so no open listing is disturbed.
    for (const std::string& name : ListDirectory(path)) RemoveTree(path + "/" + name);
    rmdir(path.c_str());
  } else {
    unlink(path.c_str());
  }
}

const char* ExecutableSuffix() { return ""; }

void MakeExecutable(const std::string& path) { chmod(path.c_str(), 0755); }

bool HasFullDevice() { return access("/dev/full", W_OK) == 0; }

namespace {

// Takes over fd: reads until each writing end is closed, then closes fd.
std::string DrainFd(int fd) {
  std::string bytes;
  char buffer[65536];
  for (;;) {
    // An interrupted read is retried; another error ends the loop and keeps the bytes read so far.
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
      bytes.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  close(fd);
  return bytes;
}

// A copy of the built tool, wherever it was installed.
bool IsBuiltTool(const std::string& program) {
  // Without a slash, find_last_of returns npos, and npos + 1 wraps to 0, so the whole string is
  // the name.
  const std::string name = program.substr(program.find_last_of('/') + 1);
  return name == "velmora";
}

// The words of VELMORA_TOOL_LAUNCHER (separated by blanks), which a test run sets to start every
// copy of the tool under a checker such as valgrind.
void AppendToolLauncher(std::vector<std::string>& argv) {
  const char* launcher = getenv("VELMORA_TOOL_LAUNCHER");
  std::istringstream words(launcher != nullptr ? launcher : "");
  for (std::string word; words >> word;) argv.push_back(word);
}

}  // namespace

TRunResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                      const std::string& workingDir, TOutputTarget target) {
  int outPipe[2], errPipe[2];
  if (pipe(outPipe) != 0 || pipe(errPipe) != 0) throw std::runtime_error("pipe failed");

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (target == TOutputTarget::FullDevice) {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0);
  } else {
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  }
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
  posix_spawn_file_actions_addclose(&actions, outPipe[0]);
  posix_spawn_file_actions_addclose(&actions, errPipe[0]);

  // Closed before the spawn, so the program's first write already finds no reader. The -1 tells
  // the code below to skip draining.
  if (target == TOutputTarget::ReaderGone) {
    close(outPipe[0]);
    outPipe[0] = -1;
  }

  // The child starts in workingDir; the tool must not depend on it.
  std::string command = "cd \"$1\" && shift && exec \"$@\"";
  // "sh" becomes $0 and workingDir $1; after the shift, "$@" is the launcher words, program and
  // args, which the shell does not split again. exec keeps the process id, so waitpid sees the
  // program's own status.
  std::vector<std::string> argvStrings = {"/bin/sh", "-c", command, "sh", workingDir};
  if (IsBuiltTool(program)) AppendToolLauncher(argvStrings);
  argvStrings.push_back(program);
  argvStrings.insert(argvStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers refer into argvStrings, which must not change until the spawn is done.
  for (std::string& s : argvStrings) argv.push_back(s.data());
  argv.push_back(nullptr);

  pid_t pid = -1;
  const int spawnError = posix_spawn(&pid, "/bin/sh", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // While the parent held a writing end, DrainFd would never reach end of file.
  close(outPipe[1]);
  close(errPipe[1]);
  if (spawnError != 0)
    throw std::runtime_error(std::string("spawn failed: ") + strerror(spawnError));

  TRunResult result;
  // Both pipes are drained at once: a child blocked on a full error pipe would never finish its
  // output, and the reverse.
  std::thread errReader([&] { result.err = DrainFd(errPipe[0]); });
  if (outPipe[0] >= 0) result.out = DrainFd(outPipe[0]);
  errReader.join();

  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // An exit with 3 gives 3; death by signal 9 gives 128 + 9 = 137.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

}  // namespace velmora::test
