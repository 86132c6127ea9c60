/*
 * Holds the rules that need no reading state: what a bare word, a number's text, an array key or a
 * header name means to PHP. Each function works from its arguments and constant tables alone, so
 * calls may come in any order. Constant lookup leans on two properties of its table, family
 * prefixes and sorted names, which are checked at compile time. The header functions share one
 * test of the name's first four letters.
 */
#include "php/php_ini_rules.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>

namespace velmora {
namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// `b` must already be in lower case, since just `a` is folded: EqualNoCase("on", "ON") is false.
bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == y; });
}

struct TKnownConstant {
  std::string_view name;
  std::string_view value;
  TPhpVersions versions;  // those in which the name has that value
};

constexpr TPhpVersions kEvery = TPhpVersions::All();
// Php84 itself falls in kFrom84, not here, so the two sets never overlap and at most one E_ALL row
// can match a version.
constexpr TPhpVersions kUntil84 = TPhpVersions::Before(TPhpVersion::Php84);
constexpr TPhpVersions kFrom84 = TPhpVersions::From(TPhpVersion::Php84);

// The start-up constants whose value is the same on every build of a version, sorted by name;
// a name whose value changed between versions has a row for each. The others PHP knows at that
// point (PHP_VERSION, PHP_OS, PHP_EOL, PHP_INT_MAX, the install paths, ZEND_THREAD_SAFE...)
// differ between builds and platforms; constants of extensions (M_PI, DIRECTORY_SEPARATOR) are
// not known yet when php.ini is read, so PHP keeps those words as they are.
constexpr std::array<TKnownConstant, 40> kKnownConstants{{
    {"DEBUG_BACKTRACE_IGNORE_ARGS", "2", kEvery},
    {"DEBUG_BACKTRACE_PROVIDE_OBJECT", "1", kEvery},
    {"E_ALL", "32767", kUntil84},
    {"E_ALL", "30719", kFrom84},  // E_STRICT left E_ALL in 8.4
    {"E_COMPILE_ERROR", "64", kEvery},
    {"E_COMPILE_WARNING", "128", kEvery},
    {"E_CORE_ERROR", "16", kEvery},
    {"E_CORE_WARNING", "32", kEvery},
    {"E_DEPRECATED", "8192", kEvery},
    {"E_ERROR", "1", kEvery},
    {"E_NOTICE", "8", kEvery},
    {"E_PARSE", "4", kEvery},
    {"E_RECOVERABLE_ERROR", "4096", kEvery},
    {"E_STRICT", "2048", kEvery},
    {"E_USER_DEPRECATED", "16384", kEvery},
    {"E_USER_ERROR", "256", kEvery},
    {"E_USER_NOTICE", "1024", kEvery},
    {"E_USER_WARNING", "512", kEvery},
    {"E_WARNING", "2", kEvery},
    {"PHP_OUTPUT_HANDLER_CLEAN", "2", kEvery},
    {"PHP_OUTPUT_HANDLER_CLEANABLE", "16", kEvery},
    {"PHP_OUTPUT_HANDLER_CONT", "0", kEvery},
    {"PHP_OUTPUT_HANDLER_DISABLED", "8192", kEvery},
    {"PHP_OUTPUT_HANDLER_END", "8", kEvery},
    {"PHP_OUTPUT_HANDLER_FINAL", "8", kEvery},
    {"PHP_OUTPUT_HANDLER_FLUSH", "4", kEvery},
    {"PHP_OUTPUT_HANDLER_FLUSHABLE", "32", kEvery},
    {"PHP_OUTPUT_HANDLER_REMOVABLE", "64", kEvery},
    {"PHP_OUTPUT_HANDLER_START", "1", kEvery},
    {"PHP_OUTPUT_HANDLER_STARTED", "4096", kEvery},
    {"PHP_OUTPUT_HANDLER_STDFLAGS", "112", kEvery},
    {"PHP_OUTPUT_HANDLER_WRITE", "0", kEvery},
    {"UPLOAD_ERR_CANT_WRITE", "7", kEvery},
    {"UPLOAD_ERR_EXTENSION", "8", kEvery},
    {"UPLOAD_ERR_FORM_SIZE", "2", kEvery},
    {"UPLOAD_ERR_INI_SIZE", "1", kEvery},
    {"UPLOAD_ERR_NO_FILE", "4", kEvery},
    {"UPLOAD_ERR_NO_TMP_DIR", "6", kEvery},
    {"UPLOAD_ERR_OK", "0", kEvery},
    {"UPLOAD_ERR_PARTIAL", "3", kEvery},
}};

