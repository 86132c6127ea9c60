// What PHP reads between values: names, [headers], name[key] forms, comments and blank lines.
#include "php/php_ini_machine.h"

namespace velmora {
namespace {

// Bytes PHP rejects where a statement begins.
constexpr TByteSet kStatementErrors = ByteSet("!\"$&()=^{|}~");
// Bytes that end a name. A blank inside a name belongs to it; a tab ends it.
constexpr TByteSet kNameStops = ByteSet("\t\n\r;[=!\"$&()^{|}~");

std::string Quoted(char c) {
  if (static_cast<unsigned char>(c) >= 0x21 && static_cast<unsigned char>(c) < 0x7F) {
    return std::string("'") + c + "'";
  }
  static const char kHex[] = "0123456789ABCDEF";
  const auto byte = static_cast<unsigned char>(c);
  return std::string("byte 0x") + kHex[byte >> 4] + kHex[byte & 15];
}

}  // namespace

void TPhpIniMachine::StepStatement() {
  // Blank lines, comments and names alone are most of a php.ini: they are read here in one loop.
  const char* text = piece_.data();
  const std::size_t size = piece_.size();
  std::size_t p = pos_;
  std::size_t line = line_;
  std::size_t lineStart = lineBegin_ - base_;  // in the piece: the line began after its start
  // Past the line end at p.
  const auto passLineEnd = [&] {
    p += text[p] == '\r' && p + 1 < size && text[p + 1] == '\n' ? 2 : 1;
    ++line;
    lineStart = p;
  };
  while (p < size) {
    const char c = text[p];
    if (c == '\n' || c == '\r') {
      passLineEnd();
      continue;
    }
    if (c == ';') {
      p = p + 1 < size && (text[p + 1] == '\n' || text[p + 1] == '\r') ? p + 1 : FindLineEnd(p + 1);
      if (p < size) passLineEnd();
      continue;
    }
    if (c == '\t') {
      ++p;
      continue;
    }
    const auto sync = [&] {
      pos_ = p;
      line_ = line;
      lineBegin_ = base_ + lineStart;
    };
    if (!In(kNameStops, c) && c != ' ') {
      // A name alone on its line sets nothing, unless it is On, Off...; "name = plain words".
      std::size_t q = p + 1;
      while (q < size && !In(kNameStops, text[q])) ++q;
      std::size_t nameEnd = q;
      while (text[nameEnd - 1] == ' ') --nameEnd;
      const std::string_view name(text + p, nameEnd - p);
      if (q < size && !MayBePhpKeyword(name)) {
        if (text[q] == '\n' || text[q] == '\r') {
          p = q;
          passLineEnd();
          continue;
        }
        sync();
        if (text[q] == '=' && ReadPlainAssignment(name, q + 1)) {
          p = pos_;
          continue;
        }
      }
    }
    sync();
    StepStatementStart();
    if (mode_ != Mode::Statement) return;
    p = pos_;
    line = line_;
    lineStart = lineBegin_ - base_;
  }
  pos_ = p;
  line_ = line;
  lineBegin_ = base_ + lineStart;
}

// The start of a statement other than a line end, a comment or a tab.
void TPhpIniMachine::StepStatementStart() {
  const char c = piece_[pos_];
  const std::size_t size = piece_.size();
  if (c == ' ') {
    // Spaces belong to the name that follows them (so it is never taken for On, Off...); right
    // before '[' they make a name[...] with an empty name, not a header.
    std::size_t p = pos_;
    while (p < size && piece_[p] == ' ') ++p;
    if (p < size && piece_[p] == '[') return BeginStatement(p, p, p);
    if (p < size && !In(kNameStops, piece_[p])) return ScanName();
    pos_ = p;
  } else if (c == '[') {
    StartStatement();
    ++pos_;
    mode_ = Mode::Section;
    ClearList();
    sectionExact_ = true;
    sectionVariableAt_ = 0;
  } else if (In(kStatementErrors, c)) {
    SyntaxError(line_, "unexpected " + Quoted(c) + " where a name should begin");
  } else {
    ScanName();
  }
}

void TPhpIniMachine::ScanName() {
  std::size_t start = pos_;
  std::size_t p = pos_;
  while (p < piece_.size() && !In(kNameStops, piece_[p])) ++p;
  std::size_t nameEnd = p;
  while (nameEnd > start && piece_[nameEnd - 1] == ' ') --nameEnd;
  // PHP reads On, Off... as such also where a name should be, except at the very end of the text.
  const std::string_view name = piece_.substr(start, nameEnd - start);
  if (piece_[start] != ' ' && p < piece_.size() && MayBePhpKeyword(name) &&
      PhpKeywordOf(name) != TPhpKeyword::None) {
    return SyntaxError(line_, "On, Off, Yes, No, True, False, None or Null where a name should be");
  }
  while (piece_[start] == ' ') ++start;
  if (p < piece_.size() && piece_[p] == '\t') {
    // A tab ends the name; '=' may still follow after blanks, or else another statement.
    std::size_t q = p;
    while (q < piece_.size() && (piece_[q] == ' ' || piece_[q] == '\t')) ++q;
    if (q == piece_.size() || piece_[q] != '=') {
      pos_ = q;
      return;
    }
    p = q;
  }
  if (p == piece_.size() || (piece_[p] != '=' && piece_[p] != '[')) {
    pos_ = p;  // a name alone: PHP sets nothing for it
    return;
  }
  if (piece_[p] == '=' && ReadPlainAssignment(piece_.substr(start, nameEnd - start), p + 1)) return;
  BeginStatement(start, nameEnd, p);
}

// Most lines are "name = value" with a value of plain words: such a line is read here at once,
// its value a view into the piece. False, having read nothing, for any other value.
bool TPhpIniMachine::ReadPlainAssignment(std::string_view name, std::size_t p) {
  const char* text = piece_.data();
  const std::size_t size = piece_.size();
  while (p < size && (text[p] == ' ' || text[p] == '\t')) ++p;
  const std::size_t valueBegin = p;
  std::size_t valueEnd = p;
  std::size_t words = 0;
  TPhpKeyword keyword = TPhpKeyword::None;
  for (;;) {
    const std::size_t wordBegin = p;
    while (p < size && !In(kValueWordStops, text[p])) ++p;
    if (p == wordBegin) break;
    const std::string_view word(text + wordBegin, p - wordBegin);
    ++words;
    if (keyword == TPhpKeyword::None && MayBePhpKeyword(word)) keyword = PhpKeywordOf(word);
    if ((keyword != TPhpKeyword::None && words > 1) ||
        (MayBePhpConstant(word) && PhpConstantOf(word).kind != TPhpConstant::Kind::Text)) {
      return false;
    }
    valueEnd = p;
    const std::size_t blanks = p;
    while (p < size && (text[p] == ' ' || text[p] == '\t')) ++p;
    if (p == blanks) break;
  }
  // Blanks, or a comment, at the very end of the text: left to the full reading.
  const std::size_t lineEnd = p < size && text[p] == ';' ? FindLineEnd(p) : p;
  if (lineEnd == size || (text[lineEnd] != '\n' && text[lineEnd] != '\r')) return false;
  // A value past 1 MiB is described, not kept, whichever way it is read.
  if (valueEnd - valueBegin > kMaxText) return false;
  std::string_view value(text + valueBegin, valueEnd - valueBegin);
  if (keyword != TPhpKeyword::None) value = keyword == TPhpKeyword::True ? "1" : "";
  pos_ = lineEnd;
  StartStatement();
  indexed_ = false;
  key_.clear();
  keyExact_ = true;
  Announce(name, value, true, line_, Absolute(pos_));
  return true;
}

// A statement with the name from `start` to `nameEnd`, whose '=' or '[' is at `p`.
void TPhpIniMachine::BeginStatement(std::size_t start, std::size_t nameEnd, std::size_t p) {
  StartStatement();
  name_.assign(piece_.substr(start, nameEnd - start));
  indexed_ = piece_[p] == '[';
  key_.clear();
  keyExact_ = true;
  pos_ = p + 1;
  if (indexed_) {
    mode_ = Mode::Offset;
    SkipBlanks();
  } else {
    BeginValue();
  }
}

void TPhpIniMachine::StepSection() {
  const char c = piece_[pos_];
  switch (c) {
    case ' ':
    case '\t': {
      // Blanks before a double quote are dropped; others begin a word.
      const std::size_t from = pos_;
      SkipBlanks();
      if (pos_ < piece_.size() && piece_[pos_] == '"') return;
      pos_ = from;
      break;
    }
    case '"':
      ++pos_;
      return OpenQuote(Open::Double, Target::List);
    case '\'':
      if (pos_ + 1 < piece_.size() && piece_[pos_ + 1] == '\'') {
        return SyntaxError(line_, "an empty '' inside a '[' header");
      }
      ++pos_;
      return OpenQuote(Open::Raw, Target::List);
    case '$':
      if (pos_ + 1 < piece_.size() && piece_[pos_ + 1] == '{') {
        ScanVariable(Target::List);
        return;
      }
      break;
    case ']':
      ++pos_;
      SkipBlanks();
      return EndSection();
    case '\n':
    case '\r':
    case ';':
      return SyntaxError(line_, "a '[' header that is not closed on its line");
    default:
      break;
  }
  // A word of the header. If it runs on past the piece, the next piece goes on with it.
  TakeWord(Target::List, kHeaderWordStops, true);
}

void TPhpIniMachine::EndSection() {
  mode_ = Mode::Statement;
  std::optional<std::string> scope;
  if (sectionExact_) {
    scope = PhpHeaderScope(list_);
  } else if (!PhpHeaderNeverScopes(std::string_view(list_).substr(0, sectionVariableAt_))) {
    return Unknown(firstLine_, "the header [" + list_ +
                                   "] takes part of its name from ${...}, so whether it makes the "
                                   "settings after it per-directory or per-host cannot be told");
  }
  if (scope) {
    if (!arrays_.AddScope(*scope)) return Unknown(firstLine_, "more arrays than the model follows");
    if (globalNames_.MayHold(*scope)) {
      return Unknown(firstLine_, "the header [" + list_ +
                                     "] may be named like an earlier setting '" + *scope +
                                     "', and then PHP reads the settings after it as global ones");
    }
    scoped_ = true;
    scope_ = *scope;
  }
  TPhpSection section{};
  section.name = list_;
  section.exact = sectionExact_ && overflowBytes_ == 0;
  section.scoping = scope.has_value();
  section.scope = scope ? std::string_view(scope_) : std::string_view();
  section.line = firstLine_;
  section.begin = begin_;
  EndPosition(section.lastLine, section.end);
  listener_.OnSection(section);
}

void TPhpIniMachine::StepOffset() {
  const char c = piece_[pos_];
  const bool variable = c == '$' && pos_ + 1 < piece_.size() && piece_[pos_ + 1] == '{';
  if (!variable && (!In(kKeyWordStops, c) || c == '$' || c == '\\')) return ScanKeyWord();
  if (open_ == Open::Word) EndKeyWord();
  switch (c) {
    case '"':
      ++pos_;
      return OpenQuote(Open::Double, Target::Key);
    case '\'':
      if (pos_ + 1 < piece_.size() && piece_[pos_ + 1] == '\'') {
        return SyntaxError(line_, "an empty '' inside name[...]");
      }
      ++pos_;
      return OpenQuote(Open::Raw, Target::Key);
    case ']':
      ++pos_;
      mode_ = Mode::AfterOffset;
      return;
    case '$':
      ScanVariable(Target::Key);
      return;
    default:
      return SyntaxError(line_, "a name[...] that is not closed on its line");
  }
}

// A word of a key runs to a quote, ']', ';' or the line end: blanks, and '$' and '\' pairs, belong
// to it. PHP replaces it by a constant's value only when the whole word is the constant's name.
void TPhpIniMachine::ScanKeyWord() {
  if (open_ != Open::Word) {
    open_ = Open::Word;
    keyWordBegin_ = key_.size();
  }
  if (!TakeWord(Target::Key, kKeyWordStops, true)) EndKeyWord();
}

void TPhpIniMachine::EndKeyWord() {
  open_ = Open::None;
  const TPhpConstant constant = PhpConstantOf(std::string_view(key_).substr(keyWordBegin_));
  if (constant.kind == TPhpConstant::Kind::Known) {
    key_.replace(keyWordBegin_, std::string::npos, constant.value);
  } else if (constant.kind == TPhpConstant::Kind::Variable) {
    keyExact_ = false;
  }
}

void TPhpIniMachine::StepAfterOffset() {
  SkipBlanks();
  if (pos_ == piece_.size()) return;
  if (piece_[pos_] != '=') return SyntaxError(line_, "name[...] is not followed by '='");
  ++pos_;
  BeginValue();
}

void TPhpIniMachine::StepAfterValue() {
  const char c = piece_[pos_];
  if (c == ' ' || c == '\t') return SkipBlanks();
  if (c == ';') {
    pos_ = FindLineEnd(pos_);
    return;
  }
  if (c == '\'' && pos_ + 1 < piece_.size() && piece_[pos_ + 1] == '\'') {
    ++pos_;  // as after any value: a name begins at the second '
    mode_ = Mode::Statement;
    return;
  }
  if (c == '\n' || c == '\r') {
    mode_ = Mode::Statement;
    return;
  }
  if (c == '\0') return Unknown(line_, "a NUL byte in a value outside quotes");
  if (c == '\'') return OpenStrayRaw();
  SyntaxError(line_,
              "unexpected " + Quoted(c) + " after On, Off, Yes, No, True, False, None or Null");
}

}  // namespace velmora
