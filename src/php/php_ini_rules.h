#pragma once
// The value rules of PHP's php.ini reading that do not depend on where a byte stands: the words
// PHP turns into booleans, the constants it knows at start-up (per version), its integer
// arithmetic, and what a PATH/HOST header files its settings under. Pure functions.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "php/php_version.h"

namespace velmora {

// On, yes, true (any letter case) read as "1"; off, no, false, none and null as "".
enum class TPhpKeyword { None, True, False, Null };
TPhpKeyword PhpKeywordOf(std::string_view word);
// False for most words that are no keyword, without a call.
inline bool MayBePhpKeyword(std::string_view word) {
  if (word.size() < 2 || word.size() > 5) return false;
  const char c = static_cast<char>(word[0] | 0x20);
  return c == 'o' || c == 'y' || c == 't' || c == 'n' || c == 'f';
}

// A word PHP may replace with a constant's value.
struct TPhpConstant {
  enum class TKind {
    Text,   // no constant in any of the versions: PHP keeps the word
    Known,  // `value` on every build of every one of the versions
    // A start-up constant (or a name of their families) whose value depends on the build, or
    // differs between the versions (or is a constant in some of them only): its value is then
    // known only as the word itself
    Variable,
  };
  TKind kind;
  std::string_view value;  // for Known
};
TPhpConstant PhpConstantOf(std::string_view word, TPhpVersions versions);
// False for most words that are no constant's name, without a call.
inline bool MayBePhpConstant(std::string_view word) {
  return !word.empty() && word[0] >= 'A' && word[0] <= 'Z';
}

// What an operand of | & ^ ~ ! is worth: the leading integer of its text, as C's atoi reads it,
// cut to 32 bits. Not exact beyond 32 bits, where PHP's result differs between platforms.
struct TPhpInteger {
  std::int32_t value;
  bool exact;
};
TPhpInteger PhpIntegerOf(std::string_view text);

// The integer PHP makes of an array key written as a canonical decimal ("5", "-3", not "05" or
// "-0"); none for any other key, which stays a string.
std::optional<std::int64_t> PhpIntegerKey(std::string_view key);

// PHP's decimal text of `value`, appended to `out`.
void AppendPhpInteger(std::string& out, std::int32_t value);

// True for the name of a PATH/HOST header: one that begins with PATH or HOST, in any letter case,
// and is longer than that. Every line after such a header applies to that path or host only.
bool PhpHeaderScopes(std::string_view name);
// For the name of a PATH/HOST header, what PHP files the settings after it under; nothing for an
// ordinary header.
std::optional<std::string> PhpHeaderScope(std::string_view name);
// True when no header whose name starts with `prefix`, whatever follows, is a PATH/HOST header.
bool PhpHeaderNeverScopes(std::string_view prefix);

}  // namespace velmora
