#pragma once
// Reading a document's file whole.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file_stream.h"

namespace velmora {

// Bytes read from a file, in a buffer that was not filled with anything ahead of the read.
struct TFileBytes {
  std::unique_ptr<char[]> data;  // null when nothing was read
  std::size_t size = 0;

  std::string_view View() const { return {data.get(), size}; }
};

// Every byte of `stream` from its position to its end, asked for in requests of 1024 bytes and
// twice as many each time after, until a read brings nothing. Raises EReadError
// "Unable to read file \"%s\": %s" with `path` and the system's reason when a read fails, so a
// failure part-way is never taken for the end of the file.
TFileBytes ReadWholeStream(THandleStream& stream, const std::string& path);

}  // namespace velmora
