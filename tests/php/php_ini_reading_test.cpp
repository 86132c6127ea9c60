// The model of PHP's php.ini reading, rule by rule: small texts and what PHP 8.2 ends with for
// them (each row as PHP itself read it), the events' lines and offsets, and the streaming
// contract.
#include "php/php_ini_reading.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "php/php_globals.h"
#include "php_ini_generator.h"
#include "php_ini_pieces.h"

namespace velmora {
namespace {

using namespace std::string_literals;

// An outcome as one line: "name=value" for every global (name~=... for a description), then
// "!kind@line" for every problem (w when PHP warns).
std::string Render(const TPhpIniOutcome& outcome) {
  // The number of the problem's kind is the index here, so the words must stand in the order of
  // that enum; a kind added at its end without a word here would make the lookup below read past
  // the array. The event tests show the same numbers: 0 for a syntax error, 1 for an unclosed
  // quote, 2 for a quote that runs on.
  static const char* const kKinds[] = {"syntax", "unclosed", "runs-on", "unknown", "no-start"};
  std::string text;
  // The expected rows rely on the order in which this container yields its names, which is byte
  // order: "a = 1" followed by "A = 2" renders as "A=2; a=1". A separator is added only once the
  // text holds something, so an outcome without globals or problems renders as an empty string.
  for (const auto& [name, value] : outcome.globals) {
    if (!text.empty()) text += "; ";
    text += name + (outcome.inexact.count(name) != 0 ? "~=" : "=") + value;
  }
  // Names that stand in inexact but have no value in globals come in this second pass, behind the
  // values. For "a[${x}] = 1" and then "b[x] = 2" the loop above writes "b[x]=2" and this one adds
  // "a[?]".
  for (const std::string& name : outcome.inexact) {
    // A name with a value was already written above with "~="; without this check it would appear
    // a second time as "[?]".
    if (outcome.globals.count(name) != 0) continue;
    if (!text.empty()) text += "; ";
    text += name + "[?]";  // an array with entries under keys the model cannot evaluate
  }
  for (const TPhpProblem& problem : outcome.problems) {
    if (!text.empty()) text += "; ";
    text.append("!").append(kKinds[static_cast<int>(problem.kind)]).append("@");
    text += std::to_string(problem.line);
    if (problem.endLine != 0) text.append("-").append(std::to_string(problem.endLine));
    if (problem.warns) text += "w";
  }
  return text;
}

// What every supported PHP ends with, except the versions that read the text otherwise.
struct ReadingCase {
  struct TOtherwise {
    TPhpVersions versions;
    std::string expected;
  };
  // Also the source of the test's name, so it must stay distinct from the other rules once
  // RuleName has dropped its punctuation and blanks.
  const char* rule;
  // A std::string because a row may hold NUL bytes. Such a row needs the s suffix on its literals:
  // built from a plain C string, the text would end at the first NUL.
  std::string text;
  std::string expected;
  // Empty by default, so a row that reads alike in the tested versions leaves it out.
  std::vector<TOtherwise> otherwise = {};

