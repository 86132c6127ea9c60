// Quotes as PHP reads them in values, headers and keys.
#include "php/php_ini_machine.h"

namespace velmora {
namespace {

// The bytes a \ escapes inside "...": a \ before any other byte is kept as it is.
bool IsDoubleEscape(char c) { return c == '\\' || c == '$' || c == '"'; }

}  // namespace

// A quote begins at pos_ (past its opening byte): its bytes go to `target`.
void TPhpIniMachine::OpenQuote(TOpen quote, TTarget target) {
  open_ = {quote, target, line_};
  quote == TOpen::Double ? ReadDouble() : ReadRaw();
}

// Inside "...": \\ \" \$ are escapes and ${...} is replaced; the quote may run over many lines,
// whose line ends it keeps. A \" right before a line end (or the end of the text) is a \ that
// closes the quote.
void TPhpIniMachine::ReadDouble() {
  std::size_t from = pos_;
  const auto take = [&](std::size_t to) { AppendTo(open_.target, piece_.substr(from, to - from)); };
  while (pos_ < piece_.size()) {
    const char c = piece_[pos_];
    if (c == '"') {
      take(pos_);
      ++pos_;
      return CloseDouble();
    }
    if (c == '\\' && pos_ + 1 < piece_.size()) {
      const char next = piece_[pos_ + 1];
      if (next == '"' && TextOrLineEndsAt(pos_ + 2)) {
        take(pos_ + 1);
        pos_ += 2;
        return CloseDouble();
      }
      if (IsDoubleEscape(next)) {
        take(pos_);
        from = pos_ + 1;
        pos_ += 2;
        if (next == '\\') EscapedBackslashBeforeQuote();
        continue;
      }
    } else if (c == '$' && pos_ + 1 < piece_.size() && piece_[pos_ + 1] == '{') {
      take(pos_);
      if (!ReadVariable(open_.target)) return;
      from = pos_;
      continue;
    } else if (LineEndsAt(pos_)) {
      CountLineEnd(pos_);
    } else if (c == '\0') {
      QuotedNulByte();
    }
    ++pos_;
  }
  take(pos_);
}

// PHP 7.4 and 8.0 end a double quote only at a " with no \ right before it, or at a \" that ends
// the line: the " of `"x\\" ` (a blank after it) is to them part of the quote, which they read
// on past it. The versions after them close the quote there.
void TPhpIniMachine::EscapedBackslashBeforeQuote() {
  if (pos_ >= piece_.size() || piece_[pos_] != '"') return;
  const std::size_t after = pos_ + 1;
  if (TextOrLineEndsAt(after)) return;
  const TPhpVersions readOn = TPhpVersions::Before(TPhpVersion::Php81) & live_;
  if (readOn.Empty()) return;
  VersionProblem(readOn, TPhpProblem::TKind::Unknown, line_, false,
                 readOn.Say("read", "reads") + " on past the `\\\\\"` on line " +
                     std::to_string(line_) + ", which ends a quote only at a line end for " +
                     (readOn.Plural() ? "them" : "it") +
                     NotKnownFromThere(readOn, "end the line right after that quote"));
}

// PHP 7.4 and 8.0 cut a quoted value at a NUL byte, where the later versions keep every byte;
// what they read after it is not measured.
void TPhpIniMachine::QuotedNulByte() {
  const TPhpVersions cutting = TPhpVersions::Before(TPhpVersion::Php81) & live_;
  if (cutting.Empty()) return;
  VersionProblem(cutting, TPhpProblem::TKind::Unknown, line_, false,
                 cutting.Say("cut", "cuts") + " the quote on line " + std::to_string(line_) +
                     " at its NUL byte" + NotKnownFromThere(cutting, "remove the NUL byte"));
}

void TPhpIniMachine::CloseDouble() {
  if (open_.line != line_ && statement_.quoteRunOn == 0) {
    statement_.quoteRunOn = open_.line;
    statement_.quoteRunOnUntil = line_;
  }
  open_ = {};
  SkipBlanks();  // blanks after a closing double quote are dropped
}

// Inside '...' every byte stands for itself.
void TPhpIniMachine::ReadRaw() {
  std::size_t from = pos_;
  while (pos_ < piece_.size()) {
    const char c = piece_[pos_];
    if (c == '\'') {
      AppendTo(open_.target, piece_.substr(from, pos_ - from));
      ++pos_;
      const std::size_t openLine = open_.line;
      open_ = {};
      if (mode_ == TMode::AfterComplete) {
        return SyntaxError(openLine, "a quoted part after a complete value",
                           "put the whole value in one pair of double quotes");
      }
      if (mode_ == TMode::Value && value_.rawInList && openLine != line_) {
        const std::string first = std::to_string(openLine);
        const std::string last = std::to_string(line_);
        Problem(TPhpProblem::TKind::QuoteRunsOn, openLine, line_, false,
                "line " + first + " holds a ' that PHP reads as the start of a quote closed only " +
                    "on line " + last + ", so lines " + first + " to " + last +
                    " make one value; put the value on line " + first + " in double quotes");
      }
      return;
    }
    if (LineEndsAt(pos_)) {
      CountLineEnd(pos_);
    } else if (c == '\0') {
      QuotedNulByte();
    }
    ++pos_;
  }
  AppendTo(open_.target, piece_.substr(from, pos_ - from));
}

// A ' after a complete value: where it is closed, PHP fails on what it quotes; where it is never
// closed, PHP reads nothing more and says nothing.
void TPhpIniMachine::OpenStrayRaw() {
  if (mode_ == TMode::Stopped) return;  // the value before it stopped the reading
  mode_ = TMode::AfterComplete;
  ++pos_;
  OpenQuote(TOpen::Raw, TTarget::Nothing);
}

// The end of the text inside a ' that was never closed.
void TPhpIniMachine::EndOfText() {
  const std::size_t openLine = open_.line;
  open_ = {};
  bool silent = mode_ == TMode::AfterComplete;
  if (mode_ == TMode::Value && value_.rawInList) {
    if (overflowBytes_ == 0) list_.resize(value_.rawBegin);
    silent = Complete();  // the value before the quote, unless a '(' is open
  }
  if (silent) {
    return Problem(TPhpProblem::TKind::UnclosedQuote, openLine, 0, false,
                   LineMessage(openLine, {" holds a ' that is never closed, so PHP silently "
                                          "stops reading there: no setting after it exists; put "
                                          "the value in double quotes"}));
  }
  Problem(TPhpProblem::TKind::UnclosedQuote, openLine, 0, true,
          LineMessage(openLine, {" opens a ' quote that is never closed, so PHP fails with a "
                                 "syntax error and ignores every setting from there on; close "
                                 "the quote on that line"}));
}

// A " never closed. Where an earlier quote of the statement ran on over lines, that one is most
// likely the typo (a path whose closing quote is missing): PHP closed it at the first quote of a
// later line, and the one opened there is left open.
void TPhpIniMachine::UnclosedDouble() {
  const std::size_t openLine = open_.line;
  const std::size_t first = statement_.quoteRunOn;
  if (first == 0) {
    return Problem(TPhpProblem::TKind::UnclosedQuote, openLine, 0, true,
                   LineMessage(openLine, {" opens a double quote that is never closed, so PHP "
                                          "reads the rest of the file as one value and then "
                                          "fails with a syntax error; close the quote on that "
                                          "line"}));
  }
  const std::string firstLine = std::to_string(first);
  const std::string closeLine = std::to_string(statement_.quoteRunOnUntil);
  Problem(TPhpProblem::TKind::UnclosedQuote, openLine, 0, true,
          "line " + firstLine + " opens a double quote that PHP closes only on line " + closeLine +
              ", at the first quote there, and a quote opened on line " + std::to_string(openLine) +
              " is then never closed, so PHP reads the rest of the file as one value and fails "
              "with a syntax error; close the quote on line " +
              firstLine);
}

}  // namespace velmora
