// The driver of the php.ini model: pieces, lines, words, buffers and the events it reports.
#include "php/php_ini_machine.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <iterator>

namespace velmora {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// FNV-1a, 64 bits.
std::uint64_t Hash(std::string_view bytes, std::uint64_t hash = 14695981039346656037ull) {
  for (char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return hash;
}

void AppendHex(std::string& out, std::uint64_t number) {
  static const char kHex[] = "0123456789abcdef";
  for (int shift = 60; shift >= 0; shift -= 4) out += kHex[(number >> shift) & 15];
}

// Where the word at `from` ends. PHP's scanner takes the longest match of the word's rule (maximal
// munch), which for a value is, with S the bytes of `stops`:
//   ( [^S] | \$[^{\0] | \$\\[^\0] )+        and with `backslashPairs` also  | \\[^\0]
// A pair may hold any byte but NUL, a line end too. The match is simulated without going back: bit
// k of `reach` says the word can end k bytes past i, so every way through the pairs is followed at
// once and the last position a way ended at is the longest match. `paired` tells whether any pair
// took part.
// The ways the word can go on from the byte at i, as bits of `reach` seen from i: 2 where the byte
// is a word byte of its own, 4 or 8 where a pair of two or three bytes begins there.
unsigned WaysOnAt(std::string_view text, std::size_t i, const TByteSet& stops,
                  bool backslashPairs) {
  const char c = text[i];
  const bool more = i + 1 < text.size() && text[i + 1] != '\0';
  unsigned ways = 0;
  if (!In(stops, c)) ways |= 2;
  if (c == '$' && more && text[i + 1] != '{') ways |= 4;
  if (c == '$' && more && text[i + 1] == '\\' && i + 2 < text.size() && text[i + 2] != '\0') {
    ways |= 8;
  }
  if (c == '\\' && backslashPairs && more) ways |= 4;
  return ways;
}

std::size_t WordEnd(std::string_view text, std::size_t from, const TByteSet& stops,
                    bool backslashPairs, bool& paired) {
  std::size_t i = from;
  std::size_t end = from;
  unsigned reach = 1;
  paired = false;
  while (i < text.size() && reach != 0) {
    if (reach == 1) {
      while (i < text.size() && !In(stops, text[i])) ++i;
      end = i;
      if (i == text.size()) return end;
    }
    if ((reach & 1) != 0) {
      end = i;
      reach |= WaysOnAt(text, i, stops, backslashPairs);
      paired = paired || reach > 3;
    }
    reach >>= 1;
    ++i;
  }
  return (reach & 1) != 0 ? i : end;
}

}  // namespace

TPhpIniReader::TPhpIniReader(TPhpIniListener& listener, TPhpVersions versions,
                             TPlainLines plainLines)
    : machine_(std::make_unique<TPhpIniMachine>(listener, versions, plainLines)) {}

TPhpIniReader::~TPhpIniReader() = default;

void TPhpIniReader::Read(std::string_view piece) { machine_->Read(piece); }

void TPhpIniReader::Finish() { machine_->Finish(); }

std::string QuotedByte(char c) {
  if (static_cast<unsigned char>(c) >= 0x21 && static_cast<unsigned char>(c) < 0x7F) {
    return std::string("'") + c + "'";
  }
  static const char kHex[] = "0123456789ABCDEF";
  const auto byte = static_cast<unsigned char>(c);
  return std::string("byte 0x") + kHex[byte >> 4] + kHex[byte & 15];
}

TPhpIniMachine::TPhpIniMachine(TPhpIniListener& listener, TPhpVersions versions,
                               TPhpIniReader::TPlainLines plainLines)
    : listener_(listener),
      fastPlainLines_(plainLines == TPhpIniReader::TPlainLines::Fast),
      live_(versions) {
  ClearList();
}

void TPhpIniMachine::Read(std::string_view piece) {
  piece_ = piece;
  nextCarriageReturn_ = kUnknownPosition;
  pos_ = 0;
  if (!started_) {
    started_ = true;
    // PHP skips a UTF-8 byte-order mark at the start of the file.
    if (piece_.substr(0, kUtf8Mark.size()) == kUtf8Mark) pos_ = kUtf8Mark.size();
  }
  while (pos_ < piece_.size() && mode_ != TMode::Stopped) {
    // A token left open at the end of the last piece goes on first.
    switch (open_.kind) {
      case TOpen::Word:
        if (mode_ == TMode::Value) {
          ReadValueWord();
        } else if (mode_ == TMode::Header) {
          ReadHeaderWord();
        } else {
          ReadKey();
        }
        continue;
      case TOpen::Double:
        ReadDouble();
        continue;
      case TOpen::Raw:
        ReadRaw();
        continue;
      case TOpen::None:
        break;
    }
    switch (mode_) {
      case TMode::Lines:
        ReadLines();
        break;
      case TMode::Header:
        ReadHeader();
        break;
      case TMode::Key:
        ReadKey();
        break;
      case TMode::AfterKey:
        ReadAfterKey();
        break;
      case TMode::Value:
        ReadValue();
        break;
      case TMode::AfterComplete:
        ReadAfterCompleteValue();
        break;
      case TMode::Stopped:
        break;
    }
  }
  if (!piece_.empty()) {
    const std::string_view tail =
        piece_.substr(piece_.size() - std::min<std::size_t>(2, piece_.size()));
    lineEndBytes_ = tail == "\r\n" ? 2 : (tail.back() == '\n' || tail.back() == '\r' ? 1 : 0);
  }
  base_ += piece_.size();
  piece_ = {};
  pos_ = 0;
}

void TPhpIniMachine::Finish() {
  finishing_ = true;
  if (mode_ == TMode::Stopped) return;
  switch (open_.kind) {
    case TOpen::Double:
      return UnclosedDouble();
    case TOpen::Raw:
      return EndOfText();
    case TOpen::Word:
      if (mode_ == TMode::Value) {
        EndValueWord();
      } else if (mode_ == TMode::Key) {
        EndKeyWord();
      } else {
        open_ = {};
      }
      break;
    case TOpen::None:
      break;
  }
  switch (mode_) {
    case TMode::Header:
      return SyntaxError(statement_.firstLine,
                         "a '[' header that is not closed before the end of the file",
                         "close the header with ']' on its line");
    case TMode::Key:
    case TMode::AfterKey:
      return SyntaxError(statement_.firstLine,
                         "a name[...] with no '=' value before the end of the file",
                         "give it a value after '=', or remove it");
    case TMode::Value:
      return EndOfValue(value_.pendingComment);
    default:
      return;
  }
}

// --- lines and words ----------------------------------------------------------------------------

// The first CR or LF at or after p; the end of the piece if none. The next CR is remembered, as
// most texts have one at every line end or none at all, so each is searched for once.
std::size_t TPhpIniMachine::FindLineEnd(std::size_t p) const {
  const char* text = piece_.data();
  if (nextCarriageReturn_ < p || nextCarriageReturn_ == kUnknownPosition) {
    const void* found = std::memchr(text + p, '\r', piece_.size() - p);
    nextCarriageReturn_ = found != nullptr
                              ? static_cast<std::size_t>(static_cast<const char*>(found) - text)
                              : piece_.size();
  }
  const void* lineFeed = std::memchr(text + p, '\n', nextCarriageReturn_ - p);
  return lineFeed != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lineFeed) - text)
                             : nextCarriageReturn_;
}

