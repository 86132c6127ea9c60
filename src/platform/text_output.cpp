/*
 * Collects output in a fixed buffer and passes it to a sink when the buffer overflows, at a line
 * end if so configured, or on an explicit flush. A failed write is not thrown at once but recorded
 * in one error number shared by every output of the process. While it is set, the writing methods
 * drop their text, until CheckIo clears it and throws.
 */
#include "platform/text_output.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/code_page.h"
#include "platform/exceptions.h"

namespace velmora {
namespace {

constexpr std::uint16_t kIoErrorDiskFull = 101;
std::uint16_t pendingIoError = 0;

// Code pages in which a console may count characters rather than bytes, so a short count from
// the console is not a failure.
bool IsCharacterCountingCodePage(std::uint32_t cp) {
  switch (cp) {
    case 1200:
    case 1201:
    case 12000:
    case 12001:
    case 65000:
    case 65001:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::uint32_t THandleSink::Write(const char* data, std::uint32_t count) {
  return WriteToHandle(handle_, data, count);
}

bool THandleSink::IsConsole() { return IsConsoleHandle(handle_); }

TTextOutput::TTextOutput(TTextSink& sink, std::uint32_t codePage, bool flushAtLineEnd)
    : sink_(sink), codePage_(codePage), flushAtLineEnd_(flushAtLineEnd) {}

void TTextOutput::WriteText(std::string_view text) {
  if (pendingIoError != 0) return;
  Buffer(text);
}

void TTextOutput::WriteConverted(std::string_view text) {
  if (pendingIoError != 0 || text.empty()) return;
  if (codePage_ == 0 || codePage_ == AnsiCodePage()) {
    Buffer(text);
  } else {
    // Only text is converted, before buffering, so a flush may split a converted character between
    // two writes.
    Buffer(ConvertForConsole(text, codePage_));
  }
}

void TTextOutput::EndLine() {
  if (pendingIoError != 0) return;
  Buffer("\r\n");
  if (flushAtLineEnd_) Flush();
}

void TTextOutput::Buffer(std::string_view bytes) {
  // With 250 bytes held, 10 more are split: 6 fill the buffer and go out, 4 stay. A text that
  // fills it exactly waits for the next flush.
  while (bytes.size() > kBufferSize - position_) {
    const std::uint32_t fits = kBufferSize - position_;
    std::memcpy(buffer_ + position_, bytes.data(), fits);
    position_ = kBufferSize;
    bytes.remove_prefix(fits);
    Flush();
  }
  std::memcpy(buffer_ + position_, bytes.data(), bytes.size());
  position_ += static_cast<std::uint32_t>(bytes.size());
}

void TTextOutput::Flush() {
  if (position_ == 0) return;
  std::uint32_t written = sink_.Write(buffer_, position_);
  // The code page is queried only after a short count from a console; files and pipes must take
  // every byte.
  if (written < position_ && sink_.IsConsole() &&
      IsCharacterCountingCodePage(ConsoleOutputCodePage())) {
    written = position_;
  }
  if (written != position_) pendingIoError = kIoErrorDiskFull;
  // The bytes of a failed write are dropped, never written again.
  position_ = 0;
}

std::uint16_t PendingIoError() { return pendingIoError; }
void SetPendingIoError(std::uint16_t code) { pendingIoError = code; }

void CheckIo() {
  if (pendingIoError == 0) return;
  const std::uint16_t code = pendingIoError;
  // Cleared before the throw, so output made while the exception is handled is not suppressed.
  pendingIoError = 0;
  throw EInOutError("Disk Full", code);
}

}  // namespace velmora

namespace velmora {

void WriteLabelledLine(TTextOutput& output, std::string_view label, std::string_view value) {
  output.WriteText(label);
  CheckIo();
  output.WriteConverted(value);
  CheckIo();
  output.EndLine();
  CheckIo();
}

}  // namespace velmora
