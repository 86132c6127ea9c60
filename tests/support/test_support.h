#pragma once
// Helpers shared by the tests: real temporary directories, whole-file reads and writes, and
// launching the built tool. Portable interface; the process and directory calls live in
// posix/ and win32/ beside this file.

#include <string>
#include <string_view>
#include <vector>

namespace velmora::test {

// A fresh directory under the system's temporary folder, removed with everything in it at the end.
class TTempDir {
 public:
  TTempDir();
  ~TTempDir();
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;

  // The directory's path, without a trailing separator.
  const std::string& Path() const { return path_; }
  // The path of `name` inside it, joined with the native separator.
  std::string Join(std::string_view name) const;

 private:
  std::string path_;
};

std::string ReadFileBytes(const std::string& path);  // empty when missing; see FileExists
void WriteFileBytes(const std::string& path, std::string_view bytes);
bool FileExists(const std::string& path);  // an entry that is not a directory
bool DirectoryExists(const std::string& path);
void MakeDir(const std::string& path);
// Names of the entries of a directory, sorted; "." and ".." left out.
std::vector<std::string> ListDirectory(const std::string& path);
// Removes a file or a whole tree; nothing when it is absent.
void RemoveTree(const std::string& path);

// Where standard output of a launched program goes.
enum class TOutputTarget {
  Pipe,        // captured
  ReaderGone,  // a pipe whose reading end is closed before the program starts
  FullDevice,  // a device on which every write fails (POSIX /dev/full); skipped where absent
};

struct TRunResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Runs `program` with `args` in `workingDir`; standard input is empty. When the environment has
// VELMORA_TOOL_LAUNCHER (POSIX), a copy of the built tool is started under that command line, for
// example a memory checker; other programs start as they are.
TRunResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                      const std::string& workingDir, TOutputTarget target = TOutputTarget::Pipe);

// True where TOutputTarget::FullDevice can be used.
bool HasFullDevice();

// The tool as built beside the test executables (velmora, or velmora.exe on Windows).
std::string BuiltToolPath();
// Copies the built tool into `dir` and returns the copy's path: the tool works on its own
// directory.
std::string InstallToolInto(const std::string& dir);

// The native path separator of the build under test.
char Separator();

}  // namespace velmora::test

namespace velmora::test {
// Backend details the portable helpers need.
const char* ExecutableSuffix();  // "" or ".exe"
void MakeExecutable(const std::string& path);
}  // namespace velmora::test
