// A property of the tool against real PHP, over a few hundred generated php.ini files: for every
// file PHP reads without complaint, after the tool's "[OK]" PHP reads both certificate settings as
// the path the tool printed, and every other name exactly as before. The files mix sections of
// every kind (ordinary ones, [curl] and [openssl] in any letter case, [PATH=...] and [HOST=...]
// scopes, [PATHX] and [PATH]), duplicates, keys in other letters, comments, quoted values, blank
// and loose lines, and each line-end style.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "php_cli.h"
#include "tool_run.h"

namespace velmora::test {
namespace {

// Names other than the certificate settings that the files set.
const std::vector<std::string> kOtherNames = {"engine", "memory_limit",  "a.b",
                                              "x_y",    "date.timezone", "session.name"};
// The certificate settings in their own and in other letters.
const std::vector<std::string> kCertNames = {"curl.cainfo", "openssl.cafile", "CURL.CAINFO",
                                             "Curl.CaInfo", "OPENSSL.CAFILE"};

class Generator {
 public:
  explicit Generator(std::uint32_t seed) : random_(seed) {}

  std::string Next() {
    static const char* const kLineEnds[] = {"\n", "\r\n", "\r"};
    const char* lineEnd = kLineEnds[Pick(3)];
    const bool mixed = Pick(5) == 0;
    std::string text;
    for (std::size_t n = 3 + Pick(25), i = 0; i < n; ++i) {
      text += Line();
      text += mixed ? kLineEnds[Pick(3)] : lineEnd;
    }
    // Every file ends with a line end: on a last line without one, PHP keeps the blanks after an
    // unquoted value, which the layout trims.
    return text;
  }

 private:
  std::size_t Pick(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
  }
  template <typename T>
  const T& PickFrom(const std::vector<T>& items) {
    return items[Pick(items.size())];
  }

  std::string Line() {
    static const std::vector<std::string> kHeaders = {"[PHP]",
                                                      "[curl]",
                                                      "[openssl]",
                                                      "[CURL]",
                                                      "[OpenSSL]",
                                                      "[ffi]",
                                                      "[Date]",
                                                      "[PATH]",
                                                      "[HOST]",
                                                      "[PATHX]",
                                                      "[hostname]",
                                                      "[PATH=/www/site]",
                                                      "[HOST=dev.example.com]",
                                                      "[path=C:\\inetpub\\site]",
                                                      "[ PATH=/y]",
                                                      "[Session]"};
    static const std::vector<std::string> kValues = {"/etc/ssl/old.pem",
                                                     "C:\\old\\cacert.pem",
                                                     "\"C:\\Program Files\\ca.pem\"",
                                                     "'/raw/path.pem'",
                                                     "128M",
                                                     "On",
                                                     "0",
                                                     "\"\"",
                                                     "UTC",
                                                     "\"two words\"",
                                                     "",
                                                     "PHPSESSID"};
    static const std::vector<std::string> kComments = {
        "; note", ";curl.cainfo =", ";openssl.cafile=/x.pem", ";"};
    static const std::vector<std::string> kLoose = {"foo", "bar_baz"};
    static const std::vector<std::string> kIndents = {"", "", "  ", "\t"};
    static const std::vector<std::string> kAround = {"=", " = ", "= ", " ="};
    switch (Pick(10)) {
      case 0:
      case 1:
        return PickFrom(kHeaders);
      case 2:
        return PickFrom(kComments);
      case 3:
        return Pick(3) == 0 ? PickFrom(kLoose) : std::string(Pick(3), ' ');
      case 4:
      case 5:
        return PickFrom(kIndents) + PickFrom(kCertNames) + PickFrom(kAround) + PickFrom(kValues);
      default:
        return PickFrom(kIndents) + PickFrom(kOtherNames) + PickFrom(kAround) + PickFrom(kValues);
    }
  }

