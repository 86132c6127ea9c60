// Portable: the decisions of a replace that can stop half-way, over TReplaceOperations.
#include "platform/replace_file.h"

#include <algorithm>

namespace velmora {
namespace {

using std::chrono::milliseconds;

constexpr milliseconds kFirstPause{20};
constexpr milliseconds kLongestPause{200};
constexpr milliseconds kPatience{1000};

// Another program has the file open in a way that excludes this use of it.
bool IsHeld(int code) { return code == kErrorSharingViolation || code == kErrorLockViolation; }

// Outcomes after which nothing has moved and a later try may well succeed.
bool IsBusy(int code) {
  return IsHeld(code) || code == kErrorAccessDenied || code == kErrorUnableToRemoveReplaced;
}

// ERROR_INVALID_FUNCTION, ERROR_NOT_SUPPORTED, ERROR_INVALID_PARAMETER,
// ERROR_CALL_NOT_IMPLEMENTED: the file system (some network shares, FAT volumes) cannot replace
// in this way. A move still replaces in one step, only without the old file's attributes.
bool MeansUnsupported(int code) { return code == 1 || code == 50 || code == 87 || code == 120; }

// Runs `step` again, with growing pauses for about a second in all, while `again` holds for its
// result.
template <typename Again>
int Retry(TReplaceOperations& operations, const std::function<int()>& step, Again again) {
  int code = step();
  milliseconds waited{0};
  milliseconds pause = kFirstPause;
  while (again(code) && waited < kPatience) {
    const milliseconds next = std::min(pause, kPatience - waited);
    operations.Pause(next);
    waited += next;
    pause = std::min(pause * 2, kLongestPause);
    code = step();
  }
  return code;
}

// Gives `from`, where it exists, the missing name `to`, retried on any failure for as long as the
// name stays free: a move reported failed that took place after all ends the tries too.
void GiveName(TReplaceOperations& operations, const std::string& from, const std::string& to) {
  if (!operations.Exists(from)) return;
  RetryWhileFailing(operations,
                    [&] { return operations.Exists(to) ? 0 : operations.Move(from, to, false); });
}

}  // namespace

std::string ReplacedSiblingPath(const std::string& target) { return target + ".velmora-old"; }

int RetryWhileBusy(TReplaceOperations& operations, const std::function<int()>& step) {
  return Retry(operations, step, IsBusy);
}

int RetryWhileHeld(TReplaceOperations& operations, const std::function<int()>& step) {
  return Retry(operations, step, IsHeld);
}

int RetryWhileFailing(TReplaceOperations& operations, const std::function<int()>& step) {
  return Retry(operations, step, [](int code) { return code != 0; });
}

int MoveWithoutReplacing(TReplaceOperations& operations, const std::string& source,
                         const std::string& destination) {
  return RetryWhileBusy(operations, [&] { return operations.Move(source, destination, false); });
}

int ReplaceKeepingOneVersion(TReplaceOperations& operations, const std::string& source,
                             const std::string& target) {
  if (!operations.Exists(target)) return MoveWithoutReplacing(operations, source, target);
  const std::string backup = ReplacedSiblingPath(target);
  // The replace would overwrite a file of this name: one a stopped run left goes only where it is
  // a spare copy of the target (RecoverReplaced, at the start of a run, also knows the backup).
  if (operations.Exists(backup)) {
    if (!operations.SameContent(backup, target)) return kErrorAlreadyExists;
    operations.Remove(backup);
  }
  const int code =
      RetryWhileBusy(operations, [&] { return operations.Replace(source, target, backup); });
  if (code == 0) {
    operations.Remove(backup);
    return 0;
  }
  if (MeansUnsupported(code)) {
    return RetryWhileBusy(operations, [&] { return operations.Move(source, target, true); });
  }
  if (!operations.Exists(target)) {
    // The replaced file has lost its name. With 1177 the new file has already taken on the old
    // one's attributes and access rights and lacks only the name, so the move is finished; in
    // every other case the old file goes back first, and the new one takes the name only if that
    // fails. Each move is retried on any failure: giving up leaves php.ini missing.
    const bool newFileReady = code == kErrorUnableToMoveReplacement2;
    if (newFileReady) GiveName(operations, source, target);
    if (!operations.Exists(target)) GiveName(operations, backup, target);
    if (!newFileReady && !operations.Exists(target)) GiveName(operations, source, target);
    // Still missing: both contents stay where they are, for the next run or the user.
    if (!operations.Exists(target)) return code;
  }
  // The name holds a file: the new one where it has left its own name, else the old one.
  if (!operations.Exists(source)) {
    operations.Remove(backup);
    return 0;
  }
  // A copy of the old one the replace may have made under the backup name goes; anything else
  // there stays for the next run to judge.
  if (operations.Exists(backup) && operations.SameContent(backup, target)) {
    operations.Remove(backup);
  }
  return code;
}

TLeftover RecoverReplaced(TReplaceOperations& operations, const std::string& target,
                          const std::string& otherCopy) {
  const std::string replaced = ReplacedSiblingPath(target);
  if (!operations.Exists(replaced)) return TLeftover::None;
  if (!operations.Exists(target)) {
    GiveName(operations, replaced, target);
    return operations.Exists(target) ? TLeftover::PutBack : TLeftover::NotPutBack;
  }
  if (!operations.SameContent(replaced, target) && !operations.SameContent(replaced, otherCopy)) {
    return TLeftover::SpareKept;
  }
  operations.Remove(replaced);
  return TLeftover::SpareRemoved;
}

}  // namespace velmora
