// Portable: the decisions of a replace that can stop half-way, over TReplaceOperations.
#include "platform/replace_file.h"

#include <algorithm>

namespace velmora {
namespace {

using std::chrono::milliseconds;

constexpr milliseconds kFirstPause{20};
constexpr milliseconds kLongestPause{200};
constexpr milliseconds kPatience{1000};

// Outcomes after which nothing has moved and a later try may well succeed.
bool IsBusy(int code) {
  return code == kErrorSharingViolation || code == kErrorAccessDenied ||
         code == kErrorUnableToRemoveReplaced;
}

// ERROR_INVALID_FUNCTION, ERROR_NOT_SUPPORTED, ERROR_INVALID_PARAMETER,
// ERROR_CALL_NOT_IMPLEMENTED: the file system (some network shares, FAT volumes) cannot replace
// in this way. A move still replaces in one step, only without the old file's attributes.
bool MeansUnsupported(int code) { return code == 1 || code == 50 || code == 87 || code == 120; }

}  // namespace

std::string ReplacedSiblingPath(const std::string& target) { return target + ".velmora-old"; }

int RetryWhileBusy(TReplaceOperations& operations, const std::function<int()>& step) {
  int code = step();
  milliseconds waited{0};
  milliseconds pause = kFirstPause;
  while (IsBusy(code) && waited < kPatience) {
    const milliseconds next = std::min(pause, kPatience - waited);
    operations.Pause(next);
    waited += next;
    pause = std::min(pause * 2, kLongestPause);
    code = step();
  }
  return code;
}

int MoveWithoutReplacing(TReplaceOperations& operations, const std::string& source,
                         const std::string& destination) {
  return RetryWhileBusy(operations, [&] { return operations.Move(source, destination, false); });
}

int ReplaceKeepingOneVersion(TReplaceOperations& operations, const std::string& source,
                             const std::string& target) {
  if (!operations.Exists(target)) return MoveWithoutReplacing(operations, source, target);
  const std::string backup = ReplacedSiblingPath(target);
  // The target is there, so a file of this name, left by a run stopped half-way, is a spare copy.
  operations.Remove(backup);
  const int code =
      RetryWhileBusy(operations, [&] { return operations.Replace(source, target, backup); });
  if (code == 0) {
    operations.Remove(backup);
    return 0;
  }
  if (MeansUnsupported(code)) {
    return RetryWhileBusy(operations, [&] { return operations.Move(source, target, true); });
  }
  if (operations.Exists(target)) {
    // The name still holds a file: the old one, unless the new one took it before the failure.
    operations.Remove(backup);
    return operations.Exists(source) ? code : 0;
  }
  // The replaced file has lost its name. With 1177 the new file has already taken on the old
  // one's attributes and access rights and lacks only the name, so the move is finished; in
  // every other case the old file goes back first, and the new one takes the name only if that
  // fails.
  const auto finish = [&] {
    return operations.Exists(source) && MoveWithoutReplacing(operations, source, target) == 0;
  };
  const auto restore = [&] {
    return operations.Exists(backup) && MoveWithoutReplacing(operations, backup, target) == 0;
  };
  const auto finished = [&] {
    operations.Remove(backup);
    return 0;
  };
  const bool newFileReady = code == kErrorUnableToMoveReplacement2;
  if (newFileReady && finish()) return finished();
  if (restore()) return code;
  if (!newFileReady && finish()) return finished();
  return code;
}

}  // namespace velmora
