#pragma once
// How PHP reads a php.ini at start-up (`php -c FILE`), in every version from 7.4 to 8.5: which
// names end with which values, which lines an open quote swallows or a syntax error loses, and
// where PHP's reading goes astray. The rules are PHP's observed behaviour, written down in
// README.md beside it. One reading serves a set of versions: where they read a text otherwise,
// the events say for which versions each holds.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "php/php_version.h"

namespace velmora {

// A section header as PHP reads it.
struct TPhpSection {
  std::string_view name;  // the name as PHP takes it (quotes and escapes resolved)
  // False when the name holds ${...} (`name` then shows its source there) or passes 1 MiB.
  bool exact;
  // A header whose name starts with PATH or HOST (any letter case) and is longer than that: every
  // later line is per-directory or per-host, whatever headers follow.
  bool scoping;
  // For a scoping header, what PHP files the settings after it under: get_cfg_var(scope) is an
  // array of them. The name without PATH/HOST, the '=' and blanks after it and trailing '/';
  // HOST's in lower case.
  std::string_view scope;
  std::size_t line, lastLine;  // 1-based lines the header spans (a quote may run over several)
  std::size_t begin, end;      // offsets of the start of `line` and of the end of `lastLine`
  TPhpVersions versions;       // the versions that read it: those still reading the text
};

// One assignment PHP makes.
struct TPhpAssignment {
  std::string_view name;  // the name as PHP files it; for `name[key] = v` the part before '['
  bool indexed;          // `name[key] = v` or `name[] = v`: an entry of the array get_cfg_var(name)
  std::string_view key;  // the key of an indexed assignment; empty: appended after the last
  // What get_cfg_var(name) gives for it (for an indexed one: the entry's value), after constants,
  // On/Off..., escapes and operators. As with PHP, the value on a last line without a line end
  // keeps its trailing blanks.
  std::string_view value;
  // False where the model cannot evaluate the value (an environment variable or an earlier
  // setting through ${...}, a constant whose value depends on the build, an integer PHP converts
  // differently on other platforms, a value of more than 1 MiB): `value` is then a description
  // of its source, equal for equal source.
  bool exact;
  bool keyExact;           // the same for `key`
  bool scoped;             // after a PATH/HOST header: not a global setting
  std::string_view scope;  // when scoped: the scope of the last scoping header (TPhpSection)
  std::size_t firstLine, lastLine;  // 1-based lines the assignment spans
  // Offsets over everything read: the start of firstLine, and the end of lastLine before its line
  // end.
  std::size_t begin, end;
  TPhpVersions versions;  // the versions that make it: those still reading the text
};

// Where PHP's reading goes astray.
struct TPhpProblem {
  enum class TKind {
    SyntaxError,  // PHP warns at start-up and ignores every setting after it
    // A quote is never closed: nothing from it on is read. PHP warns (a syntax error at the end)
    // for a " and for a ' that opens a value, and says nothing for a ' after other parts.
    UnclosedQuote,
    QuoteRunsOn,  // a ' inside a value opens a quote closed only on a later line
    Unknown,      // a construct the model does not know: it cannot tell what PHP does from there
    // PHP does not start at all: a ${...} of an array runs it out of memory, a name[] past the
    // largest integer key crashes it
    NoStart,
  };
  TKind kind;
  std::size_t line;     // where it starts (for a quote: the line of the opening quote)
  std::size_t endLine;  // QuoteRunsOn: the line of the closing quote; otherwise 0
  bool warns;           // PHP prints "PHP:  syntax error, ..." at start-up for it
  std::string message;  // a sentence a user can act on that names the line
  // The versions that meet it. A problem that stops the reading stops it for those versions only;
  // the others read on, and every later event is theirs alone.
  TPhpVersions versions;
};

// True for a problem whose message names the versions it holds for ("PHP 8.3 and later stop
// reading at line 12: ..."): one that only some of the versions read meet, where others would
// have read on.
inline bool NamesItsVersions(const TPhpProblem& problem) {
  return problem.message.starts_with("PHP ");
}

class TPhpIniListener {
 public:
  virtual ~TPhpIniListener() = default;
  virtual void OnSection(const TPhpSection&) {}
  virtual void OnAssignment(const TPhpAssignment&) {}
  virtual void OnProblem(const TPhpProblem&) {}
};

class TPhpIniMachine;

// Reads php.ini text as it streams past. The text arrives in pieces of whole lines, each with its
// own line end (CR, LF or CR LF; a CR LF is never split between pieces); only the last piece may
// end without one. Events come in the order of the text; their views are valid only during the
// call. After a problem of any kind but QuoteRunsOn, no further event comes for its versions.
// Beyond the piece being read it holds only the statement being read (its value and key at most 1
// MiB, then described by a hash) and a fixed 2 KiB filter of the names set so far.
class TPhpIniReader {
 public:
  // How the lines between statements (blank lines, comments, "name = plain words") are read: by
  // the fast reading made for them, or like every other line, which the model's own tests and
  // fuzz target use to hold the fast reading to the general one.
  enum class TPlainLines { Fast, General };

  // A reading for `versions`: every event holds for the versions it names, which are among them.
  explicit TPhpIniReader(TPhpIniListener& listener, TPhpVersions versions = TPhpVersions::All(),
                         TPlainLines plainLines = TPlainLines::Fast);
  ~TPhpIniReader();
  TPhpIniReader(const TPhpIniReader&) = delete;
  TPhpIniReader& operator=(const TPhpIniReader&) = delete;

  void Read(std::string_view piece);
  void Finish();  // the end of the file

 private:
  std::unique_ptr<TPhpIniMachine> machine_;
};

}  // namespace velmora
