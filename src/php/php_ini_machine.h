#pragma once
// The state machine behind TPhpIniReader: it scans the bytes of each piece once, keeps the state
// of a statement across line ends (a quote may run over many lines), and calls the listener as PHP
// makes each assignment. Internal to php_ini_*.cpp: php_ini_machine.cpp (the driver, lines,
// words, buffers, events), php_ini_statement.cpp (names, headers, keys), php_ini_expression.cpp
// (values) and php_ini_quotes.cpp (quotes and ${...}).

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

class TPhpIniMachine {
 public:
  explicit TPhpIniMachine(TPhpIniListener& listener);
  void Read(std::string_view piece);
  void Finish();

 private:
  // What the bytes at the scan position belong to.
  enum class Mode : std::uint8_t {
    Statement,    // between statements: a name, a header, a comment or a blank line comes
    Section,      // inside [...]
    Offset,       // inside name[...]
    AfterOffset,  // after name[...]: '=' must come
    Value,        // after '='
    AfterValue,   // after a value that can take nothing more (On, Off...): only a line end
    Stopped,      // after a syntax error or a construct the model does not know
  };
  // A token that runs on past the end of a piece.
  enum class Open : std::uint8_t { None, Word, Double, Raw };
  // Where the expression of a value stands.
  enum class Operand : std::uint8_t { Expect, List, Expr };
  // A pending operator or parenthesis of the expression.
  struct Frame {
    char op;                // '(', '~', '!', or a binary '|', '&', '^' with its left operand
    bool exact;             // of the left operand
    std::int32_t number;    // the left operand, when exact
    std::size_t textBegin;  // its description in frameText_, when not exact
  };
  // Which buffer a quote or a word is read into: the value or header, the key, or none.
  enum class Target : std::uint8_t { List, Key, Nothing };

  static constexpr std::size_t kMaxText = std::size_t{1} << 20;

  // The driver, lines and words (php_ini_machine.cpp).
  std::size_t Absolute(std::size_t p) const { return base_ + p; }
  std::size_t FindLineEnd(std::size_t p) const;
  static constexpr std::size_t kUnknownPosition = static_cast<std::size_t>(-1);
  void NoteLineEnd(std::size_t p);  // the byte at p (LF, or a CR alone) ends a line
  void PassLineEnd();               // past the line end at pos_
  void SkipBlanks();
  bool TakeWord(Target target, const TByteSet& stops, bool backslashPairs);
  void StartStatement();
  void EndPosition(std::size_t& lastLine, std::size_t& end) const;

  // Buffers (php_ini_machine.cpp).
  void AppendTo(Target target, std::string_view bytes);
  void ClearList();
  void AppendList(std::string_view bytes);
  std::string ListDescription() const;
  // A description of a value made by operators, by its length and hash.
  static std::string ShortDescription(std::string_view description);

  // Events (php_ini_machine.cpp).
  void EmitAssignment(std::string_view value, bool exact);
  void Announce(std::string_view name, std::string_view value, bool exact, std::size_t lastLine,
                std::size_t end);
  static std::string LineMessage(std::size_t line, std::initializer_list<std::string_view> parts);
  void SyntaxError(std::size_t line, std::string_view detail);
  void Unknown(std::size_t line, std::string_view what);
  void NoStart(std::size_t line, std::string_view what, std::string_view how);
  void Problem(TPhpProblem::Kind kind, std::size_t line, std::size_t endLine, bool warns,
               std::string message);

  // Statements (php_ini_statement.cpp).
  void StepStatement();
  void StepStatementStart();
  void ScanName();
  void BeginStatement(std::size_t start, std::size_t nameEnd, std::size_t p);
  bool ReadPlainAssignment(std::string_view name, std::size_t p);
  void StepSection();
  void EndSection();
  void StepOffset();
  void ScanKeyWord();
  void EndKeyWord();
  void StepAfterOffset();
  void StepAfterValue();

  // Values (php_ini_expression.cpp).
  void BeginValue();
  void StepValue();
  void ScanValueWord();
  void EndValueWord();
  bool BeginItem();  // false after a syntax error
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
  void ApplyBinary(const Frame& frame);
  void SetNumber(std::int32_t number);
  void SetDescription(const std::string& description);
  TPhpInteger CurrentInteger() const;
  void AppendCurrentText(std::string& out) const;

  // Quotes and ${...}, shared by values, headers and keys (php_ini_quotes.cpp).
  void OpenQuote(Open quote, Target target);
  void ScanDouble();
  void CloseDouble();
  void ScanRaw();
  void OpenStrayRaw();
  void EndOfText();
  bool ScanVariable(Target target);  // false after a problem

  TPhpIniListener& listener_;

  // The piece being read and where the scan stands in it.
  std::string_view piece_;
  std::size_t pos_ = 0;
  std::size_t base_ = 0;          // offset of the piece's first byte over everything read
  bool started_ = false;          // past the first piece (its byte-order mark)
  bool finishing_ = false;        // the text has ended
  std::size_t line_ = 1;          // the line at pos_
  std::size_t lineBegin_ = 0;     // offset of its first byte
  std::size_t lineEndBytes_ = 0;  // when the text read so far ends with a line end: its length

  Mode mode_ = Mode::Statement;
  Open open_ = Open::None;
  Target openTarget_ = Target::List;
  std::size_t openLine_ = 0;     // where the open quote began
  bool pendingComment_ = false;  // a comment ran to the end of the text without a line end

  // The statement being read.
  std::size_t firstLine_ = 0;
  std::size_t begin_ = 0;
  std::string name_;
  bool indexed_ = false;
  std::string key_;
  bool keyExact_ = true;
  std::size_t keyWordBegin_ = 0;  // start of the key's current word in key_

  // The value: a list of strings joined, or a number, under pending frames.
  Operand operand_ = Operand::Expect;
  bool first_ = true;  // nothing read since '='
  std::string list_;
  std::string valueText_;
  bool exact_ = true;
  bool numeric_ = false;
  std::int32_t number_ = 0;
  std::vector<Frame> frames_;
  std::string frameText_;
  std::string operatorText_;  // the description an operator is making, kept for its room
  std::size_t wordBegin_ = 0;        // start of the current word in list_
  bool wordStartedList_ = false;     // the current word began the list
  bool wordFirst_ = false;           // ... right after '='
  std::size_t rawBegin_ = 0;         // size of list_ before an open ' in a value
  bool rawInList_ = false;           // that ' came after other parts of the value
  std::uint64_t overflowBytes_ = 0;  // bytes beyond the 1 MiB kept of list_
  std::uint64_t overflowHash_ = 0;

  // The header being read, and the scope of the last PATH/HOST header.
  bool sectionExact_ = true;
  std::size_t sectionVariableAt_ = 0;  // size of list_ at the first ${...}
  bool scoped_ = false;
  std::string scope_;
  // The first CR of the piece at or after the last search for one; kUnknownPosition before.
  mutable std::size_t nextCarriageReturn_ = kUnknownPosition;
  TNameFilter globalNames_;  // the global names set so far, for the PATH/HOST headers
  TPhpArrays arrays_;        // the arrays set so far, for name[] and ${...}
};

}  // namespace velmora
