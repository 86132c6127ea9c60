#pragma once
// Reading a document's file whole.

#include <string>

#include "platform/file_stream.h"

namespace velmora {

// Every byte of `stream` from its position to its end, asked for in requests of 1024 bytes and
// twice as many each time after, until a read brings nothing. Raises EReadError
// "Unable to read file \"%s\": %s" with `path` and the system's reason when a read fails, so a
// failure part-way is never taken for the end of the file.
std::string ReadWholeStream(THandleStream& stream, const std::string& path);

}  // namespace velmora