  // The first entry whose set holds the version decides, so entries with overlapping sets would
  // depend on their order. A version in none of them gets the common text. The result refers into
  // the case itself and must not outlive it.
  const std::string& ExpectedOf(TPhpVersion version) const {
    for (const TOtherwise& other : otherwise) {
      if (other.versions.Has(version)) return other.expected;
    }
    return expected;
  }
};

class PhpIniReadingTest : public testing::TestWithParam<ReadingCase> {};

// One row is read once per supported version, and EXPECT rather than ASSERT lets the loop go on
// after a mismatch, so a single run shows which versions differ. The comparison is of the whole
// rendered text, hence a row also fails on an extra global or problem that it does not list.
TEST_P(PhpIniReadingTest, EndsWithWhatPhpEndsWith) {
  // The cast below needs the version enum to number its values from 0 without gaps up to
  // kPhpVersionCount.
  for (std::size_t v = 0; v < kPhpVersionCount; ++v) {
    const TPhpVersion version = static_cast<TPhpVersion>(v);
    EXPECT_EQ(Render(ReadPhpIni(GetParam().text, version)), GetParam().ExpectedOf(version))
        << GetParam().rule << ", PHP " << PhpVersionName(version);
  }
}

// Before leaves out the version it names and From includes it. The two can be joined: kUpTo80 |
// kFrom83 in the row on NUL bytes leaves PHP 8.1 and 8.2 with the common text.
constexpr TPhpVersions kUpTo80 = TPhpVersions::Before(TPhpVersion::Php81);
constexpr TPhpVersions kFrom83 = TPhpVersions::From(TPhpVersion::Php83);
constexpr TPhpVersions kFrom84 = TPhpVersions::From(TPhpVersion::Php84);

// GoogleTest takes only letters, digits and underscores in a parameter's name and requires the
// names of a suite to be unique. Dropping the rest can bring two rules close together: "a $ at the
// very end of the text" becomes "aattheveryendofthetext", and the rule on "$\" there becomes the
// same without its first "a".
std::string RuleName(const testing::TestParamInfo<ReadingCase>& info) {
  std::string name;
  for (const char* c = info.param.rule; *c != '\0'; ++c) {
    // The cast matters because isalnum is undefined for a negative char other than EOF, which a
    // non-ASCII byte can be.
    if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
  }
  return name;
}

// Operators have no precedence here: 1|2&4 is (1|2)&4 = 3&4 = 0, and ~1&3 is -2&3 = 2. E_ALL &
// ~E_DEPRECATED & ~E_STRICT is 32767-8192-2048 = 22527; from PHP 8.4 E_ALL is 30719, already
// without the 2048, so that result stays while a bare E_ALL changes. The literals with a
// byte-order mark are split after "\xBF" because a hex escape takes in all hex digits that follow,
// and the "a" or "b" of the name would be among them.
INSTANTIATE_TEST_SUITE_P(
    Values, PhpIniReadingTest,
    testing::Values(
        ReadingCase{"bare value trimmed", "a =  x  y \t\nb=\n", "a=x  y; b="},
        ReadingCase{"comment ends a value", "a = x ;c\nb = \"q;r\" ; c\n", "a=x; b=q;r"},
        ReadingCase{"last assignment wins", "a = 1\n[x]\na = 2\n", "a=2"},
        ReadingCase{"names are case-sensitive", "a = 1\nA = 2\n", "A=2; a=1"},
        ReadingCase{"bytes kept literally", "a = x{y}[z]#\\$w\n", "a=x{y}[z]#\\$w"},
        ReadingCase{"last line keeps its blanks", "a = x \t", "a=x \t"},
        ReadingCase{"a value of only a comment at the very end", "a = 1\nb = ;c",
                    "a=1; !syntax@2w"},
        ReadingCase{"parts joined", "a = \"q\"  x  'r' y \"s\"\n", "a=qx  r ys"},
        ReadingCase{"double-quote escapes", "a = \"\\\\ \\\" \\$ \\n \\'\"\n", "a=\\ \" $ \\n \\'"},
        ReadingCase{"escaped quote at a line end closes", "a = \"x\\\"\nb = 1\n", "a=x\\; b=1"},
        ReadingCase{"double quote keeps its line ends", "a = \"x\r\n\n  y\"\nb = 1\n",
                    "a=x\r\n\n  y; b=1"},
        ReadingCase{"single quotes are raw", "a = '${x}\\\"'\n", "a=${x}\\\""},
        ReadingCase{"'' ends the value; a name starts at its second '",
                    "a = x''y = 5\nb = x'' \t c = 6\n", "'y=5; a=x; b=x; c=6"},
        ReadingCase{"'=' in a value", "a = x = 1\nb = 2\n", "a=x ; !syntax@1w"},
        ReadingCase{"a $ pairs with the next byte, a line end too", "a = x$;y\nb = x$\nc\n",
                    "a=x$;y; b=x$\nc"},
        ReadingCase{"$\\ takes one more byte", "a = x$\\;y\n", "a=x$\\;y"},
        ReadingCase{"a $ at the very end of the text", "a = x$", "a=x"},
        ReadingCase{"$\\ at the very end of the text", "a = 1\nb = x$\\", "a=1; !unknown@2"},
        ReadingCase{"on off yes no true false none null", "a=On\nb=oFF\nc=yes\nd=NONE\ne=null\n",
                    "a=1; b=; c=1; d=; e="},
        ReadingCase{"a keyword only as the whole value", "a = \"On\"\nb = Onx\nc = On x\n",
                    "a=On; b=Onx; c=1; !syntax@3w"},
        ReadingCase{"a keyword after other parts", "a = x On\n", "a=x ; !syntax@1w"},
        ReadingCase{"a keyword where a name should be", "a = 1\nOff = 2\nb = 3\n",
                    "a=1; !syntax@2w"},
        ReadingCase{"a keyword name at the very end of the text", "a = 1\nOff", "a=1"},
        ReadingCase{"a keyword name after spaces", "a = 1\n On\nb = 2\n", "a=1; b=2"},
        ReadingCase{"constants",
                    "a = E_ALL & ~E_DEPRECATED & ~E_STRICT\nb = E_ALLx M_PI FOO\nc = E_ALL\n",
                    "a=22527; b=E_ALLx M_PI FOO; c=32767",
                    {{kFrom84, "a=22527; b=E_ALLx M_PI FOO; c=30719"}}},
        ReadingCase{"a constant of the build", "a = PHP_OS\n", "a~=PHP_OS"},
        ReadingCase{"operators left to right", "a = 1|2&4\nb = ~1&3\nc = !0|2\nd = 3^5\n",
                    "a=0; b=2; c=3; d=6"},
        ReadingCase{"operands read as atoi", "a = 12abc|0\nb = \" -7\"|0\nc = x|0\n",
                    "a=12; b=-7; c=0"},
        ReadingCase{"parentheses keep a string", "a = ( x y )\n", "a=x y "},
        ReadingCase{"32-bit integers only", "a = 2147483647|0\nb = 2147483648|0\n",
                    "a=2147483647; b~=(2147483648|0)"},
        ReadingCase{"an operator without operand", "a = 1 |\nb = 2\n", "!syntax@1w"},
        ReadingCase{"a value after a parenthesis", "a = (x) y\n", "a=x; !syntax@1w"},
        ReadingCase{"${...} is not known", "a = x${HOME}y\nb = ${}\n", "a~=x${HOME}y; !syntax@2w"},
        ReadingCase{"a fallback after :- from PHP 8.3, part of the name before",
                    "a = ${AB:-x}\nb = \"${AB:-a=b}\"\nc = 1\n",
                    "a~=${AB:-x}; !syntax@2w",
                    {{kFrom83, "a~=${AB:-x}; b~=${AB:-a=b}; c=1"}}},
        ReadingCase{"a name of one byte before :-",
                    "a = 1\nb = ${X:-}\nc = 2\n",
                    "a=1; b~=${X:-}; c=2",
                    {{kFrom83, "a=1; !syntax@2w"}}},
        ReadingCase{"a ] in a name",
                    "a = 1\nk] = 2\n]\nb = 3\n",
                    "a=1; b=3; k]=2",
                    {{kFrom83, "a=1; !syntax@2w"}}},
        ReadingCase{"a ] in a name after a header",
                    "a = 1\n[s]x]\nb = 3\n",
                    "a=1; b=3",
                    {{kFrom83, "a=1; !syntax@2w"}}},
        ReadingCase{"a ] in the name of a ${...}",
                    "a = ${A]B}\nb = 1\n",
                    "a~=${A]B}; b=1",
                    {{kFrom83, "!syntax@1w"}}},
        ReadingCase{"a ' or ; in a fallback",
                    "a = 1\nb = ${AB:-'}\n[${AB:-x;}]\n",
                    "a=1; b~=${AB:-'}; !syntax@3w",
                    {{kFrom83, "a=1; !syntax@2w"}}},
        ReadingCase{"a quote in a fallback",
                    "a = 1\nb = ${AB:-\"q\"}\n",
                    "a=1; !syntax@2w",
                    {{kFrom83, "a=1; !unknown@2"}}},
        ReadingCase{"an escaped \\ then a quote that does not end the line",
                    "a = \"x\\\\\" \nb = \"y\\\\\"\nc = 1\n",
                    "a=x\\; b=y\\; c=1",
                    {{kUpTo80, "!unknown@1"}}},
        ReadingCase{"ordinary headers scope nothing", "[curl]\na = 1\n[x y]\nb = 2\n", "a=1; b=2"},
        ReadingCase{"PATH and HOST headers scope the rest",
                    "a = 1\n[PATH=/www/]\nb = 2\n[curl]\nc = 3\n", "/www[b]=2; /www[c]=3; a=1"},
        ReadingCase{"HOST in lower case", "[host=Dev.Example]\nb = 2\n", "dev.example[b]=2"},
        ReadingCase{"PATHX scopes, PATH does not", "[PATH]\na = 1\n[PATHX]\nb = 2\n",
                    "X[b]=2; a=1"},
        ReadingCase{"the blanks of a header name count", "[ PATH=/x]\na = 1\n[PATH ]\nb = 2\n",
                    "[b]=2; a=1"},
        ReadingCase{"quotes in a header", "[\"PATH=/q\"]\na = 1\n", "/q[a]=1"},
        ReadingCase{"a header named like an earlier setting", "h = 1\n[HOST=h]\na = 2\n",
                    "h=1; !unknown@2"},
        ReadingCase{"a header named like one of many earlier settings",
                    "a = 1\nb = 1\nc = 1\nd = 1\ne = 1\nf = 1\ng = 1\nh = 1\ni = 1\n[HOST=k]\n"
                    "k = 2\n[HOST=a]\nz = 2\n",
                    "a=1; b=1; c=1; d=1; e=1; f=1; g=1; h=1; i=1; k[k]=2; !unknown@12"},
        ReadingCase{"a header whose scope needs ${...}", "[PATH${X}]\n[x${X}]\n", "!unknown@1"},
        ReadingCase{"a header decided before its ${...}", "[x${X}]\na = 1\n", "a=1"},
        ReadingCase{"a header not closed", "a = 1\n[x\nb = 2\n", "a=1; !syntax@2w"},
        ReadingCase{"spaces before [ make a name[...]", "  [x] = 1\n\t[y]\nb = 2\n", "[x]=1; b=2"},
        ReadingCase{"names with blanks; a tab separates", "a b = 1\nc\td = 2\n", "a b=1; d=2"},
        ReadingCase{"a line that starts with '='", "a = 1\n=x\nb = 2\n", "a=1; !syntax@2w"},
        ReadingCase{"# is no comment", "#a = 1\n# note\n", "#a=1"},
        ReadingCase{"arrays", "a[] = 1\na[] = 2\nb[x] = 3\nb[ 7] = 4\nb[] = 5\n",
                    "a[0]=1; a[1]=2; b[7]=4; b[8]=5; b[x]=3"},
        ReadingCase{"array keys",
                    "a[\"q\" r] = 1\na[E_ALL] = 2\na[E_ALL ] = 3\na[On] = 4\n",
                    "a[32767]=2; a[E_ALL ]=3; a[On]=4; a[qr]=1",
                    {{kFrom84, "a[30719]=2; a[E_ALL ]=3; a[On]=4; a[qr]=1"}}},
        ReadingCase{"an array replaces a value and back", "a = 1\na[] = 2\nb[] = 1\nb = 2\n",
                    "a[0]=2; b=2"},
        ReadingCase{
            "appends go on from the largest key, from 0 again once a value replaced them",
            "a[] = 1\na[5] = 2\na[] = 3\nd[] = 1\nd[] = 2\nd = 3\nd[] = 4\nd[] = 5\na[] = 7\n",
            "a[0]=1; a[5]=2; a[6]=3; a[7]=7; d[0]=4; d[1]=5"},
        ReadingCase{"a key of ${...}", "a[${x}] = 1\nb[x] = 2\n", "b[x]=2; a[?]"},
        ReadingCase{"${...} of an array: PHP runs out of memory",
                    "a[x] = 1\nb = ${a}\n[PATH=/p]\nc = 1\n", "a[x]=1; !no-start@2"},
        ReadingCase{"${...} of a PATH/HOST scope, in a header or a key",
                    "[PATH=/p]\nc = 1\n[${/p}]\n", "/p[c]=1; !no-start@3"},
        ReadingCase{"${...} in quotes of an array", "a[] = 1\nk[\"${a}\"] = 2\n",
                    "a[0]=1; !no-start@2"},
        ReadingCase{"${...} of an array that a value replaced", "a[x] = 1\na = 2\nb = ${a}\n",
                    "a=2; b~=${a}"},
        ReadingCase{"an append past the largest key: PHP crashes",
                    "a[9223372036854775806] = 1\na[] = 2\na[] = 3\n",
                    "a[9223372036854775806]=1; a[9223372036854775807]=2; !no-start@3"},
        ReadingCase{"a scope's arrays are its own",
                    "a[9223372036854775807] = 1\n[PATH=/q]\na[] = 2\n",
                    "/q[a][0]=2; a[9223372036854775807]=1"},
        ReadingCase{"an append to an array with a key of ${...}", "a[${X}] = 1\na[] = 2\n",
                    "a[?]; !unknown@2"},
        ReadingCase{"line ends of every kind", "a = 1\rb = 2\r\nc = \"x\ry\"\n\rd = 4",
                    "a=1; b=2; c=x\ry; d=4"},
        ReadingCase{"a byte-order mark at the start",
                    "\xEF\xBB\xBF"
                    "a = 1\n\xEF\xBB\xBF"
                    "b = 2\n",
                    "a=1; \xEF\xBB\xBF"
                    "b=2"},
        ReadingCase{"NUL bytes",
                    "a\0b = \"x\0y\"\nc = x\0y\n"s,
                    "a\0b=x\0y; !unknown@2"s,
                    {{kUpTo80 | kFrom83, "!unknown@1"}}},
        ReadingCase{"an unclosed double quote", "a = 1\nb = \"x\nc = 2\n", "a=1; !unclosed@2w"},
        ReadingCase{"an apostrophe never closed", "a = 1\nb = o'neil\nc = 2\n",
                    "a=1; b=o; !unclosed@2"},
        ReadingCase{"a quote never closed at the start of a value", "a = 1\nb = 'x\nc = 2\n",
                    "a=1; !unclosed@2w"},
        ReadingCase{"an apostrophe closed lines later", "a = o'neil\nb = 1\nc = x'y\nd = 2\n",
                    "a=oneil\nb = 1\nc = xy; d=2; !runs-on@1-3"},
        ReadingCase{"a stray quote after On", "a = On 'x\nb = 1\n", "a=1; !unclosed@1"}),
    RuleName);

// Every event as a line of text, its positions included.
class TRecorder : public TPhpIniListener {
 public:
  // Events are appended in the order of the callbacks, so comparing two of these strings also
  // compares the order of events, not just their content.
  std::string events;

