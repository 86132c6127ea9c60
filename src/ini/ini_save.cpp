// Saving: the layout's lines, encoded for the file, written all or nothing through a temporary
// file beside it; the document then stands for what the text written reads back as.
#include <algorithm>
#include <cstring>
#include <memory>

#include "ini/ini_encoding.h"
#include "ini/ini_file.h"
#include "ini/ini_layout.h"
#include "platform/code_page.h"
#include "platform/exceptions.h"
#include "platform/failure_words.h"
#include "platform/file_access.h"
#include "platform/file_stream.h"
#include "platform/file_system.h"
#include "platform/path_rules.h"
#include "platform/replace_file.h"

namespace velmora {
namespace {

constexpr const char* kCreateError = "Unable to create file \"%s\": %s";
constexpr std::int32_t kPathNotFound = 3;
// Bytes handed to the file (and converted, when the file's encoding needs it) at a time: few
// writes even for a large file, and little memory beside the document for a small one.
constexpr std::size_t kPieceSize = 1u << 18;
constexpr std::size_t kFirstPiece = 1u << 9;

// Removes the temporary file on every path out of Save but the one that gave it the real name.
class TTemporaryFile {
 public:
  explicit TTemporaryFile(std::string path) : path_(std::move(path)) {}
  ~TTemporaryFile() {
    if (!path_.empty()) RemoveFile(path_);
  }
  TTemporaryFile(const TTemporaryFile&) = delete;
  TTemporaryFile& operator=(const TTemporaryFile&) = delete;
  void Keep() { path_.clear(); }

 private:
  std::string path_;
};

// The system's reason in the message `e` gives for the temporary file at `path`; the whole message
// when it has another form.
std::string ReasonOf(const EFCreateError& e, const std::string& path) {
  const std::string prefix = FormatMessage(kCreateError, path, "");
  const std::string& message = e.Message();
  return message.starts_with(prefix) ? message.substr(prefix.size()) : message;
}

// A write to the new text of the document at `path` that the system stopped (a full disk): the
// document and the system's reason.
std::string StreamWriteError(const std::string& path, int code) {
  return FormatMessage("Stream write error on \"%s\": %s", path, SystemErrorText(code));
}

// Hands `bytes` to the stream in calls it can count (a single line may be longer than that).
void WriteBytes(TStream& stream, std::string_view bytes) {
  constexpr std::size_t kLargestWrite = std::size_t{1} << 30;
  for (std::size_t done = 0; done < bytes.size(); done += kLargestWrite) {
    const std::string_view part = bytes.substr(done, kLargestWrite);
    stream.WriteExact(part.data(), static_cast<std::uint32_t>(part.size()));
  }
}

// Writes the layout's lines to a stream as they come, converted into the file's encoding, in
// pieces of at most kPieceSize that end after a line (a longer line is a piece of its own), so no
// character is cut in two. The whole text is never held: the model is its only copy.
class TLayoutWriter {
 public:
  // Writes the mark first when `withBom`. `path` names the document in errors. `check`, when
  // given, reads everything written, in the working code page.
  // `expectedSize` is about the size of the layout, so the buffer seldom has to grow.
  TLayoutWriter(TStream& stream, const TEncoding& encoding, bool withBom, const std::string& path,
                TSaveCheck* check, std::size_t expectedSize)
      : stream_(stream),
        encoding_(encoding),
        ansiCodePage_(AnsiCodePage()),
        converted_(!IsSameCodePage(encoding, ansiCodePage_)),
        path_(path),
        check_(check),
        firstPiece_(std::clamp(expectedSize, kFirstPiece, kPieceSize)) {
    if (withBom && !encoding.Preamble().empty()) {
      if (check_ != nullptr) check_->Read(encoding.Preamble());
      WriteBytes(stream_, encoding.Preamble());
    }
  }

  // Small enough to be inlined where each kind of line is made, so the fixed pieces ("[", "=")
  // are copied as the constants they are.
  void operator()(const TLayoutLine& line) {
    const std::size_t size =
        line.first.size() + line.second.size() + line.third.size() + kLineBreak.size();
    if (size > capacity_ - used_) MakeRoom(size);
    char* out = buffer_.get() + used_;
    out = Put(out, line.first);
    out = Put(out, line.second);
    out = Put(out, line.third);
    Put(out, kLineBreak);
    used_ += size;
  }