void TPhpIniMachine::CountLineEnd(std::size_t p) {
  ++line_;
  lineBegin_ = Absolute(p + 1);
}

void TPhpIniMachine::JoinLineEnd(std::size_t p) {
  if (mode_ == TMode::Value) {
    if (statement_.dollarJoined == 0) statement_.dollarJoined = line_;
    statement_.dollarJoinedUntil = line_ + 1;
  }
  CountLineEnd(p);
}

void TPhpIniMachine::PassLineEnd() {
  if (piece_[pos_] == '\r' && pos_ + 1 < piece_.size() && piece_[pos_ + 1] == '\n') ++pos_;
  CountLineEnd(pos_);
  ++pos_;
}

void TPhpIniMachine::SkipBlanks() {
  while (pos_ < piece_.size() && (piece_[pos_] == ' ' || piece_[pos_] == '\t')) ++pos_;
}

// Takes the word at pos_ into `target` (WordEnd). True when it runs to the end of the piece, where
// it may go on.
bool TPhpIniMachine::TakeWord(TTarget target, const TByteSet& stops, bool backslashPairs) {
  bool paired = false;
  const std::size_t end = WordEnd(piece_, pos_, stops, backslashPairs, paired);
  if (end == pos_ && (piece_[pos_] == '$' || piece_[pos_] == '\\')) {
    if (pos_ + 1 < piece_.size()) {
      // A word that ran on from the piece before may meet a ${...} first: it ends there, as it
      // would have in one piece. Otherwise a NUL byte follows.
      if (piece_[pos_ + 1] != '\0') return false;
      Unknown(line_, "a NUL byte right after '$' or '\\'", "remove the NUL byte");
      return false;
    }
    // A '$' or '\\' that ends the text pairs with nothing: PHP drops it from a value; a header or
    // a key is not closed anyway.
    if (mode_ != TMode::Value) AppendTo(target, piece_.substr(pos_, 1));
    ++pos_;
    return true;
  }
  if (paired) {
    for (std::size_t p = pos_; p < end; ++p) {
      const char c = piece_[p];
      if (c == '\0' && mode_ == TMode::Value) {
        Unknown(line_, "a NUL byte in a value outside quotes", kRemoveTheNulByte);
        return false;
      }
      if (LineEndsAt(p)) JoinLineEnd(p);
    }
  }
  if (end == piece_.size() && mode_ == TMode::Value && end - pos_ >= 2 &&
      piece_.substr(end - 2) == "$\\") {
    // which PHP reads erratically
    Unknown(line_, "a '$\\' at the very end of the file", "remove the '$\\'");
    return false;
  }
  AppendTo(target, piece_.substr(pos_, end - pos_));
  pos_ = end;
  return end == piece_.size();
}