  void OnSection(const TPhpSection& section) override {
    std::ostringstream event;
    // PrintToString quotes the name and escapes line ends and other control bytes, so a name or
    // value that spans lines still makes one line of the record and shows exactly which bytes it
    // holds.
    event << "section " << testing::PrintToString(std::string(section.name));
    if (section.scoping) event << " scope " << section.scope;
    events += event.str() + Span(section.line, section.lastLine, section.begin, section.end);
  }
  void OnAssignment(const TPhpAssignment& assignment) override {
    std::ostringstream event;
    event << "set " << testing::PrintToString(std::string(assignment.name));
    if (assignment.indexed) event << "[" << assignment.key << "]";
    event << " = " << testing::PrintToString(std::string(assignment.value));
    // One mark serves for the value and the key alike, so the record does not tell which of the
    // two could not be evaluated.
    if (!assignment.exact || !assignment.keyExact) event << " (inexact)";
    if (assignment.scoped) event << " in " << assignment.scope;
    events += event.str() +
              Span(assignment.firstLine, assignment.lastLine, assignment.begin, assignment.end);
  }
  void OnProblem(const TPhpProblem& problem) override {
    std::ostringstream event;
    event << "problem " << static_cast<int>(problem.kind) << " " << problem.line << "-"
          << problem.endLine << (problem.warns ? " warns: " : ": ") << problem.message << "\n";
    events += event.str();
  }

