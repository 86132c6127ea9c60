#pragma once
// The state machine behind TPhpIniReader. It scans the bytes of each piece once, in one switch per
// mode over the next byte, keeps what it reads across line ends (a quote may run over many lines),
// and tells the listener of each assignment as PHP makes it. Internal to the reader:
// php_ini_machine.cpp (pieces, lines, words, buffers, events), php_ini_lines.cpp (the lines
// between statements, and the fast reading of a plain line), php_ini_statement.cpp (names,
// headers, keys), php_ini_value.cpp (values) and php_ini_quotes.cpp (quotes and ${...}).

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "php/php_arrays.h"
#include "php/php_ini_reading.h"
#include "php/php_ini_rules.h"
#include "php/php_name_filter.h"

namespace velmora {

using TByteSet = std::array<bool, 256>;

// What a user changes where a value is read as a syntax error: quoted, every byte of it is text.
inline constexpr std::string_view kQuoteTheValue = "put the whole value in double quotes";
inline constexpr std::string_view kRemoveTheNulByte =
    "remove the NUL byte, or put the value in double quotes";
// Where the model cannot follow what the file holds, though PHP may read it well.
inline constexpr std::string_view kSetByHand =
    "set curl.cainfo and openssl.cafile in php.ini by hand";

constexpr TByteSet ByteSet(std::string_view bytes) {
  TByteSet set{};
  for (char c : bytes) set[static_cast<unsigned char>(c)] = true;
  return set;
}

inline bool In(const TByteSet& set, char c) { return set[static_cast<unsigned char>(c)]; }

// Bytes that end a word: of a value (where blanks separate words), of a header or a key (whose
// blanks belong to their words). '$' and '\' are among them for the pairs they make (WordEnd).
constexpr TByteSet kValueWordStops = ByteSet(std::string_view(" \t\n\r;\"'$|&^~!()=\0", 17));
constexpr TByteSet kHeaderWordStops = ByteSet("\n\r;\"'$\\]");
constexpr TByteSet kKeyWordStops = kHeaderWordStops;
// Bytes that end a name. A blank inside a name belongs to it; a tab ends it.
constexpr TByteSet kNameStops = ByteSet("\t\n\r;[=!\"$&()^{|}~");

// A byte as a message shows it: 'x', or "byte 0x0B" for one that does not print.
std::string QuotedByte(char c);

class TPhpIniMachine {
 public:
  TPhpIniMachine(TPhpIniListener& listener, TPhpVersions versions,
                 TPhpIniReader::TPlainLines plainLines);
  void Read(std::string_view piece);
  void Finish();

 private:
  // What the bytes at the scan position belong to.
  enum class TMode : std::uint8_t {
    Lines,          // between statements: a name, a header, a comment or a blank line comes
    Header,         // inside [...]
    Key,            // inside name[...]
    AfterKey,       // after name[...]: '=' must come
    Value,          // after '='
    AfterComplete,  // after a value that can take nothing more (On, Off...): only a line end
    Stopped,        // after a problem that ends the reading
  };
  // A token that runs on past the end of a piece.
  enum class TOpen : std::uint8_t { None, Word, Double, Raw };
  // Which buffer the bytes of an open token go to: the value or header, the key, or none.
  enum class TTarget : std::uint8_t { List, Key, Nothing };
  // Where the expression of a value stands: an operand is expected, a list of parts is being
  // read, or a parenthesised expression has just closed.
  enum class TOperand : std::uint8_t { Expect, List, Expr };

  // A pending operator or parenthesis of the expression.
  struct TFrame {
    char op;                // '(', '~', '!', or a binary '|', '&', '^' with its left operand
    bool exact;             // of the left operand
    std::int32_t number;    // the left operand, when exact
    std::size_t textBegin;  // its description in frameText_, when not exact
  };

  // The token that runs on past the end of a piece.
  struct TOpenToken {
    TOpen kind = TOpen::None;
    TTarget target = TTarget::List;
    std::size_t line = 0;  // where a quote began
  };

  // The statement being read; its name and key are buffers of their own (name_, key_), so their
  // room is kept from one statement to the next.
  struct TStatement {
    std::size_t firstLine = 0;
    std::size_t begin = 0;  // offset of the start of its first line
    bool indexed = false;   // name[key] = value
    bool keyExact = true;
    std::size_t keyWordBegin = 0;  // start of the key's current word in key_
    // In a value, the first line whose '$' at its end PHP joined to the next one (0: none), and
    // the last line so joined to it.
    std::size_t dollarJoined = 0;
    std::size_t dollarJoinedUntil = 0;
    // The first double quote that ran on over a line end: the line that opened it (0: none) and
    // the line that closed it.
    std::size_t quoteRunOn = 0;
    std::size_t quoteRunOnUntil = 0;
  };