  std::mt19937 random_;
};

std::uint32_t Seed() {
  const char* given = std::getenv("VELMORA_PROPERTY_SEED");
  return given != nullptr ? static_cast<std::uint32_t>(std::strtoul(given, nullptr, 10))
                          : std::random_device()();
}

TEST(PhpPlacementProperty, PhpReadsTheBundleAndEverythingElseAsBefore) {
  if (!HasPhp()) GTEST_SKIP() << "needs a native build and PHP 8.2";
  // Under a memory checker every run of the tool takes a second or more: fewer files then.
  const int kFiles = std::getenv("VELMORA_TOOL_LAUNCHER") != nullptr ? 30 : 300;
  const std::uint32_t seed = Seed();
  std::cout << "seed " << seed << " (VELMORA_PROPERTY_SEED to repeat)\n";
  Generator generator(seed);
  TTempDir files;
  std::vector<std::string> texts;
  std::vector<std::string> inputs;
  for (int i = 0; i < kFiles; ++i) {
    texts.push_back(generator.Next());
    inputs.push_back(files.Join("in" + std::to_string(i) + ".ini"));
    WriteFileBytes(inputs.back(), texts.back());
  }
  std::vector<std::string> names = kOtherNames;
  names.insert(names.end(), kCertNames.begin(), kCertNames.end());
  const std::vector<TPhpReading> before = ReadWithPhp(inputs, names);
  ASSERT_EQ(before.size(), inputs.size());

  TPhpDirectory php;
  std::vector<std::size_t> read;
  std::vector<std::string> outputs;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    if (!before[i].complaints.empty()) continue;
    for (const std::string& name : php.Entries()) RemoveTree(php.At(name));
    WriteFileBytes(php.At("php.ini"), texts[i]);
    const TRunResult run = php.Run();
    ASSERT_EQ(run.out, php.Banner() + php.OkLine()) << testing::PrintToString(texts[i]);
    read.push_back(i);
    outputs.push_back(files.Join("out" + std::to_string(i) + ".ini"));
    WriteFileBytes(outputs.back(), ReadFileBytes(php.At("php.ini")));
  }
  const std::vector<TPhpReading> after = ReadWithPhp(outputs, names);
  ASSERT_EQ(after.size(), outputs.size());
  for (std::size_t k = 0; k < read.size(); ++k) {
    const std::size_t i = read[k];
    SCOPED_TRACE(testing::PrintToString(texts[i]) + " became " +
                 testing::PrintToString(ReadFileBytes(outputs[k])));
    EXPECT_EQ(after[k].complaints, "");
    EXPECT_EQ(after[k].values.at("curl.cainfo"), php.CertValue());
    EXPECT_EQ(after[k].values.at("openssl.cafile"), php.CertValue());
    // A key found in other letters takes the path too, as it always did.
    for (const std::string& name : kOtherNames) {
      EXPECT_EQ(after[k].values.at(name), before[i].values.at(name)) << name;
    }
  }
  std::cout << inputs.size() << " files, " << read.size() << " read by PHP without complaint\n";
  // Most files must be ones PHP reads, or the property says little.
  EXPECT_GE(read.size(), inputs.size() / 2);
}

// A last line without a line end, which PHP reads to the end of the file and the layout ends.
struct LastLineCase {
  const char* line;
  const char* readAfter;  // what PHP reads as b after the tool's "[OK]"
};

TEST(PhpPlacement, ALastLineWithoutALineEndKeepsWhatPhpReads) {
  if (!HasPhp()) GTEST_SKIP() << "needs a native build and PHP 8.2";
  const std::vector<LastLineCase> cases = {
      {"b = \"x \" ", "x "},  // blanks after the closing quote were never the value's
      {"b = \"x\" \"\t\" ", "x\t"},
      {"b = \"x \" ; c ", "x "},  // nor before a comment
      {"b = 'x ' ", "x "},        // after a raw quote PHP keeps them only at the end of the file
      {"b = x ", "x"},            // so after a bare value, which the layout trims
      // A bare word alone is no syntax error just before the end of the file; with a line end it
      // is, but for one after a space.
      {"yes", "1"},
      {"b = x$", "x"},  // PHP drops a '$' that ends the file; with a line end it would pair
      {"b = x$ ", "x$ "},
      {"b = x$ \nc = 1", "x$ "},  // the blank pairs with the '$', which trimmed joins the next line
  };
  const std::string head = "[curl]\ncurl.cainfo = a\n[openssl]\nopenssl.cafile = b\n[x]\nb = 1\n";
  TTempDir files;
  std::vector<std::string> inputs;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    inputs.push_back(files.Join("in" + std::to_string(i) + ".ini"));
    WriteFileBytes(inputs.back(), head + cases[i].line);
  }
  const std::vector<TPhpReading> before = ReadWithPhp(inputs, {"b"});
  ASSERT_EQ(before.size(), cases.size());
  TPhpDirectory php;
  std::vector<std::string> outputs;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].line);
    EXPECT_EQ(before[i].complaints, "");
    for (const std::string& name : php.Entries()) RemoveTree(php.At(name));
    WriteFileBytes(php.At("php.ini"), head + cases[i].line);
    const TRunResult run = php.Run();
    EXPECT_EQ(run.out, php.Banner() + php.OkLine());
    outputs.push_back(files.Join("out" + std::to_string(i) + ".ini"));
    WriteFileBytes(outputs.back(), ReadFileBytes(php.At("php.ini")));
  }
  const std::vector<TPhpReading> after = ReadWithPhp(outputs, {"b"});
  ASSERT_EQ(after.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].line);
    EXPECT_EQ(after[i].complaints, "");
    EXPECT_EQ(after[i].values.at("b"), cases[i].readAfter);
  }
}

