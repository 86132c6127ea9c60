// Properties over many generated documents: saving what was loaded is stable, no non-blank line
// of the input is lost, only normalised, and after every save the model is what the file written
// reads back as.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <tuple>

#include "ini/ini_encoding.h"
#include "ini/ini_file.h"
#include "ini_lines.h"
#include "platform/exceptions.h"
#include "test_support.h"

namespace velmora {
namespace {

using namespace std::string_literals;

enum class Wrapping { None, Utf8Mark, Utf16Le, Utf16Be };

struct Generated {
  std::string text;   // the document's text, as the model holds it
  std::string bytes;  // the file: the text, with a mark and encoded when wrapped
  Wrapping wrapping;
};

// Random INI-ish documents from a fixed seed: headers, comments, keys, loose lines, blanks, odd
// bytes (zero, control, high, mark-like) and every kind of line end.
class Generator {
 public:
  explicit Generator(std::uint32_t seed) : random_(seed) {}

  Generated Next() {
    const auto wrapping = static_cast<Wrapping>(Pick(10) < 7 ? 0 : 1 + Pick(3));
    // Marked text stays ASCII, so it passes into any working code page.
    const bool ascii = wrapping != Wrapping::None;
    std::string text;
    const std::size_t lines = Pick(25);
    for (std::size_t i = 0; i < lines; ++i) {
      text += Line(ascii);
      text += Pick(12) == 0 ? "" : kLineEnds[Pick(std::size(kLineEnds))];
    }
    if (wrapping == Wrapping::None && DetectByteOrderMark(text).length > 0)
      text.insert(text.begin(), '\n');
    return {text, Wrap(text, wrapping), wrapping};
  }

 private:
  static constexpr const char* kLineEnds[] = {"\n", "\r\n", "\r", "\n\r", "\r\n\r\n"};

  std::size_t Pick(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
  }

  std::string Line(bool ascii) {
    static const std::string kPieces[] = {"[PHP]",
                                          "[curl]",
                                          "[ curl ]",
                                          "[]",
                                          "[;x]",
                                          "[",
                                          "]",
                                          "[a]b",
                                          "[curl] ; c",
                                          "; note",
                                          ";",
                                          ";curl.cainfo =",
                                          "k=v",
                                          "  Key = Value  ",
                                          "=v",
                                          "=",
                                          "a=b=c",
                                          "k = \"q\"",
                                          "foo",
                                          "# note",
                                          "#x=1",
                                          "",
                                          "  ",
                                          "\t",
                                          "x\\",
                                          "\xEF\xBB\xBF[a]",
                                          "\xFF\xFE",
                                          "\xFE\xFF",
                                          "caf\xC3\xA9=\xC3\x89",
                                          "\xFF\x80=\x00"s};
    std::string line;
    const std::size_t parts = 1 + Pick(3);
    for (std::size_t i = 0; i < parts; ++i) {
      if (Pick(3) == 0) {
        line += RandomBytes(ascii);
      } else {
        line += kPieces[Pick(std::size(kPieces))];
      }
    }
    if (ascii) {
      for (char& c : line) c = static_cast<char>(c & 0x7F);
    }
    return line;
  }

  std::string RandomBytes(bool ascii) {
    static const char kBytes[] = {'\0',   '\x01', ' ',    '\t',   '=',  ';', '[',
                                  ']',    '#',    '"',    '\\',   'a',  'Z', '\x7F',
                                  '\x80', '\xC3', '\xA9', '\xFF', '\r', '\n'};
    std::string bytes;
    for (std::size_t n = Pick(8); n > 0; --n) {
      const char c = kBytes[Pick(std::size(kBytes))];
      if (!ascii || static_cast<unsigned char>(c) < 0x80) bytes += c;
    }
    return bytes;
  }

  static std::string Wrap(const std::string& text, Wrapping wrapping) {
    switch (wrapping) {
      case Wrapping::None:
        return text;
      case Wrapping::Utf8Mark:
        return "\xEF\xBB\xBF" + text;
      case Wrapping::Utf16Le:
      case Wrapping::Utf16Be: {
        const bool big = wrapping == Wrapping::Utf16Be;
        std::string bytes = big ? "\xFE\xFF" : "\xFF\xFE";
        for (char c : text) bytes += big ? "\0"s + c : c + "\0"s;
        return bytes;
      }
    }
    return text;
  }

