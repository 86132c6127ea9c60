#include "platform/exceptions.h"

#include "platform/path_rules.h"
#include "platform/process.h"
#include "platform/replace_file.h"

namespace velmora {

Exception::Exception(std::string message) : message_(std::move(message)) {
  // One extra slot: the first captured address is the raise point itself.
  std::uintptr_t frames[kMaxCallers + 1];
  std::size_t count = CaptureCallerAddresses(frames, kMaxCallers + 1);
  if (count > 0) {
    raiseAddress_ = frames[0];
    for (std::size_t i = 1; i < count; ++i) callers_[callerCount_++] = frames[i];
  }
}

namespace {

// The last part of a path: the name a user knows the file by.
std::string FileNameOf(const std::string& path) {
  return path.substr(PathDirectoryPart(path).size());
}

}  // namespace

EFileMissing::EFileMissing(const std::string& path, const std::string& holder)
    : Exception(
          FileNameOf(path) + " is missing: its content is in \"" + holder + "\"; " +
          // A later run puts back only the replaced file, which was the target whole.
          (holder == ReplacedSiblingPath(path) ? "run the tool again to put it back, or " : "") +
          "rename that file to " + FileNameOf(path)),
      holder_(holder) {}

ELeftoverCopy::ELeftoverCopy(const std::string& path, const std::string& copy)
    : Exception("\"" + copy + "\" is left from a run that stopped half-way and holds neither " +
                FileNameOf(path) + " nor its backup; it may be the only copy of an earlier " +
                FileNameOf(path) + ": keep what you need of it, then delete it") {}

std::string FormatMessage(const char* format, const std::string& first, const std::string& second) {
  std::string out;
  int used = 0;
  for (const char* p = format; *p != '\0'; ++p) {
    if (p[0] == '%' && p[1] == 's') {
      out += used++ == 0 ? first : second;
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

}  // namespace velmora
