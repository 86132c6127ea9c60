// The tool's patch on two tables of php.ini files. Each file, after PatchDocument, holds exactly
// its expected bytes, and real PHP then reads both settings as the certificate path. The
// document's own table shows that files without the cases the placement is for come out as the
// document's SetValue calls leave them; the placement's table shows each of those cases.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <utility>

#include "fixture_table.h"
#include "ini/ini_encoding.h"
#include "patch/patch_document.h"
#include "php/php_value.h"
#include "php_cli.h"
#include "platform/exceptions.h"
#include "test_support.h"

namespace velmora::test {
namespace {

constexpr const char* kCertValue = "C:\\php\\cert\\cert.pem";

// A case: the folder of its table and its name.
using Case = std::pair<std::string, std::string>;

// The document's cases that the placement is for: the tool also sets the later key there, or adds
// the exact key. The placement's table holds each with the tool's result, under the name given.
const std::map<std::string, std::string> kPlacedOtherwise = {
    {"duplicate_keys_first_wins", "duplicate_keys_later_one_set_too"},
    {"duplicate_sections_first_wins", "duplicate_sections_later_key_set_too"},
    {"present_key_keeps_case_and_place", "other_case_key_gets_exact_key_beside_it"}};

std::vector<Case> Cases() {
  std::vector<Case> cases;
  for (const char* folder : {"ini_fixtures", "patch_fixtures"}) {
    for (const std::string& name : TFixtureTable(folder).Names()) {
      if (std::string(folder) == "ini_fixtures" && kPlacedOtherwise.count(name)) continue;
      // PHP cannot read UTF-16, so the tool saves such a file as UTF-8 (the end-to-end tests show
      // it); the document's table keeps UTF-16 there.
      const TEncoding* encoding = DetectByteOrderMark(TFixtureTable(folder).Input(name)).encoding;
      if (encoding == TEncoding::Utf16Le() || encoding == TEncoding::Utf16Be()) continue;
      cases.emplace_back(folder, name);
    }
  }
  return cases;
}

// The message with which the tool refuses a case, where it does: <name>.refused in the patch
// table, also for a case of the document's table.
std::optional<std::string> Refusal(const Case& c) {
  return TFixtureTable("patch_fixtures").File(c.second + ".refused");
}

// Writes the case's input as php.ini in `dir` and returns the path.
std::string Written(const Case& c, const TTempDir& dir) {
  const std::string path = dir.Join(c.second + ".ini");
  WriteFileBytes(path, TFixtureTable(c.first).Input(c.second));
  return path;
}

// Patches the case's input as php.ini in `dir` and returns the path.
std::string Patched(const Case& c, const TTempDir& dir) {
  const std::string path = Written(c, dir);
  TIniFile document(path);
  PatchDocument(document, kCertValue, kCertValue);
  return path;
}

class PatchFixture : public ::testing::TestWithParam<Case> {};

TEST_P(PatchFixture, LeavesTheExpectedBytesOrRefusesWithTheFileAsItWas) {
  TTempDir dir;
  if (const std::optional<std::string> refusal = Refusal(GetParam())) {
    const std::string path = Written(GetParam(), dir);
    try {
      TIniFile document(path);
      PatchDocument(document, kCertValue, kCertValue);
      ADD_FAILURE() << "patched";
    } catch (const ESaveRefused& e) {
      EXPECT_EQ(e.Message() + "\n", *refusal);
    }
    EXPECT_EQ(ReadFileBytes(path), TFixtureTable(GetParam().first).Input(GetParam().second));
  } else {
    const std::string path = Patched(GetParam(), dir);
    EXPECT_EQ(ReadFileBytes(path), TFixtureTable(GetParam().first).Expected(GetParam().second));
  }
  EXPECT_EQ(ListDirectory(dir.Path()), std::vector<std::string>{GetParam().second + ".ini"});
}

INSTANTIATE_TEST_SUITE_P(Tables, PatchFixture, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.second; });

// A path written in quotes (a folder named "Program Files (x86)") changes no refusal: where the
// file itself is at fault, its own problem is named, also when the new value's quote would close a
// quote the file left open.
TEST(PatchFixtureTables, RefuseAQuotedPathWithTheSameMessage) {
  constexpr const char* kQuotedPath = "C:\\Program Files (x86)\\php\\cert\\cert.pem";
  ASSERT_NE(*PhpIniValue(kQuotedPath), kQuotedPath);
  int refused = 0;
  for (const Case& c : Cases()) {
    const std::optional<std::string> refusal = Refusal(c);
    if (!refusal) continue;
    SCOPED_TRACE(c.second);
    ++refused;
    TTempDir dir;
    const std::string path = Written(c, dir);
    try {
      TIniFile document(path);
      PatchDocument(document, *PhpIniValue(kQuotedPath), kQuotedPath);
      ADD_FAILURE() << "patched";
    } catch (const ESaveRefused& e) {
      EXPECT_EQ(e.Message() + "\n", *refusal);
    }
  }
  EXPECT_GE(refused, 5);
}

// A second run finds both settings where the first put them and writes the same bytes again.
TEST(PatchFixtureTables, PatchingTheResultAgainChangesNothing) {
  int patched = 0;
  for (const Case& c : Cases()) {
    if (Refusal(c)) continue;
    SCOPED_TRACE(c.second);
    ++patched;
    TTempDir dir;
    const std::string path = Patched(c, dir);
    const std::string once = ReadFileBytes(path);
    TIniFile document(path);
    PatchDocument(document, kCertValue, kCertValue);
    EXPECT_EQ(ReadFileBytes(path), once);
  }
  EXPECT_GE(patched, 40);
}

TEST(PatchFixtureTables, ArePresent) {
  EXPECT_GE(TFixtureTable("ini_fixtures").Names().size(), 30u);
  EXPECT_GE(TFixtureTable("patch_fixtures").Names().size(), 11u);
  for (const auto& [document, placed] : kPlacedOtherwise) {
    EXPECT_EQ(TFixtureTable("ini_fixtures").Input(document),
              TFixtureTable("patch_fixtures").Input(placed));
  }
}

// Every case PHP reads without complaint reads both settings as the certificate path after the
// patch, and still without complaint.
TEST(PatchFixtureTables, PhpReadsBothSettingsAfterThePatch) {
  if (!HasPhp()) GTEST_SKIP() << "no PHP here";
  TTempDir dir;
  std::vector<Case> cases = Cases();
  std::vector<std::string> inputs;
  std::vector<std::string> outputs;
  // Cases the tool refuses are ones PHP cannot read either; every other case is patched.
  std::erase_if(cases, [](const Case& c) { return Refusal(c).has_value(); });
  for (const Case& c : cases) {
    inputs.push_back(TFixtureTable(c.first).InputPath(c.second));
    outputs.push_back(Patched(c, dir));
  }
  const std::vector<std::string> names = {"curl.cainfo", "openssl.cafile"};
  const std::vector<TPhpReading> before = ReadWithPhp(inputs, names);
  const std::vector<TPhpReading> after = ReadWithPhp(outputs, names);
  ASSERT_EQ(before.size(), cases.size());
  ASSERT_EQ(after.size(), cases.size());
  int read = 0;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].second);
    if (!before[i].complaints.empty()) continue;
    ++read;
    EXPECT_EQ(after[i].complaints, "");
    EXPECT_EQ(after[i].values.at("curl.cainfo"), kCertValue);
    EXPECT_EQ(after[i].values.at("openssl.cafile"), kCertValue);
  }
  EXPECT_GE(read, 20);
}

}  // namespace
}  // namespace velmora::test
