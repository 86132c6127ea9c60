#pragma once
// The basic types of an INI document: its encodings, its entries and sections, and (from
// ini_edits.h) the references into its text and the changes made to it. The walk, the layout and
// the encoding take these, not the document class.

#include <cstdint>
#include <string>
#include <vector>

#include "ini/ini_edits.h"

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

}  // namespace velmora