  // Writes what is left. Raises EWriteError when a write stops short, or when a character has no
  // exact form in the encoding (the message then names the document).
  void Finish() { Flush(); }

 private:
  static char* Put(char* out, std::string_view piece) {
    if (!piece.empty()) std::memcpy(out, piece.data(), piece.size());
    return out + piece.size();
  }

  // Makes room for a line of `size` bytes. The buffer starts small and doubles up to kPieceSize
  // (or the line's size), so a small document never pays for a large buffer; once it is that
  // large, the lines held are written out instead.
  void MakeRoom(std::size_t size) {
    if (capacity_ < kPieceSize) {
      Grow(std::min(std::max(kPieceSize, size),
                    std::max({used_ + size, 2 * capacity_, firstPiece_})));
      if (size <= capacity_ - used_) return;
    }
    Flush();
    if (size > capacity_) Grow(size);
  }

  // A buffer of `capacity` bytes that holds the lines held so far.
  void Grow(std::size_t capacity) {
    std::unique_ptr<char[]> buffer(new char[capacity]);
    if (used_ > 0) std::memcpy(buffer.get(), buffer_.get(), used_);
    buffer_ = std::move(buffer);
    capacity_ = capacity;
  }

  void Flush() {
    if (used_ == 0) return;
    std::string_view piece(buffer_.get(), used_);
    if (check_ != nullptr) check_->Read(piece);
    if (converted_) {
      encoded_.clear();
      if (!EncodeFileText(piece, encoding_, ansiCodePage_, encoded_)) {
        throw EWriteError(FormatMessage("Unable to write file \"%s\": %s", path_,
                                        "the text has characters the file's encoding lacks"));
      }
      piece = encoded_;
    }
    WriteBytes(stream_, piece);
    used_ = 0;
  }

  TStream& stream_;
  const TEncoding& encoding_;
  const std::uint32_t ansiCodePage_;
  const bool converted_;
  const std::string& path_;
  TSaveCheck* const check_;
  const std::size_t firstPiece_;
  std::unique_ptr<char[]> buffer_;  // lines not yet written; only ever written into
  std::size_t capacity_ = 0;
  std::size_t used_ = 0;
  std::string encoded_;  // those lines in the file's encoding, when it differs
};

// A stream that keeps what is written to it, for a document that lives in memory.
class TStringStream final : public TStream {
 public:
  explicit TStringStream(std::string& bytes) : bytes_(bytes) {}
  std::uint32_t ReadBytes(void*, std::uint32_t) override { return 0; }
  std::uint32_t WriteBytes(const void* buffer, std::uint32_t count) override {
    bytes_.append(static_cast<const char*>(buffer), count);
    return count;
  }
  std::int64_t SeekTo(std::int64_t, int) override {
    return static_cast<std::int64_t>(bytes_.size());
  }

 private:
  std::string& bytes_;
};

// Keeps what a save hands its check.
class TTextCollector final : public TSaveCheck {
 public:
  explicit TTextCollector(std::string& text) : text_(text) {}
  void Read(std::string_view piece) override { text_.append(piece); }
  void Finish() override {}

