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

// The value begins at pos_, just past its '='.
void TPhpIniMachine::BeginValue() {
  mode_ = TMode::Value;
  value_ = {};
  frames_.clear();
  frameText_.clear();
  SkipBlanks();
}

void TPhpIniMachine::ReadValue() {
  const char c = piece_[pos_];
  const bool more = pos_ + 1 < piece_.size();
  switch (c) {
    case ' ':
    case '\t':
      return ReadValueBlanks();
    case '\n':
    case '\r':
      return EndOfValue(false);
    case ';':
      pos_ = FindLineEnd(pos_);
      value_.pendingComment = pos_ == piece_.size();
      return;
    case '"':
      if (!BeginOperand()) return;
      ++pos_;
      return OpenQuote(TOpen::Double, TTarget::List);
    case '\'':
      return ReadValueSingleQuote();
    case '$':
      if (more && piece_[pos_ + 1] == '{') {
        if (BeginOperand()) ReadVariable(TTarget::List);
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
      SyntaxError(line_, "a second '=' on the line",
                  "put the value in double quotes, or remove the second '='");
      return;
    case '\0':
      return Unknown(line_, "a NUL byte in a value outside quotes", kRemoveTheNulByte);
    default:
      break;
  }
  BeginValueWord();
}

void TPhpIniMachine::ReadValueBlanks() {
  const std::size_t from = pos_;
  SkipBlanks();
  // Blanks before a line end, a comment or a double quote are dropped; others, even at the very
  // end of the text, are part of the value.
  if (pos_ < piece_.size()) {
    const char next = piece_[pos_];
    if (next == '\n' || next == '\r' || next == ';' || next == '"') return;
  }
  if (value_.operand == TOperand::List) AppendList(piece_.substr(from, pos_ - from));
}

void TPhpIniMachine::ReadValueSingleQuote() {
  if (pos_ + 1 < piece_.size() && piece_[pos_ + 1] == '\'') {
    // '' ends the value like a line end, and a name begins at its second '.
    EndOfValue(false);
    ++pos_;
    return;
  }
  if (value_.operand == TOperand::Expr) {
    if (!Complete())
      return SyntaxError(line_, "more value after a closing parenthesis", kQuoteTheValue);
    return OpenStrayRaw();
  }
  const bool inList = value_.operand == TOperand::List;
  BeginOperand();
  value_.rawInList = inList;
  value_.rawBegin = list_.size();
  ++pos_;
  OpenQuote(TOpen::Raw, TTarget::List);
}

// A word at pos_, which none of the value's other bytes begins.
void TPhpIniMachine::BeginValueWord() {
  if (value_.operand == TOperand::Expr) {
    BeginOperand();
    return;
  }
  value_.wordStartedList = value_.operand == TOperand::Expect;
  value_.wordFirst = value_.first;
  BeginOperand();
  value_.wordBegin = list_.size();
  open_.kind = TOpen::Word;
  ReadValueWord();
}

void TPhpIniMachine::ReadValueWord() {
  // At the end of a piece the word runs on (after a line end in a pair) or the text ends.
  if (!TakeWord(TTarget::List, kValueWordStops, false) && mode_ != TMode::Stopped) EndValueWord();
}

void TPhpIniMachine::EndValueWord() {
  open_.kind = TOpen::None;
  const std::string_view word = std::string_view(list_).substr(value_.wordBegin);
  const TPhpKeyword keyword = MayBePhpKeyword(word) ? PhpKeywordOf(word) : TPhpKeyword::None;
  if (keyword != TPhpKeyword::None) {
    list_.resize(value_.wordBegin);
    return OnKeyword(keyword);
  }
  if (!MayBePhpConstant(word)) return;
  const TPhpConstant constant = PhpConstantOf(word, live_);
  if (constant.kind == TPhpConstant::TKind::Known) {
    list_.replace(value_.wordBegin, std::string::npos, constant.value);
  } else if (constant.kind == TPhpConstant::TKind::Variable) {
    value_.exact = false;
  }
}

// A part of an operand begins: a new operand where one is expected. False after a syntax error.
bool TPhpIniMachine::BeginOperand() {
  switch (value_.operand) {
    case TOperand::Expr:
      Complete();
      SyntaxError(line_, "more value after a closing parenthesis", kQuoteTheValue);
      return false;
    case TOperand::Expect:
      ClearList();
      value_.operand = TOperand::List;
      value_.first = false;
      value_.exact = true;
      value_.numeric = false;
      return true;
    case TOperand::List:
      break;
  }
  return true;
}

void TPhpIniMachine::OnKeyword(TPhpKeyword keyword) {
  constexpr std::string_view detail =
      "On, Off, Yes, No, True, False, None or Null inside a longer value";
  if (!value_.wordStartedList) {
    Complete();
    return SyntaxError(line_, detail, kQuoteTheValue);
  }
  if (!value_.wordFirst) return SyntaxError(line_, detail, kQuoteTheValue);
  EmitAssignment(keyword == TPhpKeyword::True ? "1" : "", true);
  if (mode_ == TMode::Stopped) return;
  SkipBlanks();
  mode_ = TMode::AfterComplete;
}

void TPhpIniMachine::OnBinary(char op) {
  if (value_.operand == TOperand::Expect) {
    return SyntaxError(line_, std::string("'") + op + "' with nothing before it", kQuoteTheValue);
  }
  Reduce();
  PushFrame(op);
}

void TPhpIniMachine::OnUnary(char op) {
  if (value_.operand != TOperand::Expect) {
    Complete();
    return SyntaxError(line_, std::string("unexpected '") + op + "' inside a value",
                       kQuoteTheValue);
  }
  PushFrame(op);
}

void TPhpIniMachine::OnOpen() {
  if (value_.operand != TOperand::Expect) {
    Complete();
    return SyntaxError(line_, "'(' inside a value", kQuoteTheValue);
  }
  PushFrame('(');
}

void TPhpIniMachine::OnClose() {
  if (value_.operand == TOperand::Expect)
    return SyntaxError(line_, "')' with nothing before it", kQuoteTheValue);
  Reduce();
  if (frames_.empty()) {
    Complete();
    return SyntaxError(line_, "')' with no '(' before it", kQuoteTheValue);
  }
  frames_.pop_back();
  value_.operand = TOperand::Expr;
}

void TPhpIniMachine::PushFrame(char op) {
  // Memory stays bounded: so many operators, or so long operands of them, are not followed.
  if (frames_.size() == kMaxFrames || frameText_.size() > kMaxText) {
    return Unknown(line_,
                   "a value of more than " + std::to_string(kMaxFrames) +
                       " operators or of operands longer than 1 MiB",
                   kSetByHand);
  }
  TFrame frame{op, true, 0, 0};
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
  value_.operand = TOperand::Expect;
  value_.first = false;
}

// The value ends: at a line end, '' or '=' (`hard` false), or at the end of the text after a
// comment (`hard` true), where an empty value is an error too.
void TPhpIniMachine::EndOfValue(bool hard) {
  if (value_.operand == TOperand::Expect) {
    if (value_.first && !hard) {
      EmitAssignment("", true);
      if (mode_ != TMode::Stopped) mode_ = TMode::Lines;
      return;
    }
    return value_.first
               ? SyntaxError(line_, "a value that is only a comment at the end of the file",
                             "give the setting a value, or remove it")
               : SyntaxError(line_, "the value ends after an operator or '('", kQuoteTheValue);
  }
  if (!Complete()) return SyntaxError(line_, "a '(' that is not closed", kQuoteTheValue);
  if (mode_ != TMode::Stopped) mode_ = TMode::Lines;
}

// PHP assigns the value as soon as it is complete, before it looks at what follows.
bool TPhpIniMachine::Complete() {
  Reduce();
  if (!frames_.empty()) return false;
  if (value_.numeric && value_.exact) {
    valueText_.clear();
    AppendPhpInteger(valueText_, value_.number);
    EmitAssignment(valueText_, true);
  } else if (overflowBytes_ != 0) {
    EmitAssignment(ListDescription(), false);
  } else {
    EmitAssignment(list_, value_.exact);
  }
  return true;
}

void TPhpIniMachine::Reduce() {
  while (!frames_.empty() && frames_.back().op != '(') {
    const TFrame frame = frames_.back();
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

void TPhpIniMachine::ApplyBinary(const TFrame& frame) {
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
  value_.numeric = true;
  value_.exact = true;
  value_.number = number;
}

void TPhpIniMachine::SetDescription(const std::string& description) {
  ClearList();
  AppendList(description.size() > kMaxDescription ? ShortDescription(description) : description);
  value_.numeric = true;
  value_.exact = false;
}

TPhpInteger TPhpIniMachine::CurrentInteger() const {
  if (value_.numeric) return {value_.number, value_.exact};
  const TPhpInteger integer = PhpIntegerOf(list_);
  return {integer.value, integer.exact && value_.exact};
}

void TPhpIniMachine::AppendCurrentText(std::string& out) const {
  if (value_.numeric && value_.exact) return AppendPhpInteger(out, value_.number);
  out += overflowBytes_ == 0 ? list_ : ListDescription();
}

}  // namespace velmora
