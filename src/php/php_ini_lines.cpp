// The lines between statements: blank lines, comments, and the start of the next statement; and
// the one place that reads the commonest lines of a php.ini fast.
#include "php/php_ini_machine.h"

namespace velmora {
namespace {

// Where the fast reading stops a name: where PHP does, and at the bytes some versions read
// otherwise in a name (']' and NUL), which the general reading then takes.
constexpr TByteSet kPlainNameStops = [] {
  TByteSet set = kNameStops;
  set[static_cast<unsigned char>(']')] = true;
  set[0] = true;
  return set;
}();

// Bytes PHP rejects where a statement begins.
constexpr TByteSet kStatementErrors = ByteSet("!\"$&()=^{|}~");

}  // namespace

void TPhpIniMachine::ReadLines() {
  // Blank lines and comments are most of a php.ini: they are passed here in one loop, with the
  // scan position in locals.
  const char* text = piece_.data();
  const std::size_t size = piece_.size();
  std::size_t p = pos_;
  std::size_t line = line_;
  std::size_t lineStart = lineBegin_ - base_;  // in the piece: the line began after its start
  const auto passLineEnd = [&] {
    p += text[p] == '\r' && p + 1 < size && text[p + 1] == '\n' ? 2 : 1;
    ++line;
    lineStart = p;
  };
  const auto store = [&] {
    pos_ = p;
    line_ = line;
    lineBegin_ = base_ + lineStart;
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
    store();
    if (!fastPlainLines_ || !ReadPlainLine()) {
      ReadStatementStart();
      if (mode_ != TMode::Lines) return;
    }
    p = pos_;
    line = line_;
    lineStart = lineBegin_ - base_;
  }
  store();
}

// The fast reading of the lines most of a php.ini is made of, at pos_: a name alone, which sets
// nothing, and "name = value" with a value of plain words, whose value is then a view into the
// piece. False, having read nothing, for any other line: the general reading takes it then, and
// gives the same events (the model's fuzz target holds the two to that).
bool TPhpIniMachine::ReadPlainLine() {
  const char* text = piece_.data();
  const std::size_t size = piece_.size();
  if (In(kPlainNameStops, text[pos_]) || text[pos_] == ' ') return false;
  std::size_t p = pos_ + 1;
  while (p < size && !In(kPlainNameStops, text[p])) ++p;
  std::size_t nameEnd = p;
  while (text[nameEnd - 1] == ' ') --nameEnd;
  const std::string_view name(text + pos_, nameEnd - pos_);
  // A name that may be On, Off... is a syntax error, unless it ends the text; from PHP 8.3 so is
  // one with a ], and one with a NUL byte ends the reading.
  if (p == size || text[p] == ']' || text[p] == '\0' || MayBePhpKeyword(name)) return false;
  if (text[p] == '\n' || text[p] == '\r') {
    pos_ = p;
    return true;
  }
  if (text[p] != '=') return false;
  return ReadPlainValue(name, p + 1);
}

// The value of a plain line, past its '=' at `p`: words of bytes without meaning to PHP, blanks
// between them. False, having read nothing, where it is not one.
bool TPhpIniMachine::ReadPlainValue(std::string_view name, std::size_t p) {
  const char* text = piece_.data();
  const std::size_t size = piece_.size();
  while (p < size && (text[p] == ' ' || text[p] == '\t')) ++p;
  const std::size_t valueBegin = p;
  TPhpKeyword keyword = TPhpKeyword::None;
  const std::size_t valueEnd = PlainWordsEnd(p, keyword);
  if (valueEnd == std::string_view::npos) return false;
  // Blanks, or a comment, at the very end of the text: left to the general reading.
  const std::size_t lineEnd = p < size && text[p] == ';' ? FindLineEnd(p) : p;
  if (lineEnd == size || (text[lineEnd] != '\n' && text[lineEnd] != '\r')) return false;
  // A value past 1 MiB is described, not kept, whichever way it is read.
  if (valueEnd - valueBegin > kMaxText) return false;
  std::string_view value(text + valueBegin, valueEnd - valueBegin);
  if (keyword != TPhpKeyword::None) value = keyword == TPhpKeyword::True ? "1" : "";
  BeginStatement();
  pos_ = lineEnd;
  Announce(name, value, true, line_, Absolute(pos_));
  return true;
}

// Where the plain words from `p` on end, `p` left past the blanks after the last; `keyword` is
// On, Off... where the first word is one. npos where a word may mean more to PHP: a constant, or a
// keyword among other words.
std::size_t TPhpIniMachine::PlainWordsEnd(std::size_t& p, TPhpKeyword& keyword) const {
  const char* text = piece_.data();
  const std::size_t size = piece_.size();
  std::size_t end = p;
  std::size_t words = 0;
  for (;;) {
    const std::size_t wordBegin = p;
    while (p < size && !In(kValueWordStops, text[p])) ++p;
    if (p == wordBegin) return end;
    const std::string_view word(text + wordBegin, p - wordBegin);
    ++words;
    if (keyword == TPhpKeyword::None && MayBePhpKeyword(word)) keyword = PhpKeywordOf(word);
    if ((keyword != TPhpKeyword::None && words > 1) ||
        (MayBePhpConstant(word) && PhpConstantOf(word, live_).kind != TPhpConstant::TKind::Text)) {
      return std::string_view::npos;
    }
    end = p;
    const std::size_t blanks = p;
    while (p < size && (text[p] == ' ' || text[p] == '\t')) ++p;
    if (p == blanks) return end;
  }
}

// The start of a statement at pos_, other than a line end, a comment or a tab.
void TPhpIniMachine::ReadStatementStart() {
  const char c = piece_[pos_];
  const std::size_t size = piece_.size();
  if (c == ' ') {
    // Spaces belong to the name that follows them (so it is never taken for On, Off...); right
    // before '[' they make a name[...] with an empty name, not a header.
    std::size_t p = pos_;
    while (p < size && piece_[p] == ' ') ++p;
    if (p < size && piece_[p] == '[') return TakeName(p, p, p);
    if (p < size && !In(kNameStops, piece_[p])) return ReadName();
    pos_ = p;
  } else if (c == '[') {
    BeginStatement();
    ++pos_;
    mode_ = TMode::Header;
    ClearList();
    header_ = {};
  } else if (In(kStatementErrors, c)) {
    SyntaxError(line_, "unexpected " + QuotedByte(c) + " where a name should begin",
                "remove the " + QuotedByte(c) + " or put a name ahead of it");
  } else {
    ReadName();
  }
}

}  // namespace velmora