// Families of start-up constants: a word of these that is not known above may be a constant of
// another build or version.
constexpr std::array<std::string_view, 7> kConstantFamilies{
    {"PHP_", "ZEND_", "E_", "PEAR_", "DEFAULT_", "DEBUG_", "UPLOAD_ERR_"}};

constexpr bool InAFamily(std::string_view word) {
  for (std::string_view family : kConstantFamilies) {
    if (word.starts_with(family)) return true;
  }
  return false;
}

// PhpConstantOf turns away words outside the families before it searches, so a row outside them
// could never be found.
constexpr bool EveryKnownConstantInAFamily() {
  for (const TKnownConstant& known : kKnownConstants) {
    if (!InAFamily(known.name)) return false;
  }
  return true;
}
static_assert(EveryKnownConstantInAFamily());
// The binary search needs this order. The strict `<` lets rows of one name stand side by side, as
// the two of E_ALL do.
static_assert(std::is_sorted(kKnownConstants.begin(), kKnownConstants.end(),
                             [](const TKnownConstant& a, const TKnownConstant& b) {
                               return a.name < b.name;
                             }));

// Lower-case letters disqualify a word, so `E_all` stays text.
bool IsConstantName(std::string_view word) {
  if (word.empty() || (word[0] >= '0' && word[0] <= '9')) return false;
  return std::all_of(word.begin(), word.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  });
}

bool IsCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

// The length test mirrors the shortest and longest words below ("on", "false"); a longer keyword
// would need it widened.
TPhpKeyword PhpKeywordOf(std::string_view word) {
  if (word.size() < 2 || word.size() > 5) return TPhpKeyword::None;
  for (std::string_view w : {"on", "yes", "true"}) {
    if (EqualNoCase(word, w)) return TPhpKeyword::True;
  }
  for (std::string_view w : {"off", "no", "false", "none"}) {
    if (EqualNoCase(word, w)) return TPhpKeyword::False;
  }
  return EqualNoCase(word, "null") ? TPhpKeyword::Null : TPhpKeyword::None;
}

// Known requires one row that covers the whole of `versions`. E_ALL asked for 8.3 and 8.4 together
// is therefore Variable, while for 8.4 alone it is Known with 30719.
TPhpConstant PhpConstantOf(std::string_view word, TPhpVersions versions) {
  // Every known constant belongs to a family, so a word of none is text.
  if (!IsConstantName(word) || !InAFamily(word)) return {TPhpConstant::TKind::Text, {}};
  const auto first = std::lower_bound(
      kKnownConstants.begin(), kKnownConstants.end(), word,
      [](const TKnownConstant& constant, std::string_view name) { return constant.name < name; });
  for (auto row = first; row != kKnownConstants.end() && row->name == word; ++row) {
    if (row->versions.Contains(versions)) return {TPhpConstant::TKind::Known, row->value};
  }
  // Unknown here, or of other values in some of the versions.
  return {TPhpConstant::TKind::Variable, {}};
}

