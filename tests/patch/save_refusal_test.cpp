// When the save of the change is refused, and its words: a table of texts before and after the
// change, with the words of each refusal the product can print. The words name the line of the
// old text, as the user knows it.
#include "patch/save_refusal.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "ini/ini_text.h"

namespace velmora::test {
namespace {

constexpr std::string_view kPath = "/c.pem";
constexpr std::string_view kBothSet = "curl.cainfo = /c.pem\nopenssl.cafile = /c.pem\n";

// Two texts as the check meets them. Line N of the new text lays out line N of the old one, where
// the old text has that many lines; a line past them is one the change adds.
class TTextPair final : public TRefusalTexts {
 public:
  TTextPair(std::string oldText, std::string newText)
      : old_(std::move(oldText)), new_(std::move(newText)) {}
  std::string_view OldText() const override { return old_; }
  std::string_view Mark() const override { return {}; }
  std::string NewText() const override { return new_; }
  std::size_t OldLineOf(std::size_t number) const override {
    TLineCutter old(old_);
    for (std::size_t n = 1; n < number && !old.Done(); ++n) old.Next();
    return old.Done() ? kNoOffset : static_cast<std::size_t>(old.Position() - old_.data());
  }

 private:
  std::string old_;
  std::string new_;
};

// The reading of the new text, as the check makes it from the pieces a save writes.
TTextReading ReadNewText(std::string_view text) {
  TTextReader listener(0);
  TPhpIniReader reader(listener);
  reader.Read(text);
  reader.Finish();
  return std::move(listener).Take();
}

std::string RefusalOf(const std::string& oldText, const std::string& newText) {
  const TTextPair texts(oldText, newText);
  return Refusal(ReadTextAsLaidOut({}, oldText), ReadNewText(newText), kPath, texts);
}

struct TRefusalCase {
  const char* name;
  std::string oldText;
  std::string newText;
  std::string words;  // empty: the save goes through
};

const std::string kSet(kBothSet);

const TRefusalCase kCases[] = {
    {"both_settings_read_and_the_rest_as_before", "a = 1\n", "a = 1\n" + kSet, ""},
    // The model cannot tell what PHP reads.
    {"old_text_the_model_cannot_read", std::string("a = x\0y\n", 8), kSet,
     "line 1: a NUL byte in a value outside quotes; remove the NUL byte, or put the value in "
     "double quotes, as how PHP reads the file from there is not known, so the change cannot be "
     "verified"},
    {"new_text_the_model_cannot_read_on_an_added_line", "a = 1\n",
     "a = 1\n" + kSet + std::string("b = x\0y\n", 8),
     "with the change, a line the change adds: a NUL byte in a value outside quotes; remove the "
     "NUL byte, or put the value in double quotes, as how PHP reads the file from there is not "
     "known, so the change cannot be verified"},
    {"new_text_the_model_cannot_read_on_an_old_line", "a = 1\nb = 2\n" + kSet,
     "a = 1\n" + std::string("b = x\0y\n", 8) + kSet,
     "with the change, line 2: a NUL byte in a value outside quotes; remove the NUL byte, or put "
     "the value in double quotes, as how PHP reads the file from there is not known, so the "
     "change cannot be verified"},
    {"old_text_php_would_not_start_with", "a[] = 1\nb = ${a}\n", kSet,
     "line 2: ${a} names an array, so PHP does not start at all (it runs out of memory); name a "
     "setting of a single value in the ${...}, or remove it"},
    // A syntax error PHP would warn of after the change only.
    {"quote_left_open_silently", "a = x'y\nb = 1\n", "a = x'y\nb = 1\n\"\n",
     "line 1 holds a ' that is never closed, so PHP silently stops reading there: no setting "
     "after it exists; put the value in double quotes"},
    {"quote_run_on_to_a_later_line", "a = x'y\nb = 1'\n", "a = x'y\nb = 1'\n=\n",
     "line 1 holds a ' that PHP reads as the start of a quote closed only on line 2, so lines 1 "
     "to 2 make one value; put the value on line 1 in double quotes"},
    {"new_warning_in_a_file_that_ends_in_a_line_end", "a = 1\nb = 2\n", "a = 1\n=\n" + kSet,
     "with the change, line 2 has a syntax error (unexpected '=' where a name should begin), so "
     "PHP ignores every setting after it; remove the '=' or put a name ahead of it"},
    {"new_warning_from_a_last_line_without_a_line_end", "a = 1\nOn", "a = 1\r\nOn\r\n" + kSet,
     "line 2, the last, has no line end, and with one PHP reads a syntax error there; end line 2 "
     "with a line end and mend what PHP then warns of, or remove the line"},
    // A certificate setting PHP would not read as the bundle's path.
    {"setting_not_read_where_the_old_text_goes_astray", "a = 1\n=\n", "a = 1\n=\n",
     "line 2 has a syntax error (unexpected '=' where a name should begin), so PHP ignores every "
     "setting after it; remove the '=' or put a name ahead of it"},
    // A typo that leaves a quote open: PHP closes it at the first quote of a later line, and the
    // one opened there stays open to the end of the file.
    {"double_quote_run_on_names_the_line_that_opened_it",
     "[PHP]\nengine = On\n[curl]\ncurl.cainfo = \"C:\\php\\cacert.pem\n[openssl]\n"
     "openssl.cafile = x\n[Session]\nsession.save_path = \"C:\\tmp\"\n",
     "[PHP]\nengine = On\n[curl]\ncurl.cainfo = \"C:\\php\\cacert.pem\n",
     "line 4 opens a double quote that PHP closes only on line 8, at the first quote there, and a "
     "quote opened on line 8 is then never closed, so PHP reads the rest of the file as one value "
     "and fails with a syntax error; close the quote on line 4"},
    {"dollar_at_a_line_end_joins_the_next_line", "a = 1\nb = x$\nc = 1\n", "a = 1\nb = x$\nc = 1\n",
     "line 2 ends in `$`, which PHP joins to the next line; remove it or quote the value"},
    {"setting_not_read_names_the_line_that_sets_it", "curl.cainfo = /old\n",
     "curl.cainfo = /old\nopenssl.cafile = /c.pem\n",
     "line 1 sets curl.cainfo, which PHP would not read as the bundle's path after the change; "
     "set curl.cainfo and openssl.cafile to the bundle's path by hand"},
    {"setting_not_read_names_its_long_value", "curl.cainfo = \"/c.pem\n\"\n",
     "curl.cainfo = \"/c.pem\n\"\nopenssl.cafile = /c.pem\n",
     "line 1 sets curl.cainfo to a value PHP runs on to line 2, which PHP would not read as the "
     "bundle's path after the change; close its quote on line 1, or end the value there"},
    {"setting_not_read_names_a_long_value", "a = \"x\ny\"\n", "a = \"x\ny\"\n",
     "PHP would not read curl.cainfo as the bundle's path after the change: line 1 opens a value "
     "that runs on to line 2; close its quote on line 1, or end it there"},
    {"setting_not_read_anywhere", "a = 1\n", "a = 1\n",
     "PHP would not read curl.cainfo as the bundle's path after the change; set curl.cainfo and "
     "openssl.cafile to the bundle's path by hand"},
    // Another setting PHP would read otherwise.
    {"other_setting_changed_names_its_line", "a = 1\n" + kSet, "a = 2\n" + kSet,
     "line 1 sets a, which PHP would read differently once the file is rewritten; put its value "
     "in double quotes"},
    {"other_setting_added", kSet, kSet + "b = 1\n",
     "after the change PHP would read a setting b, which no line of the file sets now; set "
     "curl.cainfo and openssl.cafile to the bundle's path by hand"},
    {"other_setting_changed_where_the_old_text_goes_astray", kSet + "a = x'y\nb = 1\n",
     kSet + "c = 1\n",
     "line 3 holds a ' that is never closed, so PHP silently stops reading there: no setting "
     "after it exists; put the value in double quotes"},
    // Versions that disagree.
    {"cause_of_some_versions_only", "a = E_ALL\n" + kSet, "a = 32767\n" + kSet,
     "for PHP 8.4 and later, line 1 sets a, which PHP would read differently once the file is "
     "rewritten; put its value in double quotes"},
    {"setting_only_some_versions_read_before", "a = 1\nb] = 2\n" + kSet, "a = 1\n" + kSet,
     "for PHP 8.2 and earlier, line 2 sets b], which PHP would read differently once the file is "
     "rewritten; put its value in double quotes"},
    {"problem_of_some_versions_only_names_them", "a = 1\nb] = 2\n" + kSet, "a = 1\nb] = 2\n" + kSet,
     "PHP 8.3 and later stop reading at line 2: a `]` in a name is a syntax error there; remove "
     "the `]`"},
};

class SaveRefusal : public testing::TestWithParam<TRefusalCase> {};

TEST_P(SaveRefusal, NamesTheCauseInTheUsersWords) {
  const TRefusalCase& c = GetParam();
  EXPECT_EQ(RefusalOf(c.oldText, c.newText), c.words);
}

INSTANTIATE_TEST_SUITE_P(Table, SaveRefusal, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<TRefusalCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace velmora::test