// The line and end offset an event that ends here reports.
void TPhpIniMachine::EndPosition(std::size_t& lastLine, std::size_t& end) const {
  if (!finishing_) {
    lastLine = line_;
    // A CR that a '$' took in as its pair still begins the CR LF that ends the line, as the
    // line count has it (a CR LF is never split between pieces).
    std::size_t lineEnd = FindLineEnd(pos_);
    if (lineEnd > 0 && lineEnd < piece_.size() && piece_[lineEnd] == '\n' &&
        piece_[lineEnd - 1] == '\r') {
      --lineEnd;
    }
    end = Absolute(lineEnd);
  } else if (lineBegin_ == base_ && line_ > 1) {
    // The text ends with a line end: its last line is the one before.
    lastLine = line_ - 1;
    end = base_ - lineEndBytes_;
  } else {
    lastLine = line_;
    end = base_;
  }
}

// --- buffers ------------------------------------------------------------------------------------

void TPhpIniMachine::AppendTo(TTarget target, std::string_view bytes) {
  if (target == TTarget::List) return AppendList(bytes);
  if (target == TTarget::Nothing) return;
  // A key past 1 MiB: PHP's key is longer than the one kept, which then only describes it.
  const std::size_t room = key_.size() < kMaxText ? kMaxText - key_.size() : 0;
  if (bytes.size() > room) statement_.keyExact = false;
  key_.append(bytes.substr(0, std::min(room, bytes.size())));
}

void TPhpIniMachine::ClearList() {
  list_.clear();
  overflowBytes_ = 0;
  overflowHash_ = Hash({});
}

void TPhpIniMachine::AppendList(std::string_view bytes) {
  if (overflowBytes_ == 0 && list_.size() + bytes.size() <= kMaxText) {
    list_.append(bytes);
    return;
  }
  // Past 1 MiB only the length and a hash are kept: the value is then a description.
  const std::size_t room = kMaxText - list_.size();
  const std::string_view rest = overflowBytes_ == 0 ? bytes.substr(room) : bytes;
  if (overflowBytes_ == 0) list_.append(bytes.substr(0, room));
  overflowBytes_ += rest.size();
  overflowHash_ = Hash(rest, overflowHash_);
}

std::string TPhpIniMachine::ListDescription() const {
  std::string description = list_ + "...<" + std::to_string(overflowBytes_) + " more bytes, hash ";
  AppendHex(description, overflowHash_);
  return description + ">";
}

std::string TPhpIniMachine::ShortDescription(std::string_view description) {
  std::string shortened = "<expression of " + std::to_string(description.size()) + " bytes, hash ";
  AppendHex(shortened, Hash(description));
  return shortened + ">";
}

// --- events -------------------------------------------------------------------------------------

void TPhpIniMachine::EmitAssignment(std::string_view value, bool exact) {
  std::size_t lastLine = 0;
  std::size_t end = 0;
  EndPosition(lastLine, end);
  Announce(name_, value, exact, lastLine, end);
}

