// The value of an assignment as PHP reads it: words, quotes and ${...} joined into one string,
// constants and On/Off replaced, and the integer operators | & ^ ~ ! with parentheses.
#include "php/php_ini_machine.h"

namespace velmora {
namespace {

constexpr std::size_t kMaxFrames = 256;

// A longer description of a value made by operators is carried on by its length and hash: each
// operator of a chain then copies a few dozen bytes, not the whole chain before it, which made a
// long line of them take minutes.
constexpr std::size_t kMaxDescription = 256;

}  // namespace

void TPhpIniMachine::BeginValue() {
  mode_ = Mode::Value;
  operand_ = Operand::Expect;
  first_ = true;
  frames_.clear();
  frameText_.clear();
  exact_ = true;
  numeric_ = false;
  pendingComment_ = false;
  SkipBlanks();
}

void TPhpIniMachine::StepValue() {
  const char c = piece_[pos_];
  const bool more = pos_ + 1 < piece_.size();
  switch (c) {
    case ' ':
    case '\t': {
      const std::size_t from = pos_;
      SkipBlanks();
      // Blanks before a line end, a comment or a double quote are dropped; others, even at the
      // very end of the text, are part of the value.
      if (pos_ < piece_.size()) {
        const char next = piece_[pos_];
        if (next == '\n' || next == '\r' || next == ';' || next == '"') return;
      }
      if (operand_ == Operand::List) AppendList(piece_.substr(from, pos_ - from));
      return;
    }
    case '\n':
    case '\r':
      return EndOfValue(false);
    case ';':
      pos_ = FindLineEnd(pos_);
      pendingComment_ = pos_ == piece_.size();
      return;
    case '"':
      if (!BeginItem()) return;
      ++pos_;
      return OpenQuote(Open::Double, Target::List);
    case '\'': {
      if (more && piece_[pos_ + 1] == '\'') {
        // '' ends the value like a line end, and a name begins at its second '.
        EndOfValue(false);
        ++pos_;
        return;
      }
      if (operand_ == Operand::Expr) {
        if (!Complete()) return SyntaxError(line_, "more value after a closing parenthesis");
        return OpenStrayRaw();
      }
      const bool inList = operand_ == Operand::List;
      BeginItem();
      rawInList_ = inList;
      rawBegin_ = list_.size();
      ++pos_;
      return OpenQuote(Open::Raw, Target::List);
    }
    case '$':
      if (more && piece_[pos_ + 1] == '{') {
        if (BeginItem()) ScanVariable(Target::List);
        return;
      }
      if (!more) {
        ++pos_;  // a '$' that ends the text: PHP drops it
        return;
      }
      break;
    case '|':
    case '&':
    case '^':
      ++pos_;
      OnBinary(c);
      return SkipBlanks();
    case '~':
    case '!':
      ++pos_;
      OnUnary(c);
      return SkipBlanks();
    case '(':
      ++pos_;
      OnOpen();
      return SkipBlanks();
    case ')':
      ++pos_;
      OnClose();
      return SkipBlanks();
    case '=':
      // '=' ends the value like a line end would, then stands where a name should begin.
      EndOfValue(false);
      if (mode_ != Mode::Stopped) SyntaxError(line_, "a second '=' on the line");
      return;
    case '\0':
      return Unknown(line_, "a NUL byte in a value outside quotes");
    default:
      break;
  }
  // A word.
  if (operand_ == Operand::Expr) {
    BeginItem();
    return;
  }
  wordStartedList_ = operand_ == Operand::Expect;
  wordFirst_ = first_;
  BeginItem();
  wordBegin_ = list_.size();
  open_ = Open::Word;
  ScanValueWord();
}

void TPhpIniMachine::ScanValueWord() {
  // At the end of a piece the word runs on (after a line end in a pair) or the text ends.
  if (!TakeWord(Target::List, kValueWordStops, false) && mode_ != Mode::Stopped) EndValueWord();
}

void TPhpIniMachine::EndValueWord() {
  open_ = Open::None;
  const std::string_view word = std::string_view(list_).substr(wordBegin_);
  const TPhpKeyword keyword = MayBePhpKeyword(word) ? PhpKeywordOf(word) : TPhpKeyword::None;
  if (keyword != TPhpKeyword::None) {
    list_.resize(wordBegin_);
    return OnKeyword(keyword);
  }
  if (!MayBePhpConstant(word)) return;
  const TPhpConstant constant = PhpConstantOf(word);
  if (constant.kind == TPhpConstant::Kind::Known) {
    list_.replace(wordBegin_, std::string::npos, constant.value);
  } else if (constant.kind == TPhpConstant::Kind::Variable) {
    exact_ = false;
  }
}

bool TPhpIniMachine::BeginItem() {
  switch (operand_) {
    case Operand::Expr:
      Complete();
      SyntaxError(line_, "more value after a closing parenthesis");
      return false;
    case Operand::Expect:
      ClearList();
      operand_ = Operand::List;
      first_ = false;
      exact_ = true;
      numeric_ = false;
      return true;
    case Operand::List:
      break;
  }
  return true;
}

void TPhpIniMachine::OnKeyword(TPhpKeyword keyword) {
  constexpr std::string_view detail =
      "On, Off, Yes, No, True, False, None or Null inside a longer value";
  if (!wordStartedList_) {
    Complete();
    return SyntaxError(line_, detail);
  }
  if (!wordFirst_) return SyntaxError(line_, detail);
  EmitAssignment(keyword == TPhpKeyword::True ? "1" : "", true);
  if (mode_ == Mode::Stopped) return;
  SkipBlanks();
  mode_ = Mode::AfterValue;
}

void TPhpIniMachine::OnBinary(char op) {
  if (operand_ == Operand::Expect) {
    return SyntaxError(line_, std::string("'") + op + "' with nothing before it");
  }
  Reduce();
  PushFrame(op);
}

void TPhpIniMachine::OnUnary(char op) {
  if (operand_ != Operand::Expect) {
    Complete();
    return SyntaxError(line_, std::string("unexpected '") + op + "' inside a value");
  }
  PushFrame(op);
}

void TPhpIniMachine::OnOpen() {
  if (operand_ != Operand::Expect) {
    Complete();
    return SyntaxError(line_, "'(' inside a value");
  }
  PushFrame('(');
}

void TPhpIniMachine::OnClose() {
  if (operand_ == Operand::Expect) return SyntaxError(line_, "')' with nothing before it");
  Reduce();
  if (frames_.empty()) {
    Complete();
    return SyntaxError(line_, "')' with no '(' before it");
  }
  frames_.pop_back();
  operand_ = Operand::Expr;
}

void TPhpIniMachine::PushFrame(char op) {
  // Memory stays bounded: so many operators, or so long operands of them, are not followed.
  if (frames_.size() == kMaxFrames || frameText_.size() > kMaxText) {
    return Unknown(line_, "a value of more than " + std::to_string(kMaxFrames) +
                              " operators or of operands longer than 1 MiB");
  }
  Frame frame{op, true, 0, 0};
  if (op == '|' || op == '&' || op == '^') {
    const TPhpInteger left = CurrentInteger();
    frame.exact = left.exact;
    frame.number = left.value;
    if (!left.exact) {
      frame.textBegin = frameText_.size();
      AppendCurrentText(frameText_);
    }
  }
  frames_.push_back(frame);
  operand_ = Operand::Expect;
  first_ = false;
}

void TPhpIniMachine::EndOfValue(bool hard) {
  if (operand_ == Operand::Expect) {
    if (first_ && !hard) {
      EmitAssignment("", true);
      if (mode_ != Mode::Stopped) mode_ = Mode::Statement;
      return;
    }
    return SyntaxError(line_, first_ ? "a value that is only a comment at the end of the file"
                                     : "the value ends after an operator or '('");
  }
  if (!Complete()) return SyntaxError(line_, "a '(' that is not closed");
  if (mode_ != Mode::Stopped) mode_ = Mode::Statement;
}

bool TPhpIniMachine::Complete() {
  Reduce();
  if (!frames_.empty()) return false;
  if (numeric_ && exact_) {
    valueText_.clear();
    AppendPhpInteger(valueText_, number_);
    EmitAssignment(valueText_, true);
  } else if (overflowBytes_ != 0) {
    EmitAssignment(ListDescription(), false);
  } else {
    EmitAssignment(list_, exact_);
  }
  return true;
}

void TPhpIniMachine::Reduce() {
  while (!frames_.empty() && frames_.back().op != '(') {
    const Frame frame = frames_.back();
    frames_.pop_back();
    if (frame.op == '~' || frame.op == '!') {
      ApplyUnary(frame.op);
    } else {
      ApplyBinary(frame);
    }
  }
}

void TPhpIniMachine::ApplyUnary(char op) {
  const TPhpInteger operand = CurrentInteger();
  if (operand.exact) {
    return SetNumber(op == '~' ? ~operand.value : (operand.value == 0 ? 1 : 0));
  }
  std::string& description = operatorText_;
  description.assign(1, op);
  AppendCurrentText(description);
  SetDescription(description);
}

void TPhpIniMachine::ApplyBinary(const Frame& frame) {
  const TPhpInteger right = CurrentInteger();
  if (frame.exact && right.exact) {
    switch (frame.op) {
      case '|':
        return SetNumber(frame.number | right.value);
      case '&':
        return SetNumber(frame.number & right.value);
      default:
        return SetNumber(frame.number ^ right.value);
    }
  }
  std::string& description = operatorText_;
  description.assign(1, '(');
  if (frame.exact) {
    AppendPhpInteger(description, frame.number);
  } else {
    description.append(frameText_, frame.textBegin);
    frameText_.resize(frame.textBegin);
  }
  description += frame.op;
  AppendCurrentText(description);
  description += ')';
  SetDescription(description);
}

void TPhpIniMachine::SetNumber(std::int32_t number) {
  numeric_ = true;
  exact_ = true;
  number_ = number;
}

void TPhpIniMachine::SetDescription(const std::string& description) {
  ClearList();
  AppendList(description.size() > kMaxDescription ? ShortDescription(description) : description);
  numeric_ = true;
  exact_ = false;
}

TPhpInteger TPhpIniMachine::CurrentInteger() const {
  if (numeric_) return {number_, exact_};
  const TPhpInteger integer = PhpIntegerOf(list_);
  return {integer.value, integer.exact && exact_};
}

void TPhpIniMachine::AppendCurrentText(std::string& out) const {
  if (numeric_ && exact_) return AppendPhpInteger(out, number_);
  out += overflowBytes_ == 0 ? list_ : ListDescription();
}

}  // namespace velmora