 private:
  std::string& text_;
};

}  // namespace

std::string TCustomIniFile::TextToSave() const {
  std::string bytes;
  std::string text;
  TStringStream stream(bytes);
  TTextCollector collector(text);
  WriteLayout(stream, &collector);
  return text;
}

std::size_t TCustomIniFile::SourceOfSavedLine(std::size_t number) const {
  // Counts the lines as a save hands them to its check.
  struct TLineCounter {
    std::size_t wanted;
    std::size_t count = 0;
    std::size_t found = kNoOffset;

    void operator()(const TLayoutLine& line) {
      if (!line.verbatim || line.first.empty()) {
        if (++count == wanted) found = line.source;
        return;
      }
      for (TLineCutter cutter(line.first); !cutter.Done();) {
        const std::size_t begin = static_cast<std::size_t>(cutter.Position() - line.first.data());
        cutter.Next();
        if (++count == wanted) found = line.source + begin;
      }
    }
  } counter{number};
  EmitLayout(Text(), edits_, withBom_, counter);
  return counter.found;
}

void TCustomIniFile::WriteLayout(TStream& stream, TSaveCheck* check) const {
  const TEncoding* encoding = textEncoding_ != nullptr ? textEncoding_ : TEncoding::Ansi();
  // The layout is about as long as the text: blank lines and blanks go, CR LF line ends come.
  const std::string_view text = Text();
  TLayoutWriter writer(stream, *encoding, withBom_, documentPath_, check,
                       text.size() + text.size() / 8 + 256);
  EmitLayout(text, edits_, withBom_, writer);
  writer.Finish();
}

std::string TMemoryIniFile::Save(TSaveCheck* check) {
  std::string bytes;
  TStringStream stream(bytes);
  WriteLayout(stream, check);
  if (check != nullptr) check->Finish();
  MarkSaved();
  return bytes;
}

void TIniFile::Save(TSaveCheck* check) {
  const std::string directory = PathDirectoryPart(documentPath_);
  if (!directory.empty() && !CreateDirectoryTree(directory)) {
    throw EInOutError(FormatMessage("Could not create directory \"%s\"", directory), kPathNotFound);
  }
  // A link stays a link: the file it points to is the one replaced.
  const std::string target = ResolveWriteTarget(documentPath_);
  if (const int code = ProbeWritable(target); code != 0) {
    std::string reason = SystemErrorText(code);
    if (IsReadOnlyFile(target)) reason = WithAdvice(reason, ReadOnlyFileAdvice(documentPath_));
    throw EFCreateError(FormatMessage(kCreateError, documentPath_, reason), code);
  }
  const std::string temporaryPath = TemporarySiblingPath(target);
  // A run that was stopped part-way may have left its temporary file.
  RemoveFile(temporaryPath);
  TTemporaryFile temporary(temporaryPath);
  {
    std::unique_ptr<TFileStream> stream;
    try {
      stream = std::make_unique<TFileStream>(temporaryPath, CreateNewForWriting);
    } catch (const EFCreateError& e) {
      // The user knows the document, not the temporary name; where the rights refused it, the
      // folder is at fault, as the document itself could be written.
      std::string reason = ReasonOf(e, temporaryPath);
      if (MeansNoPermission(e.SystemCode())) {
        reason = WithAdvice(reason, UnwritableFolderAdvice(temporaryPath));
      }
      throw EFCreateError(FormatMessage(kCreateError, documentPath_, reason), e.SystemCode());
    }
    // Set on the open file before its content: who may read and write the document stays as it
    // was, for the new text too from its first byte on, or the save fails.
    if (const int code = CopyAccessRights(target, *stream); code != 0) {
      throw EFCreateError(FormatMessage(kCreateError, documentPath_, SystemErrorText(code)));
    }
    try {
      WriteLayout(*stream, check);
    } catch (const EWriteError&) {
      if (stream->LastErrorCode() == 0) throw;
      throw EWriteError(StreamWriteError(documentPath_, stream->LastErrorCode()));
    }
    if (const int code = stream->FlushToDisk(); code != 0) {
      throw EWriteError(StreamWriteError(documentPath_, code));
    }
  }
  if (check != nullptr) check->Finish();
  if (const int code = ReplaceFileDurably(temporaryPath, target); code != 0) {
    if (!IsExistingFile(target, false)) {
      // A replace stopped half-way that could be neither finished nor undone: no file holding one
      // of the two contents is deleted, and the error says where the old one is (the new one
      // where the system lost the old one).
      temporary.Keep();
      const std::string replaced = ReplacedSiblingPath(target);
      throw EFileMissing(target, IsExistingFile(replaced, false) ? replaced : temporaryPath);
    }
    throw EFCreateError(FormatMessage(kCreateError, documentPath_, SystemErrorText(code)));
  }
  temporary.Keep();
  MarkSaved();
}

}  // namespace velmora
