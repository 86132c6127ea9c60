#pragma once
// Replacing a file by another where the system's replace can stop half-way (Windows' ReplaceFileW):
// the decisions, made over an interface of file operations, so that every outcome can be played
// through on any system. The Win32 backend gives the real operations; tests give a fake.

#include <chrono>
#include <functional>
#include <string>

namespace velmora {

// The Windows error codes the decisions tell apart (the system's own values).
inline constexpr int kErrorAccessDenied = 5;
inline constexpr int kErrorSharingViolation = 32;
inline constexpr int kErrorLockViolation = 33;
inline constexpr int kErrorUnableToRemoveReplaced = 1175;
inline constexpr int kErrorUnableToMoveReplacement = 1176;
inline constexpr int kErrorUnableToMoveReplacement2 = 1177;
inline constexpr int kErrorAlreadyExists = 183;

// The file operations a replace is made of. Each returns 0 or the system's error code.
class TReplaceOperations {
 public:
  virtual ~TReplaceOperations() = default;
  // Puts `source` in the place of `target`, keeping the replaced file under the name `backup`
  // (ReplaceFileW, ignoring attributes and access rights a volume cannot merge).
  virtual int Replace(const std::string& source, const std::string& target,
                      const std::string& backup) = 0;
  // Gives `from` the name `to`, written through to the disk; an entry at `to` is replaced only
  // with `replaceExisting`.
  virtual int Move(const std::string& from, const std::string& to, bool replaceExisting) = 0;
  virtual bool Exists(const std::string& path) = 0;
  virtual void Remove(const std::string& path) = 0;
  virtual void Pause(std::chrono::milliseconds duration) = 0;
  // True when both files can be read and hold the same bytes.
  virtual bool SameContent(const std::string& first, const std::string& second) = 0;
};

// The name beside `target` under which a replace keeps the replaced file until the new one has
// taken its name. Fixed, so a run stopped in between leaves at most one such file.
std::string ReplacedSiblingPath(const std::string& target);

// Runs `step` until it no longer fails with a sharing or lock violation or access denied (what
// virus scanners, indexers and sync clients cause on a file just written or held for a moment), or
// ReplaceFileW's "replaced file cannot be removed", which such a holder causes too; pauses between
// tries, about a second in all. Returns the last try's result.
int RetryWhileBusy(TReplaceOperations& operations, const std::function<int()>& step);

// Runs `step` until it no longer fails with a sharing or lock violation, pausing as RetryWhileBusy
// does: for an open that another program's open of the same file can exclude for a moment, where
// access denied means the file's rights. Returns the last try's result.
int RetryWhileHeld(TReplaceOperations& operations, const std::function<int()>& step);

// Runs `step` until it succeeds, whatever it fails with, pausing as RetryWhileBusy does. For the
// moves that give a missing file its name back, where giving up leaves it missing. Returns the
// last try's result.
int RetryWhileFailing(TReplaceOperations& operations, const std::function<int()>& step);

// Gives `source` the name `destination`, only if no entry of that name exists, retrying while
// busy. Returns 0 or the error code.
int MoveWithoutReplacing(TReplaceOperations& operations, const std::string& source,
                         const std::string& destination);

// Replaces `target` by `source` so that `target` holds, under its own name, either its old bytes
// or the new ones whatever the replace reports. Returns 0 when it holds the new ones (`source` is
// gone then), else the error code, with the old ones in place and `source` still there. A replace
// that stops half-way is finished or undone by moves retried on any failure for about a second
// each. Only if neither file can be given the name back does `target` stay missing; the old bytes
// are then under ReplacedSiblingPath(target), the new ones still under `source`, and neither is
// deleted. A file already under ReplacedSiblingPath(target) is cleared first only where it holds
// the target's bytes; otherwise nothing is done and kErrorAlreadyExists returned, as it may hold
// the only copy of an earlier content.
int ReplaceKeepingOneVersion(TReplaceOperations& operations, const std::string& source,
                             const std::string& target);

// What a run found of a replace of `target` stopped half-way, and did about it.
enum class TLeftover {
  None,          // nothing under ReplacedSiblingPath(target)
  PutBack,       // `target` was missing and that file has taken its name again
  SpareRemoved,  // a spare copy of `target` (or of `otherCopy`) beside it, deleted
  SpareKept,     // a file beside `target` with other bytes: it may be the only copy of a content
  NotPutBack,    // `target` missing, and that file could not be given its name; it is kept
};

// Before a run changes `target`: gives the file a stopped replace left under
// ReplacedSiblingPath(target) its name back where `target` is missing (retried on any failure for
// about a second); where `target` exists, deletes that file only if its bytes are those of
// `target` or of `otherCopy` (the backup). Never deletes the only copy of a content.
TLeftover RecoverReplaced(TReplaceOperations& operations, const std::string& target,
                          const std::string& otherCopy);

}  // namespace velmora