// A certificate setting whose old value runs over several lines (a line end pasted inside its
// quotes) is replaced whole where it gets the new value; one that keeps its value keeps its lines.
TEST(PhpPlacement, ACertificateValueOverSeveralLinesIsReplacedWhole) {
  if (!HasPhp()) GTEST_SKIP() << "needs a native build and PHP 8.2";
  const std::vector<std::string> cases = {
      "[curl]\ncurl.cainfo = \"C:\\old\n.pem\"\nb = 1\n",
      "[curl]\n[openssl]\n[ffi]\nopenssl.cafile = \"C:\\old\n\"\nb = \"1\n2\"\n",
      "[PHP]\ncurl.cainfo = \"a\r\n  [x] b\" ; note\r\n[curl]\ncurl.cainfo = c\nb = 1\n",
      "curl.cainfo = 'a\rb'\r[curl]\rb = 1\r",
  };
  const std::vector<std::string> names = {"curl.cainfo", "openssl.cafile", "b"};
  TTempDir files;
  std::vector<std::string> inputs;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    inputs.push_back(files.Join("in" + std::to_string(i) + ".ini"));
    WriteFileBytes(inputs.back(), cases[i]);
  }
  const std::vector<TPhpReading> before = ReadWithPhp(inputs, names);
  ASSERT_EQ(before.size(), cases.size());
  TPhpDirectory php;
  std::vector<std::string> outputs;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i]);
    EXPECT_EQ(before[i].complaints, "");
    for (const std::string& name : php.Entries()) RemoveTree(php.At(name));
    WriteFileBytes(php.At("php.ini"), cases[i]);
    EXPECT_EQ(php.Run().out, php.Banner() + php.OkLine());
    outputs.push_back(files.Join("out" + std::to_string(i) + ".ini"));
    WriteFileBytes(outputs.back(), ReadFileBytes(php.At("php.ini")));
  }
  const std::vector<TPhpReading> after = ReadWithPhp(outputs, names);
  ASSERT_EQ(after.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i]);
    EXPECT_EQ(after[i].complaints, "");
    EXPECT_EQ(after[i].values.at("curl.cainfo"), php.CertValue());
    EXPECT_EQ(after[i].values.at("openssl.cafile"), php.CertValue());
    EXPECT_EQ(after[i].values.at("b"), before[i].values.at("b"));
  }
}

}  // namespace
}  // namespace velmora::test
