// What PHP reads of a statement before its value: the name, a [header], the key of name[key].
#include "php/php_ini_machine.h"

namespace velmora {

// A new statement at the line of pos_.
void TPhpIniMachine::BeginStatement() {
  statement_ = {};
  statement_.firstLine = line_;
  statement_.begin = lineBegin_;
  name_.clear();
  key_.clear();
}

void TPhpIniMachine::ReadName() {
  std::size_t start = pos_;
  std::size_t p = pos_;
  while (p < piece_.size() && !In(kNameStops, piece_[p])) ++p;
  std::size_t nameEnd = p;
  while (nameEnd > start && piece_[nameEnd - 1] == ' ') --nameEnd;
  if (!ReadNameFrom83(piece_.substr(start, p - start))) return;
  // PHP reads On, Off... as such also where a name should be, except at the very end of the text.
  const std::string_view name = piece_.substr(start, nameEnd - start);
  if (piece_[start] != ' ' && p < piece_.size() && MayBePhpKeyword(name) &&
      PhpKeywordOf(name) != TPhpKeyword::None) {
    return SyntaxError(line_, "On, Off, Yes, No, True, False, None or Null where a name should be",
                       "remove the word, or put ';' ahead of it to make the line a comment");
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
  TakeName(start, nameEnd, p);
}

// From PHP 8.3 a name holds no ] (`]` alone on a line, `a]b = 1` are syntax errors there), and a
// NUL byte in one ends the reading without a word. `region` is the name with the blanks after it.
// False where no version reads on.
bool TPhpIniMachine::ReadNameFrom83(std::string_view region) {
  const TPhpVersions from83 = TPhpVersions::From(TPhpVersion::Php83) & live_;
  const std::size_t bracket = region.find(']');
  const std::size_t nul = region.find('\0');
  if (from83.Empty() || (bracket == std::string_view::npos && nul == std::string_view::npos)) {
    return true;
  }
  const std::string stop =
      from83.Say("stop", "stops") + " reading at line " + std::to_string(line_) + ": ";
  if (nul < bracket) {
    VersionProblem(from83, TPhpProblem::TKind::Unknown, line_, false,
                   stop +
                       "a NUL byte in a name ends the reading there, silently; remove the NUL "
                       "byte, as what follows it is not read");
  } else {
    VersionProblem(from83, TPhpProblem::TKind::SyntaxError, line_, true,
                   stop + "a `]` in a name is a syntax error there; remove the `]`");
  }
  return mode_ != TMode::Stopped;
}

// The statement's name runs from `start` to `nameEnd`; its '=' or '[' is at `p`.
void TPhpIniMachine::TakeName(std::size_t start, std::size_t nameEnd, std::size_t p) {
  BeginStatement();
  name_.assign(piece_.substr(start, nameEnd - start));
  statement_.indexed = piece_[p] == '[';
  pos_ = p + 1;
  if (statement_.indexed) {
    mode_ = TMode::Key;
    SkipBlanks();
  } else {
    BeginValue();
  }
}

void TPhpIniMachine::ReadHeader() {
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
      return OpenQuote(TOpen::Double, TTarget::List);
    case '\'':
      if (pos_ + 1 < piece_.size() && piece_[pos_ + 1] == '\'') {
        return SyntaxError(line_, "an empty '' inside a '[' header", "remove the ''");
      }
      ++pos_;
      return OpenQuote(TOpen::Raw, TTarget::List);
    case '$':
      if (pos_ + 1 < piece_.size() && piece_[pos_ + 1] == '{') {
        ReadVariable(TTarget::List);
        return;
      }
      break;
    case ']':
      ++pos_;
      SkipBlanks();
      return EndHeader();
    case '\n':
    case '\r':
    case ';':
      return SyntaxError(line_, "a '[' header that is not closed on its line",
                         "close the header with ']' on its line, or put ';' ahead of it to make "
                         "the line a comment");
    default:
      break;
  }
  // A word of the header. If it runs on past the piece (a '$' or '\' took the line end in as its
  // pair), the next piece goes on with it, blanks included.
  ReadHeaderWord();
}

void TPhpIniMachine::ReadHeaderWord() {
  open_ = {};
  if (TakeWord(TTarget::List, kHeaderWordStops, true)) open_ = {TOpen::Word, TTarget::List, line_};
}

void TPhpIniMachine::EndHeader() {
  mode_ = TMode::Lines;
  std::optional<std::string> scope;
  if (header_.exact) {
    scope = PhpHeaderScope(list_);
  } else if (!PhpHeaderNeverScopes(std::string_view(list_).substr(0, header_.variableAt))) {
    return Unknown(statement_.firstLine,
                   "the header [" + list_ +
                       "] takes part of its name from ${...}, so whether it makes the settings "
                       "after it per-directory or per-host cannot be told",
                   "write the header's name without ${...}");
  }
  if (scope) {
    if (!arrays_.AddScope(*scope)) {
      return Unknown(statement_.firstLine, "more arrays than the check follows", kSetByHand);
    }
    if (globalNames_.MayHold(*scope)) {
      return Unknown(statement_.firstLine,
                     "the header [" + list_ + "] may be named like an earlier setting '" + *scope +
                         "', and then PHP reads the settings after it as global ones",
                     "rename the setting or the header");
    }
    scoped_ = true;
    scope_ = *scope;
  }
  TPhpSection section{};
  section.name = list_;
  section.exact = header_.exact && overflowBytes_ == 0;
  section.scoping = scope.has_value();
  section.scope = scope ? std::string_view(scope_) : std::string_view();
  section.line = statement_.firstLine;
  section.begin = statement_.begin;
  section.versions = live_;
  EndPosition(section.lastLine, section.end);
  listener_.OnSection(section);
}

void TPhpIniMachine::ReadKey() {
  const char c = piece_[pos_];
  const bool variable = c == '$' && pos_ + 1 < piece_.size() && piece_[pos_ + 1] == '{';
  if (!variable && (!In(kKeyWordStops, c) || c == '$' || c == '\\')) return ReadKeyWord();
  if (open_.kind == TOpen::Word) EndKeyWord();
  switch (c) {
    case '"':
      ++pos_;
      return OpenQuote(TOpen::Double, TTarget::Key);
    case '\'':
      if (pos_ + 1 < piece_.size() && piece_[pos_ + 1] == '\'') {
        return SyntaxError(line_, "an empty '' inside name[...]", "remove the ''");
      }
      ++pos_;
      return OpenQuote(TOpen::Raw, TTarget::Key);
    case ']':
      ++pos_;
      mode_ = TMode::AfterKey;
      return;
    case '$':
      ReadVariable(TTarget::Key);
      return;
    default:
      return SyntaxError(line_, "a name[...] that is not closed on its line",
                         "close it with ']' on its line");
  }
}

// A word of a key runs to a quote, ']', ';' or the line end: blanks, and '$' and '\' pairs, belong
// to it. PHP replaces it by a constant's value only when the whole word is the constant's name.
void TPhpIniMachine::ReadKeyWord() {
  if (open_.kind != TOpen::Word) {
    open_ = {TOpen::Word, TTarget::Key, line_};
    statement_.keyWordBegin = key_.size();
  }
  if (!TakeWord(TTarget::Key, kKeyWordStops, true)) EndKeyWord();
}

void TPhpIniMachine::EndKeyWord() {
  open_ = {};
  const TPhpConstant constant =
      PhpConstantOf(std::string_view(key_).substr(statement_.keyWordBegin), live_);
  if (constant.kind == TPhpConstant::TKind::Known) {
    key_.replace(statement_.keyWordBegin, std::string::npos, constant.value);
  } else if (constant.kind == TPhpConstant::TKind::Variable) {
    statement_.keyExact = false;
  }
}

void TPhpIniMachine::ReadAfterKey() {
  SkipBlanks();
  if (pos_ == piece_.size()) return;
  if (piece_[pos_] != '=') {
    return SyntaxError(line_, "name[...] is not followed by '='",
                       "put '=' and a value right after the ']'");
  }
  ++pos_;
  BeginValue();
}

void TPhpIniMachine::ReadAfterCompleteValue() {
  const char c = piece_[pos_];
  if (c == ' ' || c == '\t') return SkipBlanks();
  if (c == ';') {
    pos_ = FindLineEnd(pos_);
    return;
  }
  if (c == '\'' && pos_ + 1 < piece_.size() && piece_[pos_ + 1] == '\'') {
    ++pos_;  // as after any value: a name begins at the second '
    mode_ = TMode::Lines;
    return;
  }
  if (c == '\n' || c == '\r') {
    mode_ = TMode::Lines;
    return;
  }
  if (c == '\0') return Unknown(line_, "a NUL byte in a value outside quotes", kRemoveTheNulByte);
  if (c == '\'') return OpenStrayRaw();
  SyntaxError(line_,
              "unexpected " + QuotedByte(c) + " after On, Off, Yes, No, True, False, None or Null",
              kQuoteTheValue);
}

}  // namespace velmora
