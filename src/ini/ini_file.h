#pragma once
// The INI document: the text of one file, loaded whole, with the changes made to it, written back
// whole in one fixed layout. Its ordered model of sections and entries is made from the text when
// asked for.
//
// Names and values in the model are views into text the document owns. A section or entry must not
// be kept across a change or a save.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ini/ini_edits.h"
#include "ini/ini_text.h"

namespace velmora {

// The encodings a document can be read and written in. Process-wide, never released.
class TEncoding {
 public:
  enum class TKind { Ansi, Utf8, Utf16Le, Utf16Be };
  static const TEncoding* Ansi();
  static const TEncoding* Utf8();
  static const TEncoding* Utf16Le();
  static const TEncoding* Utf16Be();

  TKind GetKind() const { return kind_; }
  // The byte-order mark written ahead of the text when the document has one; empty for ANSI.
  const std::string& Preamble() const { return preamble_; }
  // The code page the file's bytes are in: the working code page for ANSI, else 65001, 1200, 1201.
  std::uint32_t CodePage() const;

 private:
  TEncoding(TKind kind, std::string preamble) : kind_(kind), preamble_(std::move(preamble)) {}
  TKind kind_;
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

class TDocumentVisitor;
class TSaveCheck;
class TStream;

class TCustomIniFile {
 public:
  virtual ~TCustomIniFile();
  TCustomIniFile(const TCustomIniFile&) = delete;
  TCustomIniFile& operator=(const TCustomIniFile&) = delete;

  // The encoding the file was read in; null until an existing file has been loaded.
  const TEncoding* TextEncoding() const { return textEncoding_; }
  // True when the file began with a byte-order mark; saving writes one again.
  bool WithBom() const { return withBom_; }
  const std::string& DocumentPath() const { return documentPath_; }
  // Chooses the encoding (and mark) of later saves; null means the working code page.
  void SetTextEncoding(const TEncoding* encoding, bool withBom);

  // The model: every section and entry, the changes not yet saved included. Made when first asked
  // for and kept until the next change; the document's own work never needs it, so a large file
  // costs its text and not a model per line.
  const TIniFileSectionList& Sections() const;
  // The first header section of Sections() whose name matches (ASCII letters without regard to
  // case); null when none, and always null for an empty name or one that begins with ';'.
  const TIniFileSection* FindSection(std::string_view name) const;
  // The first entry of `entries` whose KeyName matches; null when none, and always null for an
  // empty name or one that begins with ';'.
  static const TIniFileKey* FindKey(const TIniFileKeyList& entries, std::string_view name);

  // Sets `key` in the header section `section` without saving: the first section of that name,
  // else a new one at the end; in it the first entry of that name gets `value` and keeps its place
  // and letter case, else a new entry goes after the section's last line. An empty section or key
  // changes nothing.
  void ChangeValue(std::string_view section, std::string_view key, std::string_view value);

  // Finer changes, for callers that place settings by rules of their own. A reference stays valid
  // until the next save.
  //
  // The first header section named `name` that comes ahead of the text line at `before` (sections
  // added ahead of that line included); none for an empty name or one that begins with ';'.
  std::optional<TSectionRef> LocateSection(std::string_view name,
                                           std::size_t before = kNoOffset) const;
  // The first entry of `section` named `name`; none for an empty name or one that begins with ';'.
  std::optional<TEntryRef> LocateKey(const TSectionRef& section, std::string_view name) const;
  // The entry `entry` names, with the value the changes give it; views valid until the next change.
  TIniFileKey EntryAt(const TEntryRef& entry) const;
  void SetEntryValue(const TEntryRef& entry, std::string_view value);
  // A new entry after the last line of `section`; for a section of the text with `aheadOf` given,
  // after its last line ahead of the text line at `aheadOf` (its first line at or after that
  // offset), with every other entry appended to it.
  TEntryRef AppendEntry(const TSectionRef& section, std::string_view key, std::string_view value,
                        std::size_t aheadOf = kNoOffset);
  // A new, empty header section ahead of the header line at offset `before` of the text
  // (kNoOffset: at the end).
  TSectionRef AddSection(std::string_view name, std::size_t before);
  // Lines of the text that saves write exactly as they stand instead of in the layout.
  void KeepVerbatim(const TVerbatimLines& lines);
  // Lines of the text that saves leave out. False, with nothing changed, when some of them are
  // already kept as they stand.
  bool LeaveOut(const TVerbatimLines& lines);
  // The runs of lines kept as they stand or left out, in text order.
  const std::vector<TVerbatimLines>& KeptRuns() const;