// The assignment of the statement begun at statement_.firstLine: its name, key and scope as they
// stand. An array PHP cannot take the entry into stops the reading instead.
void TPhpIniMachine::Announce(std::string_view name, std::string_view value, bool exact,
                              std::size_t lastLine, std::size_t end) {
  TPhpAssignment assignment{};
  assignment.name = name;
  assignment.indexed = statement_.indexed;
  assignment.key = key_;
  assignment.value = value;
  assignment.exact = exact;
  assignment.keyExact = statement_.keyExact;
  assignment.scoped = scoped_;
  assignment.scope = scoped_ ? std::string_view(scope_) : std::string_view();
  assignment.firstLine = statement_.firstLine;
  assignment.lastLine = lastLine;
  assignment.begin = statement_.begin;
  assignment.end = end;
  assignment.versions = live_;
  if (statement_.indexed) {
    switch (arrays_.SetEntry(assignment.scope, name, key_, statement_.keyExact)) {
      case TPhpArrays::TAppend::Fine:
        break;
      case TPhpArrays::TAppend::PastLargestKey:
        return NoStart(statement_.firstLine,
                       std::string(name) + "[] appends past the largest key an array can hold",
                       "it crashes", "give the [] a key of its own, or remove the line");
      case TPhpArrays::TAppend::KeyUnknown:
        return Unknown(statement_.firstLine,
                       std::string(name) +
                           "[] appends to an array with a key from ${...}, so the key it gets "
                           "cannot be told",
                       "write the key in the brackets");
      case TPhpArrays::TAppend::TooMany:
        return Unknown(statement_.firstLine, "more arrays than the check follows", kSetByHand);
    }
  } else {
    arrays_.SetPlain(assignment.scope, name);
    if (!scoped_) globalNames_.Add(name);
  }
  listener_.OnAssignment(assignment);
}

// A problem's message: "line N", then the parts, made in one piece.
std::string TPhpIniMachine::LineMessage(std::size_t line,
                                        std::initializer_list<std::string_view> parts) {
  char digits[24];
  const char* const end = std::to_chars(std::begin(digits), std::end(digits), line).ptr;
  const std::string_view number(digits, static_cast<std::size_t>(end - digits));
  std::size_t size = 5 + number.size();
  for (const std::string_view part : parts) size += part.size();
  std::string message;
  message.reserve(size);
  message.append("line ").append(number);
  for (const std::string_view part : parts) message.append(part);
  return message;
}

void TPhpIniMachine::SyntaxError(std::size_t line, std::string_view detail, std::string_view fix,
                                 TPhpVersions versions) {
  // A '$' at a line end joined the next line to the value, where the error then lies: the '$'
  // is the thing to change. The problem stays at the line where PHP stops.
  if (statement_.dollarJoined != 0 && line <= statement_.dollarJoinedUntil) {
    const std::size_t joined = statement_.dollarJoined;
    return VersionProblem(versions, TPhpProblem::TKind::SyntaxError, line, true,
                          LineMessage(joined, {" ends in `$`, which PHP joins to the next line; "
                                               "remove it or quote the value"}));
  }
  VersionProblem(versions, TPhpProblem::TKind::SyntaxError, line, true,
                 LineMessage(line, {" has a syntax error (", detail,
                                    "), so PHP ignores every setting after it; ", fix}));
}

void TPhpIniMachine::Unknown(std::size_t line, std::string_view what, std::string_view fix) {
  Problem(TPhpProblem::TKind::Unknown, line, 0, false,
          LineMessage(line, {": ", what, "; ", fix,
                             ", as how PHP reads the file from there is not known"}));
}

void TPhpIniMachine::NoStart(std::size_t line, std::string_view what, std::string_view how,
                             std::string_view fix, TPhpVersions versions) {
  VersionProblem(
      versions, TPhpProblem::TKind::NoStart, line, false,
      LineMessage(line, {": ", what, ", so PHP does not start at all (", how, "); ", fix}));
}

std::string TPhpIniMachine::NotKnownFromThere(TPhpVersions versions, std::string_view fix) {
  std::string words = "; ";
  words.append(fix).append(versions.Plural() ? ", as what they read from there is not known"
                                             : ", as what it reads from there is not known");
  return words;
}

void TPhpIniMachine::Problem(TPhpProblem::TKind kind, std::size_t line, std::size_t endLine,
                             bool warns, std::string message) {
  // The first problem that stops the reading is the one PHP meets; a caller unwinding from it
  // may report another on its way out.
  if (mode_ == TMode::Stopped) return;
  if (kind != TPhpProblem::TKind::QuoteRunsOn) mode_ = TMode::Stopped;
  listener_.OnProblem(TPhpProblem{kind, line, endLine, warns, std::move(message), live_});
}

void TPhpIniMachine::VersionProblem(TPhpVersions versions, TPhpProblem::TKind kind,
                                    std::size_t line, bool warns, std::string message) {
  versions = versions & live_;
  if (versions.Empty() || mode_ == TMode::Stopped) return;
  if (versions == live_) return Problem(kind, line, 0, warns, std::move(message));
  live_ = live_.Without(versions);
  listener_.OnProblem(TPhpProblem{kind, line, 0, warns, std::move(message), versions});
}

}  // namespace velmora
