/*
 * Makes a random php.ini text by joining fragments from fixed tables. Next settles the line end
 * for the whole text, then has Line choose a kind of line; settings go on through Value and
 * ValuePart to the quoted and ${...} builders, headers through Header. The record passed down
 * collects names as they are written, while the pieces of text travel back up as return values.
 * lineEnd_ is shared by the builders that put a line end inside a construct, so it must be set
 * before Line runs. Every random choice draws from random_ through Pick, so adding or moving a
 * draw changes the texts a seed gives.
 */
#include "php_ini_generator.h"

#include <string_view>

namespace velmora::test {
namespace {

using namespace std::string_literals;

// Next also indexes this table with a literal 3, so a fourth entry would not be reached there when
// line ends are mixed.
const char* const kLineEnds[] = {"\n", "\r\n", "\r"};

// Names, in the letter cases and shapes php.ini files hold; a few collide on purpose.
const char* const kNames[] = {
    "k1", "k2", "K1", "k3", "curl.cainfo", "CURL.CAINFO", "openssl.cafile", "a b", "x.y-z_1",
    "#k", "'k", "k]", "1",  "dev",         "h",           "E_ALL"};
// Names that also get name[key] entries. Neither those nor a PATH/HOST scope may be read through
// ${...}: PHP then fails to start ("Out of memory"); nor may a name PHP registers itself
// (openssl.cafile[...] has the same effect).
const char* const kArrayNames[] = {"k2", "K1", "arr", "1", "'k", "k]"};

// 2147483648 is one past the largest signed 32-bit number, and 99999999999999999999 does not fit
// 64 bits. The last entry is a byte-order mark, here in the middle of a text. These are C strings,
// so a NUL byte cannot be an entry; the builders add it themselves.
const char* const kWords[] = {"v",
                              "x$\\;",
                              "1",
                              "0",
                              "-3",
                              "12abc",
                              "0x1A",
                              "C:\\php\\a",
                              "/usr/lib",
                              "a.b",
                              "x#y",
                              "{x}",
                              "[x]",
                              "a$b",
                              "x$y",
                              "$x",
                              "100M",
                              "2147483648",
                              "99999999999999999999",
                              "7",
                              "E_ALLx",
                              "e_all",
                              "yes_x",
                              "Onx",
                              "o'neil",
                              "a\\",
                              "\\\"",
                              "x\x01y",
                              "caf\xC3\xA9",
                              "\xEF\xBB\xBF"};
const char* const kKeywords[] = {"On", "off", "YES", "no", "True", "false", "None", "null", "NULL"};
const char* const kConstants[] = {
    "E_ALL",         "E_NOTICE", "E_DEPRECATED", "E_STRICT", "E_USER_ERROR",
    "UPLOAD_ERR_OK", "PHP_OS",   "PHP_VERSION",  "M_PI",     "FOO"};
// Parentheses come singly, so values built from these can be unbalanced; kExpressions holds the
// well-formed combinations.
const char* const kOperators[] = {"|", " | ", "&", " & ", "^", "~", "!", "(", ")", " ( ", " ) "};
const char* const kExpressions[] = {"E_ALL & ~E_DEPRECATED & ~E_STRICT",
                                    "(1|2)",
                                    "~E_NOTICE",
                                    "!0",
                                    "1 ^ 3",
                                    "( x y )",
                                    "(\"q\" 'r')",
                                    "E_ALL&~(E_NOTICE|E_STRICT)",
                                    "2147483647|1",
                                    "~-1",
                                    "(${HOME})",
                                    "!${NOPE_X}"};
// ${...} of an environment variable that is set, one that is not, and earlier settings; with the
// fallbacks PHP 8.3 added, which the versions before it take for part of a name.
const char* const kVariableNames[] = {
    "HOME",        "NOPE_X",     "k1",        "curl.cainfo", " k3 ",     "a b",
    "HOME",        "k1",         "NOPE_X",    "k1",          "",         "k1;",
    "NOPE_X:-fb",  "HOME:-x",    "X:-",       ":-a",         "k1:-(x)",  "A]B",
    "NOPE_X:-a=b", "NOPE_X:-'q", "k1:-\"q\"", "NOPE_X:-x;y", "k2:- a b "};
// The empty entry stands for a NUL byte, which DoubleQuoted puts in its place.
const char* const kQuotedParts[] = {"text", " sp ", "\\\\", "\\\"", "\\$", "\\n", "'", ";", "=",
                                    "$x", "${HOME}", "${k1}", "C:\\x", "(x)", "\\", "\t", "",
                                    // a \\ escape and then a " that PHP 7.4 and 8.0 read on past
                                    "\\\\\" ", "\\\\\";"};
// Up to two of these are joined, so "PATH=a " and "${HOME}" can make "PATH=a ${HOME}". A new PATH
// or HOST value also needs its scope in Header's list, or the names would lack it.
const char* const kHeaderParts[] = {"PHP",          "curl",
                                    "openssl",      " curl ",
                                    "PATH=/www",    "path=/x/",
                                    "HOST=dev",     "host=Dev.Example",
                                    "PATHX",        "PATH",
                                    "HOST",         " PATH=/x",
                                    "PATH ",        "\"PATH=/q\"",
                                    "'HOST=h'",     "PA\"TH\"=x",
                                    "x y",          "",
                                    "x;y",          "x\"y",
                                    "${HOME}",      "x${HOME}",
                                    "PATH=${HOME}", "a$b",
                                    "a\\b",         "\"HOST \" k2",
                                    "HOST=k2",      "host=H",
                                    "PATH=h",       "x$\\]",
                                    "PATH=a ",      "HOST=b\t"};
// PHP arrays turn the key "5" into an integer but keep "05" a string, so both forms are here.
const char* const kKeys[] = {"",      "x",   "1",  "05", " 7",   "E_ALL", "\"q\"", "'r'",
                             "${k1}", "a b", "-1", "x ", "\"\"", "On",    "5"};

}  // namespace

// The distribution includes both its bounds, hence n - 1; n must be at least 1, since 0 would wrap
// to the largest size_t. How it maps the engine's output is left to the standard library, so
// another library may give other texts for the same seed.
std::size_t TPhpIniGenerator::Pick(std::size_t n) {
  return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
}

TGeneratedIni TPhpIniGenerator::Next() {
  TGeneratedIni ini;
  // In a quarter of the texts lineEnd_ stays empty, and each place that needs a line end then
  // chooses for itself.
  lineEnd_ = Chance(25) ? "" : kLineEnds[Pick(std::size(kLineEnds))];
  if (Chance(5)) ini.text += "\xEF\xBB\xBF";
  // 1 to 14 calls of Line; the text can have more lines than that, as quoted values and cut
  // headers hold line ends of their own.
  const std::size_t lines = 1 + Pick(14);
  for (std::size_t i = 0; i < lines; ++i) {
    ini.text += Line(ini);
    const bool last = i + 1 == lines;
    if (!last || Chance(70)) ini.text += lineEnd_.empty() ? kLineEnds[Pick(3)] : lineEnd_;
  }
  return ini;
}

// Of the 20 equal draws, 12 fall to the default, so 60% of the lines are ordinary settings and 10%
// are headers.
std::string TPhpIniGenerator::Line(TGeneratedIni& ini) {
  switch (Pick(20)) {
    case 0:
      return "";
    case 1:
      return Blanks();
    case 2:
      return Blanks() + ";" + (Chance(50) ? " a comment \"with' quotes" : "");
    case 3:
    case 4:
      return (Chance(90) ? "" : OneOf({"\t", " "})) + Header(ini) +
             OneOf({"", "", " ; c", " k2 = 5", "x", "\t"});
    case 5:
      // A name alone; rarely one PHP reads as On, Off...
      return Chance(10) ? OneOf({"Off", "none ", "TRUE\t", " On"}) : Name(ini);
    case 6: {
      if (Chance(70)) return Blanks() + Name(ini) + " = " + OneOf(kWords);
      // Junk: bytes that are errors or odd where a line begins.
      static const char* const kJunk[] = {"=x", "(", "[",      "]",        "\"q\"", "$x",
                                          "{",  "~", "#x = 1", "a\tb = 1", ""};
      const std::string junk = OneOf(kJunk);
      // The s suffix keeps all five bytes, NUL first; as a plain C string this would be empty.
      return junk.empty() ? "\0 = 1"s : junk;
    }
    case 7: {
      const std::string name = OneOf(kArrayNames);
      // Only the name before the bracket is recorded: asking PHP for it gives the whole array,
      // whose entries the test flattens.
      ini.names.insert(name);
      return name + "[" + Key() + "]" + Blanks() + "=" + Blanks() + Value(ini);
    }
    default:
      // C++ does not fix the order in which the operands of + are evaluated, so which call draws
      // first may depend on the compiler.
      return Blanks() + Name(ini) + Blanks() + "=" + Blanks() + Value(ini) +
             (Chance(15) ? Blanks() + "; c" : "");
  }
}

std::string TPhpIniGenerator::Name(TGeneratedIni& ini) {
  std::string name = OneOf(kNames);
  // Two more bytes, a NUL and an x; the set keeps the name whole, NUL included.
  if (Chance(3)) name += "\0x"s;
  ini.names.insert(name);
  return name;
}

std::string TPhpIniGenerator::Header(TGeneratedIni& ini) {
  std::string content;
  for (std::size_t parts = Pick(3); parts > 0; --parts) content += OneOf(kHeaderParts);
  // PHP files a PATH/HOST section's settings under the rest of its name.
  for (const char* scope : {"/www", "/x", "dev", "dev.example", "X", "/q", "h", "k2", "H", "a ",
                            "b\t", "a/q", "a ${HOME}"}) {
    // Recorded for every header, whatever its content: names may hold more than the text sets,
    // because the reader script prints nothing for a name PHP does not know.
    ini.names.insert(scope);
  }
  if (Chance(2)) content += lineEnd_.empty() ? "\n" : lineEnd_;  // a header cut by a line end
  return "[" + content + (Chance(98) ? "]" : "");
}

// No parts give name[], PHP's form for appending; two parts run together, as "1" and "5" into 15.
std::string TPhpIniGenerator::Key() {
  std::string key;
  for (std::size_t parts = Pick(3); parts > 0; --parts) key += OneOf(kKeys);
  return key;
}

// A lone keyword takes 10%, a ready expression 8% of the rest (7.2%), and the remaining 82.8% are
// joined from 0 to 4 parts, none leaving the value empty.
std::string TPhpIniGenerator::Value(TGeneratedIni& ini) {
  if (Chance(10)) return std::string(OneOf(kKeywords)) + OneOf({"", " ", "\t", " ;c"});
  if (Chance(8)) return OneOf(kExpressions);
  std::string value;
  const std::size_t parts = Pick(5);
  for (std::size_t i = 0; i < parts; ++i) {
    // Otherwise the parts touch, so "v" and "1" become the single word v1.
    if (i > 0 && Chance(40)) value += OneOf({" ", "\t", "  "});
    value += ValuePart(ini);
  }
  return value;
}

// Draws 24 to 39 reach the default, so with cases 1 and 2 plain words make 18 of 40 parts; quoted
// strings make 10.
std::string TPhpIniGenerator::ValuePart(TGeneratedIni& ini) {
  switch (Pick(40)) {
    case 0:
      return OneOf(kKeywords);
    case 1:
    case 2:
      return OneOf(kWords);
    case 3:
    case 4:
    case 5:
    case 6:
      return OneOf(kConstants);
    case 7:
    case 8:
      return OneOf(kOperators);
    case 9:
      return OneOf(kExpressions);
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return DoubleQuoted();
    case 16:
    case 17:
    case 18:
    case 19:
      return SingleQuoted();
    case 20:
    case 21:
      return Variable();
    case 22:
      return Chance(25) ? "\0"s : OneOf({"''", "''", "=", ";c", ";c"});
    // The name goes through Name so that it is recorded: after "a" and a line end, "k1 = 1" stands
    // on a line of its own and can be a setting.
    case 23:
      // A line end inside the value: after '$' it joins the next line to the word.
      return std::string(OneOf({"$", "x$", "a", "$\\"})) + (lineEnd_.empty() ? "\n" : lineEnd_) +
             (Chance(50) ? Name(ini) + " = 1" : "k4");
    default:
      return OneOf(kWords);
  }
}

std::string TPhpIniGenerator::DoubleQuoted() {
  std::string quoted = "\"";
  for (std::size_t parts = Pick(4); parts > 0; --parts) {
    if (Chance(15)) {
      quoted += lineEnd_.empty() ? OneOf(kLineEnds) : lineEnd_;
    } else {
      const std::string_view part = OneOf(kQuotedParts);
      quoted += part.empty() ? "\0"s : std::string(part);
    }
  }
  // Mostly closed; sometimes right after a \, which then closes it only at a line end.
  if (Chance(96)) quoted += "\"";
  return quoted;
}

std::string TPhpIniGenerator::SingleQuoted() {
  std::string quoted = "'";
  for (std::size_t parts = Pick(3); parts > 0; --parts) {
    // c_str() gives both branches the type const char*; the pointer is used up before lineEnd_ can
    // change.
    quoted += Chance(20) ? (lineEnd_.empty() ? OneOf(kLineEnds) : lineEnd_.c_str())
                         : OneOf({"raw", " ", "\\", "\"", "${HOME}", ";", "k2 = 3", "\r"});
  }
  if (Chance(95)) quoted += "'";
  return quoted;
}

std::string TPhpIniGenerator::Variable() {
  return std::string("${") + OneOf(kVariableNames) + (Chance(95) ? "}" : "");
}

// Two of the six entries are empty, so a third of the calls add nothing. The braced list is a
// temporary, but the literals it points to last for the whole program.
std::string TPhpIniGenerator::Blanks() { return OneOf({"", "", " ", "\t", "  ", " \t "}); }

}  // namespace velmora::test
