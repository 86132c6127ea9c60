// Portable: what a run does first about a replace an earlier run left half-way, on the real files.
#include <algorithm>
#include <memory>
#include <thread>

#include "platform/exceptions.h"
#include "platform/file_stream.h"
#include "platform/file_system.h"
#include "platform/replace_file.h"

namespace velmora {
namespace {

// The file-system services behind RecoverReplaced; a replace is never asked of them.
class TFileSystemOperations : public TReplaceOperations {
 public:
  int Replace(const std::string& source, const std::string& target, const std::string&) override {
    return ReplaceFileDurably(source, target);
  }
  int Move(const std::string& from, const std::string& to, bool replaceExisting) override {
    // Both branches rename. Only the flag decides whether a file already standing at `to` may be
    // overwritten, so it must reach this choice unchanged.
    return replaceExisting ? ReplaceFileDurably(from, to) : RenameNoReplace(from, to);
  }
  bool Exists(const std::string& path) override { return IsExistingFile(path, false); }
  void Remove(const std::string& path) override { RemoveFile(path); }
  void Pause(std::chrono::milliseconds duration) override { std::this_thread::sleep_for(duration); }
  bool SameContent(const std::string& first, const std::string& second) override {
    return SameFileContent(first, second);
  }
};

}  // namespace

// False means "not shown to be equal": a file that cannot be opened or read gives the same answer
// as one that differs, because the exception is turned into false here.
bool SameFileContent(const std::string& first, const std::string& second) {
  try {
    TFileStream a(first, OpenForReading);
    TFileStream b(second, OpenForReading);
    if (a.StreamSize() != b.StreamSize()) return false;
    constexpr std::uint32_t kBlock = 1u << 16;
    std::unique_ptr<char[]> bufferA(new char[kBlock]);
    std::unique_ptr<char[]> bufferB(new char[kBlock]);
    for (;;) {
      const std::uint32_t k = a.ReadBytes(bufferA.get(), kBlock);
      // ReadBytes returns 0 both at the end and on failure, so the error code must tell them
      // apart. The one-byte probe catches a second file that grew after the sizes were compared.
      if (k == 0) return a.LastErrorCode() == 0 && b.ReadBytes(bufferB.get(), 1) == 0;
      // A read may return fewer bytes than asked for, so the second file is read for exactly k
      // bytes to keep both at the same offset. Files of 70000 bytes compare as 65536, then 4464.
      b.ReadExact(bufferB.get(), k);
      if (!std::equal(bufferA.get(), bufferA.get() + k, bufferB.get())) return false;
    }
  } catch (const Exception&) {
    return false;
  }
}

void RecoverInterruptedReplace(const std::string& path, const std::string& otherCopy) {
  TFileSystemOperations operations;
  // The outcomes that need no attention return silently; the other two throw, naming both the path
  // and its sibling.
  switch (RecoverReplaced(operations, path, otherCopy)) {
    case TLeftover::None:
    case TLeftover::PutBack:
    case TLeftover::SpareRemoved:
      return;
    case TLeftover::SpareKept:
      throw ELeftoverCopy(path, ReplacedSiblingPath(path));
    case TLeftover::NotPutBack:
      throw EFileMissing(path, ReplacedSiblingPath(path));
  }
}

}  // namespace velmora
