#pragma once
// Buffered text output on a handle: the only way the tool writes to the console.
// Lines are written as WriteText/WriteConverted pieces closed by EndLine, with CheckIo after each.

#include <cstdint>
#include <string_view>

#include "platform/console.h"

namespace velmora {

// Where a TTextOutput hands its bytes; the real one writes to a handle, tests use a fake.
class TTextSink {
 public:
  virtual ~TTextSink() = default;
  // Returns the number of bytes the system took; 0 on failure.
  virtual std::uint32_t Write(const char* data, std::uint32_t count) = 0;
  virtual bool IsConsole() = 0;
};

class THandleSink : public TTextSink {
 public:
  explicit THandleSink(TNativeHandle handle) : handle_(handle) {}
  std::uint32_t Write(const char* data, std::uint32_t count) override;
  bool IsConsole() override;

 private:
  TNativeHandle handle_;
};

class TTextOutput {
 public:
  static constexpr std::uint32_t kBufferSize = 256;

  // `codePage` 0 stands for the ANSI code page. `flushAtLineEnd` is set for the standard handles.
  TTextOutput(TTextSink& sink, std::uint32_t codePage, bool flushAtLineEnd);

  // A fixed literal text; its bytes go out unconverted.
  void WriteText(std::string_view text);
  // A counted string (path, message) in the ANSI code page, converted to the stream's code page.
  void WriteConverted(std::string_view text);
  // CR LF; on a flush-at-line-end stream the buffer is then handed to the system.
  void EndLine();
  // Hands whatever the buffer holds to the system.
  void Flush();

 private:
  void Buffer(std::string_view bytes);

  TTextSink& sink_;
  std::uint32_t codePage_;
  bool flushAtLineEnd_;
  char buffer_[kBufferSize];
  std::uint32_t position_ = 0;
};

// The pending I/O error number of the process (0: none). A failed write-out sets 101.
std::uint16_t PendingIoError();
void SetPendingIoError(std::uint16_t code);

// Raises EInOutError for a pending error (clearing it first); does nothing otherwise.
void CheckIo();

// The process's two text outputs, made ready by RunProgram before the main body runs.
TTextOutput& StandardOutput();
TTextOutput& StandardError();

}  // namespace velmora

namespace velmora {

// Writes one line: a fixed label, then a counted string, then the line end, checking each piece.
void WriteLabelledLine(TTextOutput& output, std::string_view label, std::string_view value);

// Writes one line of fixed text, then the line end, checking each piece.
inline void WriteLine(TTextOutput& output, std::string_view text) {
  WriteLabelledLine(output, text, {});
}

}  // namespace velmora