 private:
  // The begin offset is the statement's first byte and the end offset lies just past its last one,
  // ahead of the line end: "a = 1" followed by CR LF is bytes 0-5, and the next line begins at
  // byte 7.
  static std::string Span(std::size_t line, std::size_t lastLine, std::size_t begin,
                          std::size_t end) {
    std::ostringstream span;
    span << " lines " << line << "-" << lastLine << " bytes " << begin << "-" << end << "\n";
    return span.str();
  }
};

// Feeds the pieces in order to a single reader, as a caller that streams a file would, and returns
// what it reported. Offsets and line numbers therefore count from the start of the first piece,
// not of the current one.
std::string EventsOf(const std::vector<std::string_view>& pieces,
                     TPhpIniReader::TPlainLines plainLines = TPhpIniReader::TPlainLines::Fast) {
  TRecorder recorder;
  // The reader gets the set of all versions here, whereas the table above reads each text for one
  // version at a time.
  TPhpIniReader reader(recorder, TPhpVersions::All(), plainLines);
  for (std::string_view piece : pieces) reader.Read(piece);
  // Only this call tells the reader that no piece follows, which a last line without a line end
  // depends on.
  reader.Finish();
  return recorder.events;
}

TEST(PhpIniReadingEvents, ReportLinesAndOffsetsOfWhatSpansLines) {
  const std::string text = "a = 1\r\nb = \"x\r\n\r\ny\"\r\n[PATH=/w]\r\nc = 2";
  EXPECT_EQ(EventsOf({text}),
            "set \"a\" = \"1\" lines 1-1 bytes 0-5\n"
            "set \"b\" = \"x\\r\\n\\r\\ny\" lines 2-4 bytes 7-19\n"
            "section \"PATH=/w\" scope /w lines 5-5 bytes 21-30\n"
            "set \"c\" = \"2\" in /w lines 6-6 bytes 32-37\n");
  // A '$' pairs with the CR of a CR LF, which the value then holds; the line still ends ahead of
  // that CR LF.
  EXPECT_EQ(EventsOf({"a = \"x\r\ny\"$\r\nb = 1"}),
            "set \"a\" = \"x\\r\\ny$\\r\" lines 1-2 bytes 0-11\n"
            "set \"b\" = \"1\" lines 3-3 bytes 13-18\n");
}

// The expected texts fix where a problem comes among the events: a quote that runs on is reported
// ahead of the assignment it swells, an unclosed one after the assignment cut short by it. In the
// case of the mail address that assignment still spans bytes 16-57, up to the final line end,
// because the open quote takes in the header below.
TEST(PhpIniReadingEvents, ProblemsNameTheLineAndWhatPhpDoes) {
  const struct {
    std::string_view text;
    std::string_view events;
  } cases[] = {
      {"a = 1\n[\nb = 2\n",
       "set \"a\" = \"1\" lines 1-1 bytes 0-5\n"
       "problem 0 2-0 warns: line 2 has a syntax error (a '[' header that is not closed on its "
       "line), so PHP ignores every setting after it; close the header with ']' on its line, or "
       "put ';' ahead of it to make the line a comment\n"},
      {"[mail function]\nsendmail_from = o'neil@example.com\n[curl]\n",
       "section \"mail function\" lines 1-1 bytes 0-15\n"
       "set \"sendmail_from\" = \"o\" lines 2-3 bytes 16-57\n"
       "problem 1 2-0: line 2 holds a ' that is never closed, so PHP silently stops reading "
       "there: no setting after it exists; put the value in double quotes\n"},
      {"a = o'neil\nb = 1\nc = x'y\n",
       "problem 2 1-3: line 1 holds a ' that PHP reads as the start of a quote closed only on "
       "line 3, so lines 1 to 3 make one value; put the value on line 1 in double quotes\n"
       "set \"a\" = \"oneil\\nb = 1\\nc = xy\" lines 1-3 bytes 0-24\n"},
      // Where a '$' at a line end joined the line of the error to the value, the '$' is to
      // blame; a later statement's error is its own.
      {"a = x$\nb$\nc = 1\nd = 2\n",
       "set \"a\" = \"x$\\nb$\\nc \" lines 1-3 bytes 0-15\n"
       "problem 0 3-0 warns: line 1 ends in `$`, which PHP joins to the next line; remove it or "
       "quote the value\n"},
      {"a = x$\nb\n=\n",
       "set \"a\" = \"x$\\nb\" lines 1-2 bytes 0-8\n"
       "problem 0 3-0 warns: line 3 has a syntax error (unexpected '=' where a name should "
       "begin), so PHP ignores every setting after it; remove the '=' or put a name ahead of it\n"},
      // A double quote left open runs on to the first quote of a later line, and the one opened
      // there is never closed: the line that opened the first is named.
      {"a = \"x\nb = \"y\"\n",
       "problem 1 2-0 warns: line 1 opens a double quote that PHP closes only on line 2, at the "
       "first quote there, and a quote opened on line 2 is then never closed, so PHP reads the "
       "rest of the file as one value and fails with a syntax error; close the quote on line 1\n"},
      {"a = ${X}\n", "set \"a\" = \"${X}\" (inexact) lines 1-1 bytes 0-8\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(EventsOf({c.text}), c.events) << c.text;
}

// A value past 1 MiB is described by its length and a hash, however it is read: ended by a line
// end (a plain value read at once) or by the end of the text.
TEST(PhpIniReadingEvents, AValuePastOneMebibyteIsDescribedAlike) {
  // 3 << 20 is 3 MiB, well past the limit, so the description is used whichever way the value is
  // read.
  const std::string value(3 << 20, 'v');
  const TPhpIniOutcome ended = ReadPhpIni("k = " + value + "\n", TPhpVersion::Php82);
  const TPhpIniOutcome last = ReadPhpIni("k = " + value, TPhpVersion::Php82);
  ASSERT_EQ(ended.globals.count("k"), 1u);
  EXPECT_EQ(ended.inexact.count("k"), 1u);
  // The maps are compared whole, so the second reading must also have "k", with the same length
  // and hash in its description.
  EXPECT_EQ(ended.globals, last.globals);
  EXPECT_EQ(ended.inexact, last.inexact);
}

// A long chain of operators on values the model cannot evaluate ends as a short description:
// copying the whole chain at every operator took a minute on a line of 64,000 of them. It still
// tells one chain from another.
TEST(PhpIniReadingEvents, ALongChainOfOperatorsIsDescribedShortly) {
  // Builds 20,002 operands joined by 20,001 operators, of which only the last operand is the
  // caller's choice. With PHP_OS there, the value is 140,013 bytes long, against the 100 that its
  // description must stay below.
  const auto chain = [](const std::string& last) {
    std::string value = "PHP_OS";
    for (int i = 0; i < 20000; ++i) value += "&PHP_OS";
    return "k = " + value + "&" + last + "\n";
  };
  const TPhpIniOutcome outcome = ReadPhpIni(chain("PHP_OS"), TPhpVersion::Php82);
  // Stops the test here if the name is absent, as at() below would throw.
  ASSERT_EQ(outcome.globals.count("k"), 1u);
  EXPECT_EQ(outcome.inexact.count("k"), 1u);
  EXPECT_LT(outcome.globals.at("k").size(), 100u);
  EXPECT_EQ(ReadPhpIni(chain("PHP_OS"), TPhpVersion::Php82).globals, outcome.globals);
  // The two chains differ only in the last operand, so a description made from the first operands
  // alone would fail here.
  EXPECT_NE(ReadPhpIni(chain("PHP_EOL"), TPhpVersion::Php82).globals.at("k"),
            outcome.globals.at("k"));
}

// One text must give the same events in four ways: whole, whole without the fast path for plain
// lines, line by line, and in groups of lines. The whole reading is the yardstick, so this shows
// that the ways agree, not that they match PHP; the table above does that.
TEST(PhpIniReadingEvents, SameEventsWhateverThePiecesOfLinesAndFromTheGeneralReading) {
  // A word that runs on past a lone CR (paired with a '$') into a piece that begins with ${.
  EXPECT_EQ(EventsOf({"a = f$\r", "${\n"}), EventsOf({"a = f$\r${\n"}));
  // A header's word that runs on past a line end into blanks, which are its own, not blanks
  // ahead of the quote that follows.
  EXPECT_EQ(EventsOf({"[x$\n", "\t\"y\"]\n"}), EventsOf({"[x$\n\t\"y\"]\n"}));
  // Both seeds are fixed, so a failing round comes back with the same text and the same grouping
  // on the next run. Changing the number of random draws in a round shifts the groupings of the
  // rounds after it.
  test::TPhpIniGenerator generator(424242);
  std::mt19937 random(7);
  for (int round = 0; round < 2000; ++round) {
    // Must stay alive and unchanged through the round, since the lines and groups below are views
    // into it.
    const std::string text = generator.Next().text;
    SCOPED_TRACE(testing::PrintToString(text));
    const std::string whole = EventsOf({text});
    ASSERT_EQ(EventsOf({text}, TPhpIniReader::TPlainLines::General), whole);
    const std::vector<std::string_view> lines = test::LinesOf(text);
    ASSERT_EQ(EventsOf(lines), whole);
    // Groups of a few lines.
    std::vector<std::string_view> groups;
    // Starting at line i, takes one to three lines into a group and moves on by as many. Without
    // lines the loop makes no group, and the reader then gets no piece at all, only the end.
    for (std::size_t i = 0; i < lines.size();) {
      // The draw is 1 to 3, cut to what is left: with two lines remaining and a draw of 3, n is 2.
      // This keeps the index i + n - 1 in range and lets i end exactly at the number of lines.
      const std::size_t n = std::min<std::size_t>(lines.size() - i, 1 + random() % 3);
      // The view runs from the first byte of line i to the end of line i + n - 1. That is valid
      // only because the lines lie next to each other in the same buffer with their line ends
      // included; separate copies would make the pointer subtraction meaningless.
      groups.push_back(std::string_view(
          lines[i].data(), lines[i + n - 1].data() + lines[i + n - 1].size() - lines[i].data()));
      i += n;
    }
    ASSERT_EQ(EventsOf(groups), whole);
  }
}

}  // namespace
}  // namespace velmora
