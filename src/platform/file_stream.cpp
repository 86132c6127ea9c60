/*
 * Builds size, exact transfer and block copy on the virtual read, write and seek calls, so a
 * backend supplies only those.
 */
#include "platform/file_stream.h"

#include <algorithm>
#include <memory>

#include "platform/exceptions.h"

namespace velmora {

// Seeking to the end yields the size; the saved position is then restored.
std::int64_t TStream::StreamSize() {
  const std::int64_t position = SeekTo(0, 1);
  const std::int64_t size = SeekTo(0, 2);
  SeekTo(position, 0);
  return size;
}

void TStream::ReadExact(void* buffer, std::uint32_t count) {
  std::uint32_t total = 0;
  while (total < count) {
    const std::uint32_t k = ReadBytes(static_cast<char*>(buffer) + total, count - total);
    // A short transfer is retried for the remainder; only zero bytes stops the loop, and the
    // caller gets the exception after part of the data has moved.
    if (k == 0) break;
    total += k;
  }
  if (total < count) throw EReadError("Stream read error");
}

void TStream::WriteExact(const void* buffer, std::uint32_t count) {
  std::uint32_t total = 0;
  while (total < count) {
    const std::uint32_t k = WriteBytes(static_cast<const char*>(buffer) + total, count - total);
    if (k == 0) break;
    total += k;
  }
  if (total < count) throw EWriteError("Stream write error");
}

std::int64_t TStream::CopyBytesFrom(TStream& source, std::int64_t count) {
  constexpr std::int64_t kBlockSize = 131072;
  // Only a count of 0 rewinds the source; a positive count copies from its current position, and a
  // negative one copies nothing.
  if (count == 0) source.SeekTo(0, 0);
  const std::int64_t blockSize = (count > 0 && count < kBlockSize) ? count : kBlockSize;
  const auto block = static_cast<std::uint32_t>(blockSize);
  // Left uninitialised: every byte is read before it is written out.
  std::unique_ptr<char[]> buffer(new char[block]);
  std::int64_t total = 0;
  if (count == 0) {
    // A failed read ends the loop like the end of the data.
    std::uint32_t k = 0;
    do {
      k = source.ReadBytes(buffer.get(), block);
      if (k > 0) WriteExact(buffer.get(), k);
      total += k;
    } while (k == block);
  } else {
    while (count > 0) {
      // The last block shrinks to what is left: 300000 bytes go as 131072, 131072 and 37856.
      const auto k = static_cast<std::uint32_t>(std::min<std::int64_t>(blockSize, count));
      source.ReadExact(buffer.get(), k);
      WriteExact(buffer.get(), k);
      count -= k;
      total += k;
    }
  }
  return total;
}

}  // namespace velmora
