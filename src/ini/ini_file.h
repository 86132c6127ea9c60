#pragma once
// The INI document: an ordered model of sections and entries bound to one file, loaded whole,
// changed by SetValue, and written back whole in one fixed layout.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velmora {

// The encodings a document can be read and written in. Process-wide, never released.
class TEncoding {
 public:
  enum class Kind { Ansi, Utf8, Utf16Le, Utf16Be };
  static const TEncoding* Ansi();
  static const TEncoding* Utf8();
  static const TEncoding* Utf16Le();
  static const TEncoding* Utf16Be();

  Kind GetKind() const { return kind_; }
  // The byte-order mark written ahead of the text when the document has one; empty for ANSI.
  const std::string& Preamble() const { return preamble_; }

 private:
  TEncoding(Kind kind, std::string preamble) : kind_(kind), preamble_(std::move(preamble)) {}
  Kind kind_;
  std::string preamble_;
};

// One entry: a comment line (KeyName begins with ';'), a key line, or a loose line (empty
// KeyName, the line's text as KeyValue).
struct TIniFileKey {
  std::string KeyName;
  std::string KeyValue;
};

using TIniFileKeyList = std::vector<std::unique_ptr<TIniFileKey>>;

struct TIniFileSection {
  std::string SectionName;
  TIniFileKeyList Entries;
};

using TIniFileSectionList = std::vector<std::unique_ptr<TIniFileSection>>;

// True when `text` is not empty and its first byte is ';'.
bool IsCommentLine(std::string_view text);

// Cuts text into lines: CR LF, a lone CR and a lone LF each end one line.
std::vector<std::string> SplitLines(std::string_view text);

class TCustomIniFile {
 public:
  virtual ~TCustomIniFile() = default;
  TCustomIniFile(const TCustomIniFile&) = delete;
  TCustomIniFile& operator=(const TCustomIniFile&) = delete;

  const TEncoding* TextEncoding() const { return textEncoding_; }
  const std::string& DocumentPath() const { return documentPath_; }
  const TIniFileSectionList& Sections() const { return sections_; }

  // First section whose name matches (ASCII letters without regard to case); null when none.
  TIniFileSection* FindSection(std::string_view name) const;
  // First entry of `entries` whose KeyName matches; null when none.
  static TIniFileKey* FindKey(const TIniFileKeyList& entries, std::string_view name);

 protected:
  explicit TCustomIniFile(std::string path) : documentPath_(std::move(path)) {}

  const TEncoding* textEncoding_ = nullptr;
  std::string documentPath_;
  TIniFileSectionList sections_;
};

class TIniFile : public TCustomIniFile {
 public:
  // Loads the file at `path` (a missing file gives an empty document). Raises EFOpenError when it
  // exists but cannot be opened, EReadError when it cannot be read whole or its text cannot pass
  // into the working code page unchanged.
  explicit TIniFile(const std::string& path);
  ~TIniFile() override;  // writes nothing

  bool WithBom() const { return withBom_; }

  // Replaces the whole model by the one `lines` describe.
  void ParseLines(const std::vector<std::string>& lines);

  // Sets `key` in `section` (either created at the end when missing), then saves.
  void SetValue(const std::string& section, const std::string& key, const std::string& value);

  // Writes the whole document to its file in the fixed layout, all or nothing, then rebuilds the
  // model from the lines written. Raises EFCreateError when the file cannot be replaced,
  // EInOutError when its directory cannot be made, EWriteError when writing stops short; the file
  // then keeps its old content.
  void Save();

  // Chooses the encoding (and mark) of later saves.
  void SetTextEncoding(const TEncoding* encoding, bool withBom);

 private:
  void LoadDocument();

  bool withBom_ = false;
};

}  // namespace velmora
