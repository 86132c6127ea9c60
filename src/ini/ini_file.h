#pragma once
// The INI document: an ordered model of sections and entries bound to one file, loaded whole,
// changed by SetValue, and written back whole in one fixed layout.
//
// Names and values in the model are views into text the document owns: the text it loaded, the
// lines its saves read back, and copies of what SetValue was given. A section or entry must not be
// kept across a Save, which may replace it.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ini/ini_text.h"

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
  // The code page the file's bytes are in: the working code page for ANSI, else 65001, 1200, 1201.
  std::uint32_t CodePage() const;

 private:
  TEncoding(Kind kind, std::string preamble) : kind_(kind), preamble_(std::move(preamble)) {}
  Kind kind_;
  std::string preamble_;
};

// One entry: a comment line (KeyName begins with ';', KeyValue empty), a key line, or a loose line
// (a line without '=': empty KeyName, the trimmed line as KeyValue, Loose set). A key line that
// began with '=' also has an empty KeyName, but is not loose.
struct TIniFileKey {
  std::string_view KeyName;
  std::string_view KeyValue;
  bool Loose = false;
};

// The entries of one section in file order; it owns them. Entries are only ever appended.
using TIniFileKeyList = std::vector<TIniFileKey>;

enum class TSectionKind : std::uint8_t {
  Header,          // made from a "[name]" line or by SetValue; written with its brackets
  LeadingComment,  // made from a comment line ahead of every header; named by that line
  Headerless,      // the lines ahead of the first header or comment line; no name, never found
};

struct TIniFileSection {
  std::string_view SectionName;  // between the brackets, untrimmed; may be empty
  TSectionKind Kind = TSectionKind::Header;
  TIniFileKeyList Entries;
};

// The sections of one document in file order; it owns them. Sections are only ever appended.
using TIniFileSectionList = std::vector<TIniFileSection>;

// The model the lines of `text` describe (lines cut by SplitLines). Blank lines leave nothing;
// every other line becomes a section or an entry, in order. The names and values are views into
// `text`.
TIniFileSectionList ParseLines(std::string_view text);

class TCustomIniFile {
 public:
  virtual ~TCustomIniFile() = default;
  TCustomIniFile(const TCustomIniFile&) = delete;
  TCustomIniFile& operator=(const TCustomIniFile&) = delete;

  // The encoding the file was read in; null until an existing file has been loaded.
  const TEncoding* TextEncoding() const { return textEncoding_; }
  const std::string& DocumentPath() const { return documentPath_; }
  const TIniFileSectionList& Sections() const { return sections_; }

  // The first header section whose name matches (ASCII letters without regard to case); null when
  // none, and always null for an empty name or one that begins with ';'. The model changes only
  // through SetValue, which keeps track of what it changed, so these give no write access.
  const TIniFileSection* FindSection(std::string_view name) const;
  // The first entry of `entries` whose KeyName matches; null when none, and always null for an
  // empty name or one that begins with ';'.
  static const TIniFileKey* FindKey(const TIniFileKeyList& entries, std::string_view name);

 protected:
  explicit TCustomIniFile(std::string path) : documentPath_(std::move(path)) {}

  // Makes `text` the document's text and the model the one it describes. `storage` holds the text
  // (`text` lies within it) and lives as long as the document.
  void ParseDocument(std::unique_ptr<char[]> storage, std::string_view text);
  void ParseDocument(std::string text);
  // Sets `key` in the header section `section`, appending either when missing, and records the
  // change for the rebuild after the next save. Neither name may be empty.
  void ChangeValue(std::string_view section, std::string_view key, std::string_view value);
  // Brings the model to what parsing its own layout gives, as a save that has just written that
  // layout must. Only what ChangeValue changed since the last rebuild can read back otherwise;
  // everything else was itself parsed from text and reads back as it is.
  void RebuildChanged();

  const TEncoding* textEncoding_ = nullptr;
  std::string documentPath_;
  TIniFileSectionList sections_;

 private:
  // A section ChangeValue added (entry kWholeSection), or an entry whose value it set or which
  // it added.
  struct TChange {
    std::size_t section;
    std::size_t entry;
    auto operator<=>(const TChange&) const = default;
  };
  static constexpr std::size_t kWholeSection = static_cast<std::size_t>(-1);

  // A copy of `text` that lives until the next rebuild.
  std::string_view Keep(std::string_view text);

  std::unique_ptr<char[]> fileText_;  // the bytes the model was first parsed from
  std::deque<std::string> texts_;     // decoded file text, lines rebuilds read back; never moved
  std::deque<std::string> pieces_;    // names and values given since the last rebuild
  std::vector<TChange> changes_;      // what ChangeValue changed since the last rebuild
};

class TIniFile : public TCustomIniFile {
 public:
  // Loads the file at `path` (a missing file gives an empty document). Raises EFOpenError when it
  // exists but cannot be opened, EReadError when it cannot be read whole or its text cannot pass
  // into the working code page unchanged.
  explicit TIniFile(const std::string& path);
  ~TIniFile() override;  // writes nothing

  bool WithBom() const { return withBom_; }

  // Sets `key` in `section` (either created at the end when missing), then saves. With an empty
  // section or key nothing changes, but the file is still saved. Raises what Save raises; the
  // change then stays in memory.
  void SetValue(const std::string& section, const std::string& key, const std::string& value);

  // Writes the whole document to its file in the fixed layout, all or nothing, then rebuilds the
  // model from the text written. The file keeps its old content on every failure and no temporary
  // file is left behind. Raises EInOutError when its directory cannot be made, EFCreateError when
  // the file cannot be replaced (read-only, locked, a directory, no room for the new name),
  // EWriteError when writing stops short or the text has no exact form in the file's encoding.
  void Save();

  // Chooses the encoding (and mark) of later saves; null means the working code page.
  void SetTextEncoding(const TEncoding* encoding, bool withBom);

 private:
  void LoadDocument();

  bool withBom_ = false;
};

}  // namespace velmora