// Parsing stops at the first byte that is no digit: "12abc" gives 12, and text without leading
// digits gives 0, which counts as fitting.
TPhpInteger PhpIntegerOf(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsCSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Read as a 64-bit long, saturating as strtol does there, then cut to 32 bits.
  constexpr std::uint64_t kLongLimit = std::numeric_limits<std::int64_t>::max();
  std::uint64_t magnitude = 0;
  bool saturated = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    const auto digit = static_cast<std::uint64_t>(text[i] - '0');
    // Tests for overflow before multiplying. With 922337203685477580 read, a next digit 7 still
    // fits, while 8 fits just for a negative number, whose limit is one higher. Once `saturated`
    // is set it decides the result, whatever later digits do to `magnitude`.
    if (magnitude > (kLongLimit + (negative ? 1 : 0) - digit) / 10) {
      saturated = true;
    } else {
      magnitude = magnitude * 10 + digit;
    }
  }
  std::int64_t value;
  if (saturated) {
    value = negative ? std::numeric_limits<std::int64_t>::min()
                     : std::numeric_limits<std::int64_t>::max();
  } else {
    // Negating while unsigned lets a magnitude of 2^63 become the smallest 64-bit value without
    // signed overflow.
    value =
        negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
  }
  const bool fits = value >= std::numeric_limits<std::int32_t>::min() &&
                    value <= std::numeric_limits<std::int32_t>::max();
  // Keeps the low 32 bits: 4294967297 becomes 1 and 3000000000 becomes -1294967296, both with
  // `fits` false.
  return {static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value))),
          fits};
}

// Accepts just the plain decimal spelling of a 64-bit integer: "5", "-5" and "0" are integers, but
// "05", "-0", "+5" and "5x" give nullopt and remain string keys.
std::optional<std::int64_t> PhpIntegerKey(std::string_view key) {
  const std::size_t digits = !key.empty() && key[0] == '-' ? 1 : 0;
  // The size test comes first, so that "" and "-" are refused before key[digits] is read.
  if (key.size() == digits || key[digits] < '0' || key[digits] > '9') return std::nullopt;
  if (key[digits] == '0' && (key.size() > digits + 1 || digits == 1)) return std::nullopt;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), value);
  // Catches both a number too large for 64 bits and bytes left over after the digits.
  if (error != std::errc() || end != key.data() + key.size()) return std::nullopt;
  return value;
}

void AppendPhpInteger(std::string& out, std::int32_t value) {
  char digits[12];
  std::size_t n = 0;
  // Widened first, because -2147483648 has no positive counterpart in 32 bits.
  std::int64_t v = value;
  const bool negative = v < 0;
  if (negative) v = -v;
  // Digits come out lowest first and are appended in reverse; the loop runs at least once, so 0
  // yields "0".
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  if (negative) out += '-';
  while (n > 0) out += digits[--n];
}

// No separator is needed after the four letters: "PATHS" scopes, while "PATH" alone does not.
bool PhpHeaderScopes(std::string_view name) {
  return name.size() > 4 &&
         (EqualNoCase(name.substr(0, 4), "path") || EqualNoCase(name.substr(0, 4), "host"));
}

// "HOST=Example.COM/" gives "example.com", and "PATH = /var/www/" gives "/var/www". "PATH=/" gives
// an empty scope, which is distinct from the nullopt of a header that does not scope.
std::optional<std::string> PhpHeaderScope(std::string_view name) {
  if (!PhpHeaderScopes(name)) return std::nullopt;
  const bool path = EqualNoCase(name.substr(0, 4), "path");
  std::string_view rest = name.substr(4);
  while (!rest.empty() && (rest[0] == '=' || rest[0] == ' ' || rest[0] == '\t')) {
    rest.remove_prefix(1);
  }
  while (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
  std::string scope(rest);
  if (path) return scope;
  std::transform(scope.begin(), scope.end(), scope.begin(), Lower);
  return scope;
}

// Decides from the start of a name, which may be shorter than four bytes: "PX" can no longer
// become a scoping name, but "PA" still can. An empty prefix settles nothing and gives false, as
// does "PATH", since more may follow.
bool PhpHeaderNeverScopes(std::string_view prefix) {
  const std::size_t n = std::min<std::size_t>(prefix.size(), 4);
  return n > 0 && !EqualNoCase(prefix.substr(0, n), std::string_view("path").substr(0, n)) &&
         !EqualNoCase(prefix.substr(0, n), std::string_view("host").substr(0, n));
}

}  // namespace velmora
