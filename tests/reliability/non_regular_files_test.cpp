// A php.ini that names a device, a FIFO or a socket (itself or through a link) is no php.ini: the
// run says it is not found and changes nothing. Neither the device node, which a save would replace
// by a regular file, nor the endless zero device, which a backup would copy until the disk is
// full, nor the FIFO, on which a read would wait for ever, is read or written.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fault_injection.h"
#include "platform/file_system.h"
#include "reliability_support.h"

namespace velmora::test {
namespace {

using Names = std::vector<std::string>;

struct SpecialCase {
  const char* name;
  TSpecialFile kind;
  bool linked;  // php.ini is a link to the entry; else php.ini is the entry itself
};

void PrintTo(const SpecialCase& c, std::ostream* out) { *out << c.name; }

class SpecialPhpIniTest : public testing::TestWithParam<SpecialCase> {};

TEST_P(SpecialPhpIniTest, IsNotFoundAndNothingChanges) {
  const SpecialCase& c = GetParam();
  TPhpDirectory php;
  // A disk of its own bounds what a run that did read the zero device could fill.
  TSmallDisk disk(DirectoryOf(php), (ToolPages() + 64) * 4096);
  if (disk.Mounted()) InstallToolInto(DirectoryOf(php));
  const bool device = c.kind == TSpecialFile::NullDevice || c.kind == TSpecialFile::ZeroDevice;
  if (device && !disk.Mounted()) GTEST_SKIP() << "needs root for a device and a small disk";
  const std::string entry = php.At(c.linked ? "special" : "php.ini");
  if (!MakeSpecialFile(entry, c.kind)) GTEST_SKIP() << "cannot make the entry here";
  if (c.linked && !MakeSymbolicLink("special", php.At("php.ini"))) {
    GTEST_SKIP() << "no links here";
  }

  const TRunResult run = php.Run();
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, php.Banner() + "[WARN] php.ini not found: " + php.Prefix() + "php.ini\r\n");
  EXPECT_EQ(php.Entries(), c.linked ? (Names{"php.ini", "special"}) : Names{"php.ini"});
  EXPECT_TRUE(FileExists(entry));
  EXPECT_FALSE(IsExistingRegularFile(entry)) << "replaced by a regular file";
}

INSTANTIATE_TEST_SUITE_P(
    Table, SpecialPhpIniTest,
    testing::Values(SpecialCase{"link_to_null_device", TSpecialFile::NullDevice, true},
                    SpecialCase{"link_to_zero_device", TSpecialFile::ZeroDevice, true},
                    SpecialCase{"link_to_fifo", TSpecialFile::Fifo, true},
                    SpecialCase{"link_to_socket", TSpecialFile::Socket, true},
                    SpecialCase{"null_device", TSpecialFile::NullDevice, false},
                    SpecialCase{"fifo", TSpecialFile::Fifo, false}),
    [](const testing::TestParamInfo<SpecialCase>& info) { return std::string(info.param.name); });

// A backup name taken by something that is no file is no backup: the run stops before php.ini is
// rewritten, and the entry stays as it is.
TEST(SpecialBackup, FifoNamedLikeTheBackupStopsTheRunAndPhpIniIsKept) {
  TPhpDirectory php;
  WriteFileBytes(php.At("php.ini"), "[PHP]\nengine = On\n");
  if (!MakeSpecialFile(php.At("php.ini.bak"), TSpecialFile::Fifo)) GTEST_SKIP() << "no FIFOs here";
  const TRunResult run = php.Run();
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(
      run.out.rfind(php.Banner() + "[ERROR] Failed to patch php.ini: Unable to create file \"" +
                        php.At("php.ini.bak") + "\": ",
                    0),
      0u)
      << run.out;
  EXPECT_EQ(ReadFileBytes(php.At("php.ini")), "[PHP]\nengine = On\n");
  EXPECT_FALSE(IsExistingRegularFile(php.At("php.ini.bak")));
  EXPECT_EQ(php.Entries(), (Names{"cert", "php.ini", "php.ini.bak"}));
}

}  // namespace
}  // namespace velmora::test
