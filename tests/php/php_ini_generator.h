#pragma once
// Random php.ini texts from a seed, made of the constructs PHP's reading is sensitive to: quotes
// of both kinds (closed, unclosed, over several lines), escapes, ${...}, operators, constants and
// On/Off words, headers of every kind, name[key] forms, duplicates, letter cases, comments, blank
// and loose lines, every line end, a byte-order mark and NUL bytes.

#include <cstdint>
#include <random>
#include <set>
#include <string>

namespace velmora::test {

struct TGeneratedIni {
  std::string text;
  std::set<std::string> names;  // every name (and PATH/HOST scope) the text may set
};

class TPhpIniGenerator {
 public:
  explicit TPhpIniGenerator(std::uint32_t seed) : random_(seed) {}
  TGeneratedIni Next();

 private:
  std::size_t Pick(std::size_t n);
  bool Chance(int percent) { return static_cast<int>(Pick(100)) < percent; }
  template <std::size_t N>
  const char* OneOf(const char* const (&table)[N]) {
    return table[Pick(N)];
  }

  std::string Line(TGeneratedIni& ini);
  std::string Name(TGeneratedIni& ini);
  std::string Header(TGeneratedIni& ini);
  std::string Key();
  std::string Value(TGeneratedIni& ini);
  std::string ValuePart(TGeneratedIni& ini);
  std::string DoubleQuoted();
  std::string SingleQuoted();
  std::string Variable();
  std::string Blanks();

  std::mt19937 random_;
  std::string lineEnd_;  // of the text being made; empty: a different one for each line
};

}  // namespace velmora::test
