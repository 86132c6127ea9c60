// The tool in a directory whose path is longer than the system will report (over 4096 bytes on
// Linux), started by a relative path from a directory below it: it cannot know where it lies, so
// it stops before the banner with the report and exit code 217, and changes nothing, neither
// beside itself nor in the current directory. POSIX only: the tree is built and read through
// directory descriptors, as no path to it can be used whole.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"

extern char** environ;

namespace velmora::test {
namespace {

using Names = std::vector<std::string>;

const char kPhpIni[] = "[PHP]\nengine = On\n";
// 24 levels of 200 bytes: about 4.8 KB below the temporary directory.
constexpr int kLevels = 24;
const std::string kLevelName(200, 'd');

// A directory descriptor, closed when it goes.
class DirectoryHandle {
 public:
  DirectoryHandle(int parent, const std::string& name)
      : fd_(openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
  ~DirectoryHandle() {
    if (fd_ >= 0) close(fd_);
  }
  DirectoryHandle(const DirectoryHandle&) = delete;
  DirectoryHandle& operator=(const DirectoryHandle&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

bool WriteAt(int directory, const std::string& name, const std::string& bytes, mode_t mode) {
  const int fd = openat(directory, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) return false;
  const bool written = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  return close(fd) == 0 && written;
}

std::string ReadAt(int directory, const std::string& name) {
  const int fd = openat(directory, name.c_str(), O_RDONLY | O_CLOEXEC);
  std::string bytes;
  char buffer[4096];
  for (ssize_t n; fd >= 0 && (n = read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, n);
  if (fd >= 0) close(fd);
  return bytes;
}

Names EntriesAt(int directory) {
  Names names;
  DIR* listing = fdopendir(dup(directory));
  if (listing == nullptr) return names;
  while (const dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(listing);
  std::sort(names.begin(), names.end());
  return names;
}

// Removes what the directory holds, however deep, through descriptors only.
void EmptyAt(int directory) {
  for (const std::string& name : EntriesAt(directory)) {
    if (unlinkat(directory, name.c_str(), 0) == 0) continue;
    {
      const DirectoryHandle inner(directory, name);
      if (inner.Get() >= 0) EmptyAt(inner.Get());
    }
    unlinkat(directory, name.c_str(), AT_REMOVEDIR);
  }
}

std::string Drain(int fd) {
  std::string bytes;
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, n);
  close(fd);
  return bytes;
}

// Runs `program` (a path relative to `directory`) with `directory` as its current directory.
TRunResult RunFrom(int directory, const std::string& program) {
  int out[2];
  int err[2];
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  posix_spawn_file_actions_addfchdir_np(&actions, directory);
  std::string name = program;
  char* argv[] = {name.data(), nullptr};
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  close(err[1]);
  TRunResult result;
  std::thread errReader([&] { result.err = Drain(err[0]); });
  result.out = Drain(out[0]);
  errReader.join();
  if (spawned != 0) return result;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

TEST(LongPath, ExecutableWhosePathCannotBeReadStopsBeforeTheBannerAndChangesNothing) {
  TTempDir dir;
  std::vector<std::unique_ptr<DirectoryHandle>> levels;
  levels.push_back(std::make_unique<DirectoryHandle>(AT_FDCWD, dir.Path()));
  for (int i = 0; i < kLevels; ++i) {
    ASSERT_EQ(mkdirat(levels.back()->Get(), kLevelName.c_str(), 0755), 0);
    levels.push_back(std::make_unique<DirectoryHandle>(levels.back()->Get(), kLevelName));
    ASSERT_GE(levels.back()->Get(), 0);
  }
  struct Cleanup {
    int top;
    ~Cleanup() { EmptyAt(top); }
  } cleanup{levels.front()->Get()};
  const int toolDirectory = levels.back()->Get();
  ASSERT_TRUE(WriteAt(toolDirectory, "velmora", ReadFileBytes(BuiltToolPath()), 0755));
  ASSERT_TRUE(WriteAt(toolDirectory, "php.ini", kPhpIni, 0644));
  // The run starts one level below the tool, where a php.ini waits that a run guessing its
  // directory would take.
  ASSERT_EQ(mkdirat(toolDirectory, "current", 0755), 0);
  const DirectoryHandle current(toolDirectory, "current");
  ASSERT_TRUE(WriteAt(current.Get(), "php.ini", kPhpIni, 0644));

  const TRunResult run = RunFrom(current.Get(), "../velmora");
  EXPECT_EQ(run.exitCode, 217);
  EXPECT_EQ(run.out, "");
  // (A sanitizer build warns ahead of the report that it cannot read the path either.)
  EXPECT_NE(run.err.find("An unhandled exception occurred at $"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("\r\nEInOutError: Cannot read the executable's path: "), std::string::npos)
      << run.err;
  EXPECT_EQ(EntriesAt(toolDirectory), (Names{"current", "php.ini", "velmora"}));
  EXPECT_EQ(EntriesAt(current.Get()), Names{"php.ini"});
  EXPECT_EQ(ReadAt(toolDirectory, "php.ini"), kPhpIni);
  EXPECT_EQ(ReadAt(current.Get(), "php.ini"), kPhpIni);
}

}  // namespace
}  // namespace velmora::test
