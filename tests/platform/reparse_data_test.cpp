#include "platform/reparse_data.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace velmora {
namespace {

std::string Le16(unsigned value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

std::string Le32(std::uint32_t value) { return Le16(value & 0xFFFF) + Le16(value >> 16); }

std::string Utf16Bytes(std::u16string_view text) {
  std::string bytes;
  for (char16_t unit : text) bytes += Le16(unit);
  return bytes;
}

// The data a link's reparse point holds, laid out as the file system stores it: the first name
// at offset 0 of the path buffer, the second behind it, each followed by a NUL that its length
// leaves out. Symbolic links carry a flags field before the path buffer.
struct Names {
  std::u16string substitute;
  std::u16string print;
  bool printFirst = false;
};

std::string LinkData(const Names& names, std::optional<std::uint32_t> symlinkFlags) {
  const std::string first = Utf16Bytes(names.printFirst ? names.print : names.substitute);
  const std::string second = Utf16Bytes(names.printFirst ? names.substitute : names.print);
  const auto firstLength = static_cast<unsigned>(first.size());
  const auto secondOffset = firstLength + 2;
  const auto secondLength = static_cast<unsigned>(second.size());
  std::string fields = names.printFirst
                           ? Le16(secondOffset) + Le16(secondLength) + Le16(0) + Le16(firstLength)
                           : Le16(0) + Le16(firstLength) + Le16(secondOffset) + Le16(secondLength);
  if (symlinkFlags) fields += Le32(*symlinkFlags);
  return fields + first + Le16(0) + second + Le16(0);
}

// Header (tag, data length, reserved) before `data`; `declaredLength` overrides the true length.
std::string Buffer(std::uint32_t tag, const std::string& data,
                   std::optional<unsigned> declaredLength = std::nullopt) {
  return Le32(tag) + Le16(declaredLength.value_or(static_cast<unsigned>(data.size()))) + Le16(0) +
         data;
}

std::string Junction(std::u16string substitute, std::u16string print) {
  return Buffer(kReparseTagMountPoint, LinkData({substitute, print}, std::nullopt));
}

std::string Symlink(std::u16string substitute, std::u16string print, std::uint32_t flags) {
  return Buffer(kReparseTagSymlink, LinkData({substitute, print, true}, flags));
}

struct ReparseCase {
  const char* name;
  std::string bytes;
  std::optional<TReparseTarget> expected;  // empty: malformed
};

class ParseReparseDataTest : public testing::TestWithParam<ReparseCase> {};

TEST_P(ParseReparseDataTest, ReadsTheTargetOrRefusesTheBuffer) {
  const std::optional<TReparseTarget> parsed = ParseReparseData(GetParam().bytes);
  ASSERT_EQ(parsed.has_value(), GetParam().expected.has_value());
  if (!parsed) return;
  EXPECT_EQ(parsed->kind, GetParam().expected->kind);
  EXPECT_EQ(parsed->target, GetParam().expected->target);
  EXPECT_EQ(parsed->relative, GetParam().expected->relative);
}

const std::string kValidJunction = Junction(u"\\??\\C:\\php\\cert", u"C:\\shown\\elsewhere");
// What follows the 8-byte header: name fields, then the names.
const std::string kJunctionData = kValidJunction.substr(8);

INSTANTIATE_TEST_SUITE_P(
    Table, ParseReparseDataTest,
    testing::Values(
        // A junction names its target by the substitute name, less its \??\ prefix.
        ReparseCase{"junction", kValidJunction,
                    TReparseTarget{TReparseKind::Junction, u"C:\\php\\cert", false}},
        // A symbolic link names it by the print name, wherever that lies in the path buffer.
        ReparseCase{"absolute_symlink",
                    Symlink(u"\\??\\D:\\stored\\php.ini", u"C:\\php\\php.ini", 0),
                    TReparseTarget{TReparseKind::SymbolicLink, u"C:\\php\\php.ini", false}},
        ReparseCase{"relative_symlink", Symlink(u"..\\conf\\php.ini", u"..\\conf\\php.ini", 1),
                    TReparseTarget{TReparseKind::SymbolicLink, u"..\\conf\\php.ini", true}},
        ReparseCase{"only_bit_0_means_relative", Symlink(u"\\??\\C:\\a", u"C:\\a", 2),
                    TReparseTarget{TReparseKind::SymbolicLink, u"C:\\a", false}},
        ReparseCase{"non_ascii_target", Symlink(u"\\??\\C:\\\u03A9", u"C:\\\u03A9\U0001F600", 0),
                    TReparseTarget{TReparseKind::SymbolicLink, u"C:\\\u03A9\U0001F600", false}},
        // Cloud and deduplication tags: a reparse point of another kind, no target.
        ReparseCase{"unknown_tag", Buffer(0x9000001A, std::string(16, '\x7F')),
                    TReparseTarget{TReparseKind::Other, u"", false}},
        ReparseCase{"unknown_tag_without_data", Buffer(0x80000013, ""),
                    TReparseTarget{TReparseKind::Other, u"", false}},
        ReparseCase{"empty", "", std::nullopt},
        ReparseCase{"header_cut", kValidJunction.substr(0, 7), std::nullopt},
        ReparseCase{"data_length_past_the_end", kValidJunction.substr(0, kValidJunction.size() - 1),
                    std::nullopt},
        ReparseCase{"name_fields_cut", Buffer(kReparseTagSymlink, std::string(10, '\0')),
                    std::nullopt},
        // The names must lie inside the declared data, not merely inside the buffer: 24 bytes
        // leave 16 for the 30-byte substitute name.
        ReparseCase{"name_past_declared_length", Buffer(kReparseTagMountPoint, kJunctionData, 24),
                    std::nullopt},
        ReparseCase{"name_offset_past_the_data",
                    Buffer(kReparseTagMountPoint,
                           Le16(0xFFF0) + Le16(8) + Le16(0) + Le16(0) + std::string(8, 'x')),
                    std::nullopt},
        ReparseCase{"name_length_wraps_past_the_data",
                    Buffer(kReparseTagMountPoint,
                           Le16(2) + Le16(0xFFFE) + Le16(0) + Le16(0) + std::string(8, 'x')),
                    std::nullopt},
        ReparseCase{"odd_name_length",
                    Buffer(kReparseTagMountPoint,
                           Le16(0) + Le16(9) + Le16(0) + Le16(0) + Utf16Bytes(u"\\??\\C:")),
                    std::nullopt},
        ReparseCase{"junction_without_its_prefix", Junction(u"C:", u"C:"), std::nullopt}),
    [](const testing::TestParamInfo<ReparseCase>& info) { return std::string(info.param.name); });

struct JoinCase {
  std::u16string link;
  std::u16string target;
  std::u16string expected;
};

class JoinToLinkDirectoryTest : public testing::TestWithParam<JoinCase> {};

TEST_P(JoinToLinkDirectoryTest, PutsTheTargetInTheLinksDirectory) {
  EXPECT_EQ(JoinToLinkDirectory(GetParam().link, GetParam().target), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, JoinToLinkDirectoryTest,
    testing::Values(
        JoinCase{u"C:\\php\\php.ini", u"..\\conf\\php.ini", u"C:\\php\\..\\conf\\php.ini"},
        JoinCase{u"C:/php/php.ini", u"real.ini", u"C:/php/real.ini"},
        JoinCase{u"C:php.ini", u"real.ini", u"C:real.ini"},
        JoinCase{u"\\\\server\\share\\php.ini", u"real.ini", u"\\\\server\\share\\real.ini"},
        JoinCase{u"php.ini", u"real.ini", u"real.ini"},
        JoinCase{u"C:\\\u03A9\\php.ini", u"r.ini", u"C:\\\u03A9\\r.ini"}));

}  // namespace
}  // namespace velmora