  // The text the changes apply to (in the working code page), and the walk over both.
  std::string_view Text() const;
  // What a save would hand its check now (see TSaveCheck): the byte-order mark when one is
  // written, then the layout's text in the working code page.
  std::string TextToSave() const;
  // The offset in Text() of the line that line `number` (from 1) of TextToSave() lays out, or
  // that it is, in a run kept as it stands; kNoOffset for a line the layout or the changes add
  // (an empty line, an added section or entry) and past the last line.
  std::size_t SourceOfSavedLine(std::size_t number) const;
  void Walk(TDocumentVisitor& visitor) const;

 protected:
  explicit TCustomIniFile(std::string path);

  // Makes `text` the document's text, with no changes. `storage` holds the text (`text` lies
  // within it) and lives as long as the document.
  void SetText(std::unique_ptr<char[]> storage, std::string_view text);
  void SetText(std::string text);
  // Makes the text of a file's bytes the document's text: its byte-order mark tells the encoding,
  // which decides the mark and encoding of saves too. Returns an empty string, or the reason the
  // text cannot pass into the working code page unchanged (the document is then empty).
  std::string SetTextFromBytes(std::unique_ptr<char[]> bytes, std::size_t size);
  // Writes the document's layout to `stream` in the document's encoding, its mark first when it
  // has one, handing the text to `check` as it goes (see TSaveCheck). Raises EWriteError when a
  // write stops short or a character has no exact form in the encoding.
  void WriteLayout(TStream& stream, TSaveCheck* check) const;
  // The text and changes just written are now the document: the model becomes what reading that
  // layout back gives, when next needed.
  void MarkSaved() const { saved_ = true; }
  const TIniEdits& Edits() const { return edits_; }

  const TEncoding* textEncoding_ = nullptr;
  bool withBom_ = false;
  std::string documentPath_;

 private:
  // After a save, makes the layout just written the text (the changes in it, and every name and
  // value as reading it back gives them), so later changes and the model start from it.
  void TakeSavedLayout() const;
  void Changed();

  mutable std::unique_ptr<char[]> storage_;  // the bytes the text was loaded into, if it lies there
  mutable std::string ownedText_;            // else the text itself
  mutable std::string_view text_;
  mutable TIniEdits edits_;
  mutable bool saved_ = false;
  mutable std::unique_ptr<TIniFileSectionList> model_;  // Sections(), once asked for
};

// Reads the text a save is about to put in place, and may stop the save.
class TSaveCheck {
 public:
  virtual ~TSaveCheck() = default;
  // The next bytes: first the byte-order mark when one is written, then the text in the working
  // code page, in pieces of whole lines, each with its CR LF.
  virtual void Read(std::string_view piece) = 0;
  // The whole text has been read. Raises an error of the family to stop the save.
  virtual void Finish() = 0;
};

class TIniFile : public TCustomIniFile {
 public:
  // Loads the file at `path` (a missing file gives an empty document). Raises EFOpenError when it
  // exists but cannot be opened, EReadError when it cannot be read whole or its text cannot pass
  // into the working code page unchanged.
  explicit TIniFile(const std::string& path);
  ~TIniFile() override;  // writes nothing

  // ChangeValue, then Save. Raises what Save raises; the change then stays in memory.
  void SetValue(const std::string& section, const std::string& key, const std::string& value);

  // Writes the whole document to its file in the fixed layout, all or nothing, in one step. The
  // file keeps its old content on every failure and no temporary file is left behind. With
  // `check`, the text is handed to it as it is written, and the file is replaced only if its
  // Finish() does not raise. Raises EInOutError when the directory cannot be made, EFCreateError
  // when the file cannot be replaced (read-only, locked, a directory, no room for the new name),
  // EWriteError when writing stops short or the text has no exact form in the file's encoding,
  // and whatever `check` raises. The one exception to "old content, no temporary file": on
  // Windows, a replace that stops half-way and can be neither finished nor undone leaves the file
  // missing, its old content under ReplacedSiblingPath and the new one in the temporary file,
  // both kept, and raises EFileMissing naming the first.
  void Save(TSaveCheck* check = nullptr);

 private:
  void LoadDocument();
};

// The INI document over a file's bytes in memory, for callers that never touch the disk: loading
// and saving give and take the bytes a file would hold.
class TMemoryIniFile : public TCustomIniFile {
 public:
  // Raises EReadError when the bytes' text cannot pass into the working code page unchanged.
  explicit TMemoryIniFile(std::string_view bytes);

  // The bytes a save writes, handed to `check` as they are made. When `check` does not raise, the
  // document then stands for what those bytes read back as, as after a save.
  std::string Save(TSaveCheck* check = nullptr);
};

}  // namespace velmora