  // The value being read: an expression whose current operand is a list of parts joined (words,
  // blanks, quotes, ${...}: list_) or a number, under pending frames (frames_).
  struct TValue {
    TOperand operand = TOperand::Expect;
    bool first = true;     // nothing read since '='
    bool exact = true;     // the current operand is known exactly
    bool numeric = false;  // the current operand is `number` (or, inexact, its description)
    std::int32_t number = 0;
    bool pendingComment = false;   // a comment ran to the end of the text without a line end
    std::size_t wordBegin = 0;     // start of the current word in list_
    bool wordStartedList = false;  // the current word began the list
    bool wordFirst = false;        // ... right after '='
    std::size_t rawBegin = 0;      // size of list_ before an open ' of the value
    bool rawInList = false;        // that ' came after other parts of the value
  };

  // The header being read.
  struct THeader {
    bool exact = true;
    std::size_t variableAt = 0;  // size of list_ at its first ${...}
  };

  static constexpr std::size_t kMaxText = std::size_t{1} << 20;
  static constexpr std::size_t kUnknownPosition = static_cast<std::size_t>(-1);

  // Pieces, lines and words (php_ini_machine.cpp).
  std::size_t Absolute(std::size_t p) const { return base_ + p; }
  std::size_t FindLineEnd(std::size_t p) const;
  void CountLineEnd(std::size_t p);  // the byte at p (LF, or a CR alone) ends a line
  // A line end at p inside a word, where a '$' pairs with it: in a value, PHP joins the next line.
  void JoinLineEnd(std::size_t p);
  void PassLineEnd();  // past the line end at pos_
  void SkipBlanks();
  bool TakeWord(TTarget target, const TByteSet& stops, bool backslashPairs);
  void EndPosition(std::size_t& lastLine, std::size_t& end) const;
  // Whether the byte at p is one CountLineEnd counts: an LF, or a CR without an LF after it.
  bool LineEndsAt(std::size_t p) const {
    return piece_[p] == '\n' ||
           (piece_[p] == '\r' && (p + 1 == piece_.size() || piece_[p + 1] != '\n'));
  }
  // Whether the text or a line ends at p.
  bool TextOrLineEndsAt(std::size_t p) const {
    return p == piece_.size() || piece_[p] == '\n' || piece_[p] == '\r';
  }

  // Buffers (php_ini_machine.cpp).
  void AppendTo(TTarget target, std::string_view bytes);
  void ClearList();
  void AppendList(std::string_view bytes);
  std::string ListDescription() const;
  // A description of a value made by operators, by its length and hash.
  static std::string ShortDescription(std::string_view description);

  // Events and problems (php_ini_machine.cpp).
  void EmitAssignment(std::string_view value, bool exact);
  void Announce(std::string_view name, std::string_view value, bool exact, std::size_t lastLine,
                std::size_t end);
  static std::string LineMessage(std::size_t line, std::initializer_list<std::string_view> parts);
  // The problems by kind, for every version still reading or for `versions` alone.
  // A syntax error at `line`: `detail` says what PHP meets there, `fix` what the user changes.
  void SyntaxError(std::size_t line, std::string_view detail, std::string_view fix) {
    SyntaxError(line, detail, fix, live_);
  }
  void SyntaxError(std::size_t line, std::string_view detail, std::string_view fix,
                   TPhpVersions versions);
  // A construct at `line` the model does not follow: `what` it is, `fix` what the user changes.
  void Unknown(std::size_t line, std::string_view what, std::string_view fix);
  // What at `line` keeps PHP from starting, `how` it fails, and `fix`, what the user changes.
  void NoStart(std::size_t line, std::string_view what, std::string_view how,
               std::string_view fix) {
    NoStart(line, what, how, fix, live_);
  }
  void NoStart(std::size_t line, std::string_view what, std::string_view how, std::string_view fix,
               TPhpVersions versions);
  // "; FIX, as what they read from there is not known", ending a message that names `versions`.
  static std::string NotKnownFromThere(TPhpVersions versions, std::string_view fix);
  void Problem(TPhpProblem::TKind kind, std::size_t line, std::size_t endLine, bool warns,
               std::string message);
  // A problem that only `versions` meet: where other versions still read, they read on alone.
  void VersionProblem(TPhpVersions versions, TPhpProblem::TKind kind, std::size_t line, bool warns,
                      std::string message);

