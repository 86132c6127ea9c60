/*
 * Checks the path functions as pure string operations: no path here has to exist. The functions
 * that differ by platform take the path style as an argument, so the Windows and POSIX rules are
 * both tested on whatever system runs the tests. Each parameterised suite feeds a table of input
 * and expected text to one function in one style, and the plain tests at the end cover the POSIX
 * drive rule and IsUncDrive.
 */
#include "platform/path_rules.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// One row for all the suites below; what expected means, a directory part, a normalized path or a
// drive, depends on the suite that uses it.
struct PathCase {
  const char* input;
  const char* expected;
};

class WindowsDirectoryPart : public testing::TestWithParam<PathCase> {};
TEST_P(WindowsDirectoryPart, KeepsEverythingUpToTheLastDelimiter) {
  EXPECT_EQ(PathDirectoryPart(GetParam().input, TPathStyle::Windows), GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(
    Table, WindowsDirectoryPart,
    testing::Values(PathCase{"C:\\php\\tool.exe", "C:\\php\\"}, PathCase{"C:\\php\\", "C:\\php\\"},
                    PathCase{"C:\\php", "C:\\"}, PathCase{"C:tool.exe", "C:"}, PathCase{"C:", "C:"},
                    PathCase{"D:\\tool.exe", "D:\\"},
                    PathCase{"\\\\server\\share\\tool.exe", "\\\\server\\share\\"},
                    PathCase{"php/cert/cert.pem", "php/cert/"}, PathCase{"tool.exe", ""},
                    PathCase{"", ""},
                    // A trail byte 0x5C of a double-byte character counts.
                    PathCase{"C:\\\x83\\x.exe", "C:\\\x83\\"}));

class PosixDirectoryPart : public testing::TestWithParam<PathCase> {};
TEST_P(PosixDirectoryPart, OnlySlashIsADelimiter) {
  EXPECT_EQ(PathDirectoryPart(GetParam().input, TPathStyle::Posix), GetParam().expected);
}
// Backslash and colon are ordinary characters here, so C:\php\tool has no directory part and a:b/c
// is cut after the slash.
INSTANTIATE_TEST_SUITE_P(Table, PosixDirectoryPart,
                         testing::Values(PathCase{"/opt/php/velmora", "/opt/php/"},
                                         PathCase{"/opt/php/", "/opt/php/"},
                                         PathCase{"/velmora", "/"}, PathCase{"C:\\php\\tool", ""},
                                         PathCase{"a:b/c", "a:b/"}, PathCase{"velmora", ""}));

class WindowsNormalize : public testing::TestWithParam<PathCase> {};
TEST_P(WindowsNormalize, TurnsSlashesAndDropsOneTrailingBackslash) {
  EXPECT_EQ(NormalizePath(GetParam().input, TPathStyle::Windows), GetParam().expected);
}
// The slashes are turned before the end is trimmed: C:\php\cert/ loses its last character, and a
// lone / becomes a backslash and then nothing. Of two trailing backslashes one stays.
INSTANTIATE_TEST_SUITE_P(
    Table, WindowsNormalize,
    testing::Values(PathCase{"C:\\php\\cert\\cert.pem", "C:\\php\\cert\\cert.pem"},
                    PathCase{"C:/php/cert/cert.pem", "C:\\php\\cert\\cert.pem"},
                    PathCase{"C:\\php\\cert\\", "C:\\php\\cert"},
                    PathCase{"C:\\php\\cert/", "C:\\php\\cert"},
                    PathCase{"C:\\php\\cert\\\\", "C:\\php\\cert\\"}, PathCase{"/", ""},
                    PathCase{"", ""}));

class PosixNormalize : public testing::TestWithParam<PathCase> {};
TEST_P(PosixNormalize, DropsOneTrailingSlashAndConvertsNothing) {
  EXPECT_EQ(NormalizePath(GetParam().input, TPathStyle::Posix), GetParam().expected);
}
// The backslash in a\b survives as part of the name. The root / ends up empty, the same result as
// for an empty Windows path.
INSTANTIATE_TEST_SUITE_P(Table, PosixNormalize,
                         testing::Values(PathCase{"/opt/php/cert/cert.pem",
                                                  "/opt/php/cert/cert.pem"},
                                         PathCase{"/opt/php/cert/", "/opt/php/cert"},
                                         PathCase{"/opt/a\\b/", "/opt/a\\b"},
                                         PathCase{"/opt//", "/opt/"}, PathCase{"/", ""}));

class WindowsDrive : public testing::TestWithParam<PathCase> {};
TEST_P(WindowsDrive, FindsDriveLetterOrUncPrefix) {
  EXPECT_EQ(PathDrivePart(GetParam().input, TPathStyle::Windows), GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(Table, WindowsDrive,
                         testing::Values(PathCase{"C:\\php\\cert\\", "C:"}, PathCase{"C:", "C:"},
                                         PathCase{"C", ""}, PathCase{"", ""},
                                         PathCase{"\\php\\cert", ""},
                                         PathCase{"\\\\server\\share\\php\\", "\\\\server\\share"},
                                         PathCase{"//server/share/php", "//server/share"},
                                         PathCase{"\\\\server", "\\\\server"},
                                         PathCase{"\\\\server\\", "\\\\server\\"},
                                         PathCase{"relative\\cert\\", ""}));

TEST(PathRules, PosixHasNoDrive) {
  EXPECT_EQ(PathDrivePart("C:\\php", TPathStyle::Posix), "");
  // Two leading slashes have no special meaning in the POSIX style, though the Windows style reads
  // the same text as a network prefix.
  EXPECT_EQ(PathDrivePart("//server/share", TPathStyle::Posix), "");
}

TEST(PathRules, OnlyABackslashPrefixIsUnc) {
  EXPECT_TRUE(IsUncDrive("\\\\server\\share"));
  // PathDrivePart can return this form for a path written with slashes, so the path has to be
  // normalized first if it is to be recognised here.
  EXPECT_FALSE(IsUncDrive("//server/share"));
  EXPECT_FALSE(IsUncDrive("C:"));
  // The two backslashes alone are not enough; something has to follow them.
  EXPECT_FALSE(IsUncDrive("\\\\"));
}

}  // namespace
}  // namespace velmora
