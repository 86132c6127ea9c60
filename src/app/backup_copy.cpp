#include "app/backup_copy.h"

#include <memory>

#include "platform/exceptions.h"
#include "platform/failure_words.h"
#include "platform/file_access.h"
#include "platform/file_stream.h"
#include "platform/file_system.h"

namespace velmora {
namespace {

constexpr const char* kCreateError = "Unable to create file \"%s\": %s";

// The system's reason behind a failed transfer of `stream`, else the message raised for it.
std::string ReasonOf(const THandleStream& stream, const Exception& raised) {
  return stream.LastErrorCode() != 0 ? SystemErrorText(stream.LastErrorCode()) : raised.Message();
}

// The user knows the backup, not the temporary name it is written under first.
[[noreturn]] void RaiseCreateError(const std::string& destination, const std::string& reason) {
  throw EFCreateError(FormatMessage(kCreateError, destination, reason));
}

// The bytes, the access and the name for the temporary copy; every failure raises.
void WriteCopy(TFileStream& source, const std::string& temporary, const std::string& destination) {
  const auto raise = [&](const std::string& reason) { RaiseCreateError(destination, reason); };
  {
    std::unique_ptr<TFileStream> copy;
    try {
      copy = std::make_unique<TFileStream>(temporary, CreateNewForWriting);
    } catch (const EFCreateError& e) {
      std::string reason = e.Message().substr(FormatMessage(kCreateError, temporary, "").size());
      if (MeansNoPermission(e.SystemCode())) {
        reason = WithAdvice(reason, UnwritableFolderAdvice(destination));
      }
      RaiseCreateError(destination, reason);
    }
    // Before the first byte: a backup readable by more people than the file it copies would leak
    // its settings.
    if (const int code = CopyAccessRights(source.Path(), *copy); code != 0) {
      raise(SystemErrorText(code));
    }
    try {
      copy->CopyBytesFrom(source, source.StreamSize());
    } catch (const EReadError& e) {
      throw EReadError(
          FormatMessage("Unable to read file \"%s\": %s", source.Path(), ReasonOf(source, e)));
    } catch (const EWriteError& e) {
      raise(ReasonOf(*copy, e));
    }
    if (const int code = copy->FlushToDisk(); code != 0) raise(SystemErrorText(code));
  }  // closed before it is renamed, and before the source, as it was made after it
  if (const int code = RenameNoReplace(temporary, destination); code != 0) {
    raise(SystemErrorText(code));
  }
}

}  // namespace

void CopyFileContents(const std::string& source, const std::string& destination) {
  // A folder or a link left at the name would make the copy's last step fail after all the work;
  // the user is told what stands there instead.
  if (IsObstructed(destination)) RaiseCreateError(destination, ObstructionWords(destination));
  const std::string temporary = TemporarySiblingPath(destination);
  TFileStream sourceStream(source, OpenForReading);
  RemoveFile(temporary);  // what an interrupted run may have left
  try {
    WriteCopy(sourceStream, temporary, destination);
  } catch (...) {
    // All or nothing: the part-made copy goes; the error is the caller's to report.
    RemoveFile(temporary);
    throw;
  }
}

}  // namespace velmora
