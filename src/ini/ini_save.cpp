// Saving: the layout's text, encoded for the file, written all or nothing through a temporary
// file beside it, then the model rebuilt from the text written.
#include <memory>

#include "ini/ini_encoding.h"
#include "ini/ini_file.h"
#include "platform/code_page.h"
#include "platform/exceptions.h"
#include "platform/file_stream.h"
#include "platform/file_system.h"
#include "platform/path_rules.h"

namespace velmora {
namespace {

constexpr const char* kCreateError = "Unable to create file \"%s\": %s";
constexpr std::int32_t kPathNotFound = 3;
// Pieces handed to the file (and converted, when the file's encoding needs it) at a time.
constexpr std::size_t kPieceSize = 1u << 20;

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

// The end of the piece of `text` that starts at `begin`: just after a line feed, so no character
// is cut in two, or the end of the text.
std::size_t PieceEnd(std::string_view text, std::size_t begin) {
  if (text.size() - begin <= kPieceSize) return text.size();
  const std::size_t lineFeed = text.find('\n', begin + kPieceSize);
  return lineFeed == std::string_view::npos ? text.size() : lineFeed + 1;
}

// Hands `bytes` to the stream in calls it can count (a single line may be longer than that).
void WriteBytes(TStream& stream, std::string_view bytes) {
  constexpr std::size_t kLargestWrite = std::size_t{1} << 30;
  for (std::size_t done = 0; done < bytes.size(); done += kLargestWrite) {
    const std::string_view part = bytes.substr(done, kLargestWrite);
    stream.WriteExact(part.data(), static_cast<std::uint32_t>(part.size()));
  }
}

// Writes the mark when `withBom`, then `text` converted into `encoding`, in large pieces. Raises
// EWriteError when a write stops short, or when a character of `text` has no exact form in the
// encoding (the message then names `path`).
void WriteText(TStream& stream, std::string_view text, const TEncoding& encoding, bool withBom,
               const std::string& path) {
  const std::uint32_t ansiCodePage = AnsiCodePage();
  const bool converted = !IsSameCodePage(encoding, ansiCodePage);
  if (withBom && !encoding.Preamble().empty()) WriteBytes(stream, encoding.Preamble());
  std::string buffer;
  for (std::size_t begin = 0, end = 0; begin < text.size(); begin = end) {
    end = PieceEnd(text, begin);
    std::string_view piece = text.substr(begin, end - begin);
    if (converted) {
      buffer.clear();
      if (!EncodeFileText(piece, encoding, ansiCodePage, buffer)) {
        throw EWriteError(FormatMessage("Unable to write file \"%s\": %s", path,
                                        "the text has characters the file's encoding lacks"));
      }
      piece = buffer;
    }
    WriteBytes(stream, piece);
  }
}

}  // namespace

void TIniFile::Save() {
  std::string text = LayoutText(sections_);
  // A text that begins with the bytes of a byte-order mark (a line that had blank lines or blanks
  // ahead of it) would be read back as marked text of another encoding; an empty line first keeps
  // it what it is.
  if (!withBom_ && DetectByteOrderMark(text).length > 0) text.insert(text.begin(), {'\r', '\n'});

  const std::string directory = PathDirectoryPart(documentPath_);
  if (!directory.empty() && !CreateDirectoryTree(directory)) {
    throw EInOutError(FormatMessage("Could not create directory \"%s\"", directory), kPathNotFound);
  }
  // A link stays a link: the file it points to is the one replaced.
  const std::string target = ResolveWriteTarget(documentPath_);
  if (const int code = ProbeWritable(target); code != 0) {
    throw EFCreateError(FormatMessage(kCreateError, documentPath_, SystemErrorText(code)));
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
      // The user knows the document, not the temporary name.
      throw EFCreateError(FormatMessage(kCreateError, documentPath_, ReasonOf(e, temporaryPath)));
    }
    const TEncoding* encoding = textEncoding_ != nullptr ? textEncoding_ : TEncoding::Ansi();
    WriteText(*stream, text, *encoding, withBom_, documentPath_);
    if (stream->FlushToDisk() != 0) throw EWriteError("Stream write error");
  }
  if (const int code = ReplaceFileDurably(temporaryPath, target); code != 0) {
    throw EFCreateError(FormatMessage(kCreateError, documentPath_, SystemErrorText(code)));
  }
  temporary.Keep();
  RebuildFrom(std::move(text));
}

}  // namespace velmora
