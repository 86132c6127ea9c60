// Text to model, and the lookups over the model.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ini/ini_file.h"
#include "test_support.h"

namespace velmora {
namespace {

using namespace std::string_literals;

// One line per section ("H:" header, "C:" leading comment, "B:" headerless block, then its name)
// and per entry ("  name=value", "  comment:text", or "  loose:value" for a line without '=').
std::vector<std::string> Dump(const TIniFileSectionList& sections) {
  std::vector<std::string> lines;
  for (const TIniFileSection& section : sections) {
    const char* kind = section.Kind == TSectionKind::Header           ? "H:"
                       : section.Kind == TSectionKind::LeadingComment ? "C:"
                                                                      : "B:";
    lines.push_back(kind + std::string(section.SectionName));
    for (const TIniFileKey& entry : section.Entries) {
      // Loose is tested first, since a loose line sits whole in KeyValue. A comment's KeyName and
      // KeyValue are joined, so the table fixes the comment's text but not how the parser divides
      // it.
      if (entry.Loose) {
        lines.push_back("  loose:" + std::string(entry.KeyValue));
      } else if (IsCommentLine(entry.KeyName)) {
        lines.push_back("  comment:" + std::string(entry.KeyName) + std::string(entry.KeyValue));
      } else {
        lines.push_back("  " + std::string(entry.KeyName) + "=" + std::string(entry.KeyValue));
      }
    }
  }
  return lines;
}

struct ParseCase {
  std::string name;
  std::string text;
  std::vector<std::string> model;
};

void PrintTo(const ParseCase& c, std::ostream* out) { *out << c.name; }

class ParseLinesTable : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseLinesTable, BuildsTheModel) {
  EXPECT_EQ(Dump(ParseLines(GetParam().text)), GetParam().model);
}

// Ahead of the first header, k = v opens a headerless block, while a comment opens a block named
// after itself that collects what follows up to the next header, even k2=v2. Under a header a
// comment is just an entry. [curl] ; x, with text after the bracket, is loose and opens no
// section. The first = splits a line, so Key = a = b gives Key and a = b, and =x gives an entry
// with an empty name. A line holding just a 01 or a zero byte vanishes like a blank one.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseLinesTable,
    ::testing::Values(
        ParseCase{
            "usual_php_ini",
            "[PHP]\n; main\n  engine = On\n\n[curl]\n;curl.cainfo =\n",
            {"H:PHP", "  comment:; main", "  engine=On", "H:curl", "  comment:;curl.cainfo ="}},
        ParseCase{"nothing_but_blanks", " \t\n\r\n\x01\n", {}},
        ParseCase{"leading_comment_collects_up_to_header",
                  "; top\n; more\nkey = v\nloose\n[A]\n",
                  {"C:; top", "  comment:; more", "  key=v", "  loose:loose", "H:A"}},
        ParseCase{"lines_ahead_of_headers_kept",
                  "k = v\nloose\n=x\n; c\nk2=v2\n[A]\n",
                  {"B:", "  k=v", "  loose:loose", "  =x", "C:; c", "  k2=v2", "H:A"}},
        ParseCase{"blanks_inside_brackets_kept", "[ curl ]\n[]\n", {"H: curl ", "H:"}},
        ParseCase{"header_with_comment_is_no_header",
                  "[curl] ; x\n[A]\n[curl] ; y\n",
                  {"B:", "  loose:[curl] ; x", "H:A", "  loose:[curl] ; y"}},
        ParseCase{"lone_brackets_are_loose",
                  "[A]\n[\n]\n[]x\n",
                  {"H:A", "  loose:[", "  loose:]", "  loose:[]x"}},
        ParseCase{"header_named_like_comment", "[;x]\nk=v\n", {"H:;x", "  k=v"}},
        ParseCase{"key_trimmed_value_keeps_second_equals",
                  "[A]\n \tKey  =  a = b \t\n",
                  {"H:A", "  Key=a = b"}},
        ParseCase{"equals_first_is_no_loose_line", "[A]\n = v \n=\n", {"H:A", "  =v", "  ="}},
        ParseCase{
            "hash_is_no_comment", "[A]\n#x = 1\n# note\n", {"H:A", "  #x=1", "  loose:# note"}},
        ParseCase{"quotes_and_backslash_stay",
                  "[A]\nk = \"v\" \nb = x\\\nc=1\n",
                  {"H:A", "  k=\"v\"", "  b=x\\", "  c=1"}},
        ParseCase{"nothing_merged",
                  "[A]\nk=1\nk=2\n[A]\nk=3\n",
                  {"H:A", "  k=1", "  k=2", "H:A", "  k=3"}},
        ParseCase{"zero_and_high_bytes_stay",
                  "[\xC3\xA9]\nk=a\0b\xFF\n\0\n"s,
                  {"H:\xC3\xA9", "  k=a\0b\xFF"s}}),
    [](const auto& info) { return info.param.name; });

