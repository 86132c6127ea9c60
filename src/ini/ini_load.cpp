// Loading: the file's bytes, its byte-order mark, its text in the working code page, the model.
#include "ini/ini_load.h"

#include <algorithm>
#include <cstring>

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

// A buffer of `capacity` bytes holding the first `used` bytes of `old`. The new bytes are left as
// they come: a read fills them.
std::unique_ptr<char[]> Grown(const std::unique_ptr<char[]>& old, std::size_t used,
                              std::size_t capacity) {
  std::unique_ptr<char[]> grown(new char[capacity]);
  if (used > 0) std::memcpy(grown.get(), old.get(), used);
  return grown;
}

}  // namespace

TFileBytes ReadWholeStream(THandleStream& stream, const std::string& path) {
  // The size is only a hint for the buffer (the file may change meanwhile); one byte more leaves
  // room for the request that finds the end.
  const std::int64_t position = stream.SeekTo(0, 1);
  const std::int64_t size = stream.StreamSize();
  const std::int64_t hint = (position >= 0 && size > position) ? size - position : 0;
  std::size_t capacity = std::max<std::size_t>(static_cast<std::size_t>(hint) + 1, kFirstRequest);
  TFileBytes bytes{std::unique_ptr<char[]>(new char[capacity]), 0};
  std::uint32_t request = kFirstRequest;
  for (;;) {
    if (bytes.size == capacity) {
      capacity = std::max(capacity * 2, bytes.size + request);
      bytes.data = Grown(bytes.data, bytes.size, capacity);
    }
    const auto asked =
        static_cast<std::uint32_t>(std::min<std::size_t>(request, capacity - bytes.size));
    const std::uint32_t got = stream.ReadBytes(bytes.data.get() + bytes.size, asked);
    // A short read is no proof of the end: a read that fails part-way first returns what it got.
    // Only an empty read ends the loop, and the stream's error code tells a failure from the end.
    if (got == 0) break;
    bytes.size += got;
    if (got == asked) request = std::min(request * 2, kLargestRequest);
  }
  if (stream.LastErrorCode() != 0) {
    throw EReadError(FormatMessage(kReadError, path, SystemErrorText(stream.LastErrorCode())));
  }
  return bytes;
}

std::string TCustomIniFile::SetTextFromBytes(std::unique_ptr<char[]> bytes, std::size_t size) {
  const std::string_view view(bytes.get(), size);
  const TByteOrderMark mark = DetectByteOrderMark(view);
  const std::uint32_t ansiCodePage = AnsiCodePage();
  if (IsSameCodePage(*mark.encoding, ansiCodePage)) {
    // The text passes unchanged, so the document can keep the bytes as read.
    SetText(std::move(bytes), view.substr(mark.length));
  } else {
    std::string text(view);
    bytes.reset();
    const std::string failure = DecodeFileText(text, mark, ansiCodePage);
    if (!failure.empty()) {
      SetText(std::string());
      return failure;
    }
    SetText(std::move(text));
  }
  withBom_ = mark.length > 0;
  textEncoding_ = mark.encoding;
  return {};
}

void TIniFile::LoadDocument() {
  SetText(std::string());
  if (!IsExistingFile(documentPath_, true)) {
    withBom_ = false;
    return;
  }
  TFileBytes bytes;
  {
    // Closed before the text is decoded.
    TFileStream stream(documentPath_, OpenForReading);
    bytes = ReadWholeStream(stream, documentPath_);
  }
  const std::string failure = SetTextFromBytes(std::move(bytes.data), bytes.size);
  if (!failure.empty()) throw EReadError(FormatMessage(kReadError, documentPath_, failure));
}

TMemoryIniFile::TMemoryIniFile(std::string_view bytes) : TCustomIniFile({}) {
  std::unique_ptr<char[]> copy(new char[bytes.size()]);
  if (!bytes.empty()) std::memcpy(copy.get(), bytes.data(), bytes.size());
  const std::string failure = SetTextFromBytes(std::move(copy), bytes.size());
  if (!failure.empty()) throw EReadError(failure);
}

}  // namespace velmora
