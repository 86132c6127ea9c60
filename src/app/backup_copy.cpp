#include "app/backup_copy.h"

#include <memory>

#include "platform/exceptions.h"
#include "platform/file_stream.h"
#include "platform/file_system.h"

namespace velmora {

bool CopyFileContents(const std::string& source, const std::string& destination) {
  const std::string temporary = TemporarySiblingPath(destination);
  bool temporaryMade = false;
  bool result = false;
  try {
    TFileStream sourceStream(source, OpenForReading);
    RemoveFile(temporary);  // what an interrupted run may have left
    {
      TFileStream destinationStream(temporary, CreateNewForWriting);
      temporaryMade = true;
      destinationStream.CopyBytesFrom(sourceStream, sourceStream.StreamSize());
      if (destinationStream.FlushToDisk() != 0) throw EWriteError("Stream write error");
    }  // the destination is closed before the source, as it was made after it
    // A backup readable by more people than the file it copies would leak its settings.
    CopyPermissions(source, temporary);
    result = RenameNoReplace(temporary, destination) == 0;
  } catch (...) {
    // Every failure means false; the caller does not look at the reason.
  }
  if (!result && temporaryMade) RemoveFile(temporary);
  return result;
}

}  // namespace velmora