  // Between statements (php_ini_lines.cpp).
  void ReadLines();
  bool ReadPlainLine();
  bool ReadPlainValue(std::string_view name, std::size_t p);
  std::size_t PlainWordsEnd(std::size_t& p, TPhpKeyword& keyword) const;
  void ReadStatementStart();

  // Statements: names, headers, keys (php_ini_statement.cpp).
  void BeginStatement();
  void ReadName();
  bool ReadNameFrom83(std::string_view region);  // false where no version reads on
  void TakeName(std::size_t start, std::size_t nameEnd, std::size_t p);
  void ReadHeader();
  void ReadHeaderWord();
  void EndHeader();
  void ReadKey();
  void ReadKeyWord();
  void EndKeyWord();
  void ReadAfterKey();
  void ReadAfterCompleteValue();

  // ${...} (php_ini_variable.cpp).
  bool ReadVariable(TTarget target);  // false after a problem that stops the reading
  std::size_t ReadFallbackVariable(std::size_t nameEnd);

  // Values (php_ini_value.cpp).
  void BeginValue();
  void ReadValue();
  void ReadValueBlanks();
  void ReadValueSingleQuote();
  void BeginValueWord();
  void ReadValueWord();
  void EndValueWord();
  bool BeginOperand();  // false after a syntax error
  void OnKeyword(TPhpKeyword keyword);
  void OnBinary(char op);
  void OnUnary(char op);
  void OnOpen();
  void OnClose();
  void PushFrame(char op);
  void EndOfValue(bool hard);
  bool Complete();  // false while a '(' is open
  void Reduce();
  void ApplyUnary(char op);
  void ApplyBinary(const TFrame& frame);
  void SetNumber(std::int32_t number);
  void SetDescription(const std::string& description);
  TPhpInteger CurrentInteger() const;
  void AppendCurrentText(std::string& out) const;

  // Quotes and ${...}, shared by values, headers and keys (php_ini_quotes.cpp).
  void OpenQuote(TOpen quote, TTarget target);
  void ReadDouble();
  void CloseDouble();
  void QuotedNulByte();                // at a NUL byte inside a quote
  void EscapedBackslashBeforeQuote();  // a \\ escape read, pos_ just past it
  void ReadRaw();
  void OpenStrayRaw();
  void EndOfText();
  void UnclosedDouble();  // at the end of the text inside a " never closed

  TPhpIniListener& listener_;
  const bool fastPlainLines_;
  TPhpVersions live_;  // the versions still reading the text

  // The piece being read and where the scan stands in it.
  std::string_view piece_;
  std::size_t pos_ = 0;
  std::size_t base_ = 0;          // offset of the piece's first byte over everything read
  bool started_ = false;          // past the first piece (its byte-order mark)
  bool finishing_ = false;        // the text has ended
  std::size_t line_ = 1;          // the line at pos_
  std::size_t lineBegin_ = 0;     // offset of its first byte
  std::size_t lineEndBytes_ = 0;  // when the text read so far ends with a line end: its length
  // The first CR of the piece at or after the last search for one; kUnknownPosition before.
  mutable std::size_t nextCarriageReturn_ = kUnknownPosition;

  TMode mode_ = TMode::Lines;
  TOpenToken open_;
  TStatement statement_;
  std::string name_;
  std::string key_;
  TValue value_;
  THeader header_;

  // The text of the current operand or header (list_), its part past 1 MiB kept as a length and a
  // hash; the pending frames and their operands' descriptions.
  std::string list_;
  std::uint64_t overflowBytes_ = 0;
  std::uint64_t overflowHash_ = 0;
  std::vector<TFrame> frames_;
  std::string frameText_;
  std::string valueText_;     // a number's text, made for its event
  std::string operatorText_;  // the description an operator is making, kept for its room

  // What the reading has set up so far, for the statements to come.
  bool scoped_ = false;      // past a PATH/HOST header
  std::string scope_;        // what the last one files its settings under
  TNameFilter globalNames_;  // the global names set so far, for the PATH/HOST headers
  TPhpArrays arrays_;        // the arrays set so far, for name[] and ${...}
};

}  // namespace velmora
