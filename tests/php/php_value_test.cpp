/*
 * Checks how a path is written as a php.ini value so that PHP reads the same path back. The table
 * pairs a path with its expected text in one of three forms: bare, in single quotes, or in double
 * quotes with escapes. A separate test covers paths that have no written form.
 */
#include "php/php_value.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

struct ValueCase {
  const char* value;
  const char* written;
};

class PhpValueTest : public testing::TestWithParam<ValueCase> {};

TEST_P(PhpValueTest, QuotesOnlyWhatPhpWouldMisread) {
  // The result is an optional, so a value that was refused compares unequal and fails the row
  // without being dereferenced.
  EXPECT_EQ(PhpIniValue(GetParam().value), GetParam().written);
}

// Single quotes come first because nothing inside them needs escaping. A lone $ stays bare, while
// ${ forces quotes. A path with a ' cannot use them: C:\it's\cert.pem becomes
// "C:\\it's\\cert.pem".
INSTANTIATE_TEST_SUITE_P(
    Table, PhpValueTest,
    testing::Values(
        ValueCase{"C:\\php\\cert\\cert.pem", "C:\\php\\cert\\cert.pem"},
        ValueCase{"C:\\Program Files\\php\\cert\\cert.pem",
                  "C:\\Program Files\\php\\cert\\cert.pem"},
        ValueCase{"\\\\server\\share\\php\\cert\\cert.pem",
                  "\\\\server\\share\\php\\cert\\cert.pem"},
        ValueCase{"C:\\Program Files (x86)\\php\\cert\\cert.pem",
                  "'C:\\Program Files (x86)\\php\\cert\\cert.pem'"},
        ValueCase{"C:\\PROGRA~1\\php\\cert\\cert.pem", "'C:\\PROGRA~1\\php\\cert\\cert.pem'"},
        ValueCase{"/opt/a;b/cert/cert.pem", "'/opt/a;b/cert/cert.pem'"},
        ValueCase{"/opt/a=b!c&d|e^f/cert.pem", "'/opt/a=b!c&d|e^f/cert.pem'"},
        ValueCase{"/opt/${x}/cert.pem", "'/opt/${x}/cert.pem'"},
        ValueCase{"/opt/$x/cert.pem", "/opt/$x/cert.pem"},
        ValueCase{"/opt/say \"hi\"/cert.pem", "'/opt/say \"hi\"/cert.pem'"},
        // Words PHP reads as keywords or constants between blanks; inside a name
        // they are text.
        ValueCase{"/srv/PHP on USB/cert/cert.pem", "'/srv/PHP on USB/cert/cert.pem'"},
        ValueCase{"D:\\Tools No SSL\\cert\\cert.pem", "'D:\\Tools No SSL\\cert\\cert.pem'"},
        ValueCase{"/srv/a null b/cert.pem", "'/srv/a null b/cert.pem'"},
        ValueCase{"/srv/x E_ALL y/cert.pem", "'/srv/x E_ALL y/cert.pem'"},
        ValueCase{"/srv/online/yes_no/cert.pem", "/srv/online/yes_no/cert.pem"},
        // A single quote forces double quotes, where \ " and $ must be escaped.
        ValueCase{"C:\\it's\\cert.pem", "\"C:\\\\it's\\\\cert.pem\""},
        ValueCase{"/o'k/\"q\"/${v}/cert.pem", "\"/o'k/\\\"q\\\"/\\${v}/cert.pem\""}));

// Both LF and CR alone must give no value, rather than text that runs over two lines.
TEST(PhpValue, LineBreakCannotBeWritten) {
  EXPECT_EQ(PhpIniValue("/opt/a\nb/cert.pem"), std::nullopt);
  EXPECT_EQ(PhpIniValue("/opt/a\rb/cert.pem"), std::nullopt);
}

}  // namespace
}  // namespace velmora