  std::mt19937 random_;
};

// The text of a saved file: its mark dropped, UTF-16 narrowed back (the generated text is ASCII).
std::string SavedText(const std::string& bytes) {
  const TByteOrderMark mark = DetectByteOrderMark(bytes);
  const std::string body = bytes.substr(mark.length);
  if (mark.encoding == TEncoding::Utf16Le() || mark.encoding == TEncoding::Utf16Be()) {
    const std::size_t low = mark.encoding == TEncoding::Utf16Le() ? 0 : 1;
    std::string text;
    for (std::size_t i = 0; i + 1 < body.size(); i += 2) {
      EXPECT_EQ(body[i + 1 - low], '\0');
      text += body[i + low];
    }
    return text;
  }
  return body;
}

std::string SaveOnce(const std::string& path) {
  TIniFile document(path);
  document.Save();
  return test::ReadFileBytes(path);
}

TEST(IniProperty, SavingIsStableAndKeepsEveryLine) {
  Generator generator(20240611);
  test::TTempDir dir;
  const std::string path = dir.Join("php.ini");
  for (int round = 0; round < 400; ++round) {
    const Generated input = generator.Next();
    SCOPED_TRACE(testing::PrintToString(input.bytes));
    test::WriteFileBytes(path, input.bytes);

    const std::string first = SaveOnce(path);
    const std::string second = SaveOnce(path);
    ASSERT_EQ(second, first);
    ASSERT_EQ(DetectByteOrderMark(first).encoding, DetectByteOrderMark(input.bytes).encoding);

    ASSERT_EQ(test::FirstLostLine(input.text, SavedText(first)), std::nullopt);
  }
}

// Every field of a model, as plain values that compare and print.
using EntryValues = std::tuple<std::string, std::string, bool>;
using SectionValues = std::tuple<int, std::string, std::vector<EntryValues>>;

std::vector<SectionValues> ValuesOf(const TIniFileSectionList& sections) {
  std::vector<SectionValues> values;
  for (const TIniFileSection& section : sections) {
    std::vector<EntryValues> entries;
    for (const TIniFileKey& entry : section.Entries) {
      entries.emplace_back(entry.KeyName, entry.KeyValue, entry.Loose);
    }
    values.emplace_back(static_cast<int>(section.Kind), section.SectionName, std::move(entries));
  }
  return values;
}

// What SetValue may be given: names that are found, names that are not, and text that does not
// read back as given: blanks at the ends, '=' in a key, ';' first, line ends that cut it into
// lines of any kind, headers among them. ASCII only, so every encoding can hold it.
const std::string kSections[] = {"curl", "CURL", "PHP",     "a",       " curl ", ";x",
                                 "new",  "a\nb", "x\r\n;c", "\n[PHP]", "s]\n[t", "k=v\n[s]",
                                 "[",    "\r",   "s\n=v",   "\0"s};
const std::string kKeys[] = {"curl.cainfo", "k",       "Key", "=",   "k=x", ";c",
                             " k ",         "a\nb",    "#x",  "foo", "",    "\r\n[t]\r\nz",
                             "x\n;c",       "\n\r[u]", "\0k"s};
const std::string kValues[] = {"v",   " v ", "",    "x\n[new]\ny", "\r\n;c\r\nk2=v2", "a=b",   "\n",
                               "[s]", ";c",  "v\r", "\0v\0"s,      "\n[a]\n;c\n",     "w\n\rz"};

TEST(IniProperty, AfterEverySaveTheModelIsWhatTheFileReadsBackAs) {
  Generator generator(20240917);
  std::mt19937 random(917);
  const auto pick = [&random](const auto& table) -> const std::string& {
    return table[std::uniform_int_distribution<std::size_t>(0, std::size(table) - 1)(random)];
  };
  test::TTempDir dir;
  const std::string path = dir.Join("php.ini");
  for (int round = 0; round < 200; ++round) {
    const Generated input = generator.Next();
    SCOPED_TRACE(testing::PrintToString(input.bytes));
    test::WriteFileBytes(path, input.bytes);
    TIniFile document(path);
    for (int call = 0; call < 4; ++call) {
      const std::string& section = pick(kSections);
      const std::string& key = pick(kKeys);
      const std::string& value = pick(kValues);
      SCOPED_TRACE(testing::PrintToString(section) + " " + testing::PrintToString(key) + " " +
                   testing::PrintToString(value));
      // A directory in the file's place makes the save fail: the change stays in memory, and the
      // next save that succeeds brings every change since along.
      const bool blocked = std::uniform_int_distribution<int>(0, 2)(random) == 0;
      if (blocked) {
        test::RemoveTree(path);
        test::MakeDir(path);
        EXPECT_THROW(document.SetValue(section, key, value), EFCreateError);
        test::RemoveTree(path);
        continue;
      }
      document.SetValue(section, key, value);
      const TIniFile reloaded(path);
      ASSERT_EQ(ValuesOf(document.Sections()), ValuesOf(reloaded.Sections()));
      ASSERT_EQ(document.TextEncoding(), reloaded.TextEncoding());
      ASSERT_EQ(document.WithBom(), reloaded.WithBom());
    }
  }
}

}  // namespace
}  // namespace velmora
