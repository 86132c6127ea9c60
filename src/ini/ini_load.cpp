// Loading: the file's bytes, its byte-order mark, its text in the working code page, the model.
#include "ini/ini_load.h"

#include <algorithm>

#include "ini/ini_encoding.h"
#include "ini/ini_file.h"
#include "platform/code_page.h"
#include "platform/exceptions.h"
#include "platform/file_system.h"

namespace velmora {
namespace {

constexpr const char* kReadError = "Unable to read file \"%s\": %s";
constexpr std::uint32_t kFirstRequest = 1024;
constexpr std::uint32_t kLargestRequest = 1u << 30;

}  // namespace

std::string ReadWholeStream(THandleStream& stream, const std::string& path) {
  // The size is only a hint for the buffer (the file may change meanwhile); one byte more leaves
  // room for the request that finds the end.
  const std::int64_t position = stream.SeekTo(0, 1);
  const std::int64_t size = stream.StreamSize();
  const std::int64_t hint = (position >= 0 && size > position) ? size - position : 0;
  std::string buffer(std::max<std::size_t>(static_cast<std::size_t>(hint) + 1, kFirstRequest),
                     '\0');
  std::size_t used = 0;
  std::uint32_t request = kFirstRequest;
  for (;;) {
    if (used == buffer.size()) buffer.resize(std::max(buffer.size() * 2, used + request));
    const auto asked =
        static_cast<std::uint32_t>(std::min<std::size_t>(request, buffer.size() - used));
    const std::uint32_t got = stream.ReadBytes(buffer.data() + used, asked);
    // A short read is no proof of the end: a read that fails part-way first returns what it got.
    // Only an empty read ends the loop, and the stream's error code tells a failure from the end.
    if (got == 0) break;
    used += got;
    if (got == asked) request = std::min(request * 2, kLargestRequest);
  }
  if (stream.LastErrorCode() != 0) {
    throw EReadError(FormatMessage(kReadError, path, SystemErrorText(stream.LastErrorCode())));
  }
  buffer.resize(used);
  return buffer;
}

void TIniFile::LoadDocument() {
  sections_.clear();
  if (!IsExistingFile(documentPath_, true)) {
    withBom_ = false;
    return;
  }
  std::string bytes;
  {
    // Closed before the model is built.
    TFileStream stream(documentPath_, OpenForReading);
    bytes = ReadWholeStream(stream, documentPath_);
  }
  const TByteOrderMark mark = DetectByteOrderMark(bytes);
  const std::string failure = DecodeFileText(bytes, mark, AnsiCodePage());
  if (!failure.empty()) throw EReadError(FormatMessage(kReadError, documentPath_, failure));
  withBom_ = mark.length > 0;
  textEncoding_ = mark.encoding;
  RebuildFrom(std::move(bytes));
}

}  // namespace velmora