// A document over `text`, loaded from a real file.
class LookupTest : public ::testing::Test {
 protected:
  // document_ owns what is returned, so the reference, and any pointer looked up through it, holds
  // only until the next Load or the end of the test.
  const TIniFile& Load(const std::string& text) {
    test::WriteFileBytes(dir_.Join("php.ini"), text);
    document_ = std::make_unique<TIniFile>(dir_.Join("php.ini"));
    return *document_;
  }

 private:
  test::TTempDir dir_;
  std::unique_ptr<TIniFile> document_;
};

TEST_F(LookupTest, FindSectionTakesTheFirstHeaderOfTheName) {
  const TIniFile& document =
      Load("k=v\n; lead\n[Curl]\n[curl]\n[ curl ]\n[]\n[;x]\n[\xC3\xA9]\n[\xC3\x89]\n");
  const TIniFileSectionList& s = document.Sections();
  // By position: 0 is the headerless k=v, 1 the leading comment, 2 [Curl], 3 [curl], 4 [ curl ], 5
  // [], 6 [;x], and 7 and 8 the accented letters. Sections of one name are not merged, so [curl]
  // keeps its own place although lookups stop at [Curl].
  ASSERT_EQ(s.size(), 9u);
  EXPECT_EQ(document.FindSection("curl"), &s[2]);
  EXPECT_EQ(document.FindSection("CURL"), &s[2]);
  // Blanks inside the brackets are part of the name, and the search does not trim them.
  EXPECT_EQ(document.FindSection(" curl "), &s[4]);
  // Ignoring case stops at ASCII: C3 A9 and C3 89 are the small and capital form of one letter,
  // yet each finds its own header.
  EXPECT_EQ(document.FindSection("\xC3\xA9"), &s[7]);
  EXPECT_EQ(document.FindSection("\xC3\x89"), &s[8]);
  // Empty names and comment names are never searched for: not the headerless block, not "[]",
  // not the leading comment, not "[;x]".
  EXPECT_EQ(document.FindSection(""), nullptr);
  EXPECT_EQ(document.FindSection("; lead"), nullptr);
  EXPECT_EQ(document.FindSection(";x"), nullptr);
  EXPECT_EQ(document.FindSection("openssl"), nullptr);
}

TEST_F(LookupTest, FindKeySkipsCommentsLooseLinesAndEmptyNames) {
  const TIniFile& document = Load(
      "[curl]\n;curl.cainfo = a\ncurl.cainfo\n=curl.cainfo\nCURL.CAINFO = b\ncurl.cainfo = c\n");
  const TIniFileKeyList& entries = document.Sections().at(0).Entries;
  // The entries are a comment, a loose line, one with an empty name, CURL.CAINFO = b and
  // curl.cainfo = c. All five contain curl.cainfo in some case; the match is index 3, the first
  // whose key is that name, and the later duplicate is not reached.
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_EQ(TIniFile::FindKey(entries, "curl.cainfo"), &entries[3]);
  EXPECT_EQ(TIniFile::FindKey(entries, ";curl.cainfo"), nullptr);
  EXPECT_EQ(TIniFile::FindKey(entries, ""), nullptr);
  // A name has to match whole: curl is just the start of curl.cainfo.
  EXPECT_EQ(TIniFile::FindKey(entries, "curl"), nullptr);
}

}  // namespace
}  // namespace velmora
