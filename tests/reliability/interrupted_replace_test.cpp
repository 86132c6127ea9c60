// What a run finds of a replace an earlier run left half-way (on Windows, a ReplaceFileW that
// stopped after php.ini had lost its name and could be neither finished nor undone): php.ini
// missing with its content in php.ini.velmora-old is put back before anything else, a spare copy
// beside php.ini is deleted, and a copy that may be the only one of a content stops the run.
// Nothing of either content is ever deleted. The replace itself is played through in
// tests/platform/replace_file_test.cpp and, under wine, in interrupted_replace_wine_test.sh.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fault_injection.h"
#include "reliability_support.h"

namespace velmora::test {
namespace {

using Names = std::vector<std::string>;

const char kPhpIni[] = "[PHP]\nengine = On\n\n[curl]\n;curl.cainfo =\n";
const char kOtherIni[] = "[PHP]\nengine = Off\n";

std::string FailureLine(const std::string& message) {
  return "[ERROR] Failed to patch php.ini: " + message + "\r\n";
}

std::string MissingMessage(const TPhpDirectory& php) {
  return "php.ini is missing: its content is in \"" + php.At("php.ini.velmora-old") +
         "\"; run the tool again to put it back, or rename that file to php.ini";
}

TEST(InterruptedReplace, PhpIniMissingIsPutBackFirstAndPatched) {
  TPhpDirectory php;
  WriteFileBytes(php.At("php.ini.velmora-old"), kPhpIni);
  WriteFileBytes(php.At("php.ini.velmora-new"), "[PHP]\nengine = O");  // a stopped run's new text
  WriteFileBytes(php.At("php.ini.bak"), kPhpIni);

  const TRunResult run = php.Run();
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, php.Banner() + php.OkLine());
  EXPECT_EQ(ReadFileBytes(php.At("php.ini")), ExpectedPatch(kPhpIni, php.CertValue()));
  EXPECT_EQ(ReadFileBytes(php.At("php.ini.bak")), kPhpIni);
  EXPECT_EQ(php.Entries(), (Names{"cert", "php.ini", "php.ini.bak"}));
}

TEST(InterruptedReplace, PhpIniMissingWithNothingBesideItIsStillNotFound) {
  TPhpDirectory php;
  WriteFileBytes(php.At("php.ini.velmora-new"), kPhpIni);
  const TRunResult run = php.Run();
  EXPECT_EQ(run.out, php.Banner() + "[WARN] php.ini not found: " + php.At("php.ini") + "\r\n");
  EXPECT_EQ(php.Entries(), Names{"php.ini.velmora-new"});
}

TEST(InterruptedReplace, ASpareCopyOfPhpIniOrOfTheBackupIsDeleted) {
  for (const char* copyOf : {"php.ini", "php.ini.bak"}) {
    SCOPED_TRACE(copyOf);
    TPhpDirectory php;
    WriteFileBytes(php.At("php.ini"), kPhpIni);
    WriteFileBytes(php.At("php.ini.bak"), kOtherIni);
    WriteFileBytes(php.At("php.ini.velmora-old"), ReadFileBytes(php.At(copyOf)));

    const TRunResult run = php.Run();
    EXPECT_EQ(run.out, php.Banner() + php.OkLine());
    EXPECT_EQ(ReadFileBytes(php.At("php.ini")), ExpectedPatch(kPhpIni, php.CertValue()));
    EXPECT_EQ(php.Entries(), (Names{"cert", "php.ini", "php.ini.bak"}));
  }
}

TEST(InterruptedReplace, ACopyThatMayBeTheOnlyOneOfAContentStopsTheRun) {
  TPhpDirectory php;
  WriteFileBytes(php.At("php.ini"), kPhpIni);
  WriteFileBytes(php.At("php.ini.velmora-old"), kOtherIni);

  const TRunResult run = php.Run();
  EXPECT_EQ(run.exitCode, 0);
  std::string message = "\"";
  message += php.At("php.ini.velmora-old");
  message +=
      "\" is left from a run that stopped half-way and holds neither php.ini nor its backup; it "
      "may be the only copy of an earlier php.ini: keep what you need of it, then delete it";
  EXPECT_EQ(run.out, php.Banner() + FailureLine(message));
  EXPECT_EQ(ReadFileBytes(php.At("php.ini")), kPhpIni);
  EXPECT_EQ(ReadFileBytes(php.At("php.ini.velmora-old")), kOtherIni);
  EXPECT_EQ(php.Entries(), (Names{"php.ini", "php.ini.velmora-old"}));
}

// The directory cannot be changed (chattr +i, as root), so php.ini cannot be given its name back:
// the run says where its content is and keeps it; once the directory can be changed, a run puts
// it back and patches it.
TEST(InterruptedReplace, PhpIniThatCannotBePutBackIsNamedWithItsContentAndALaterRunPutsItBack) {
  TPhpDirectory php;
  WriteFileBytes(php.At("php.ini.velmora-old"), kPhpIni);
  if (!SetImmutable(DirectoryOf(php), true)) GTEST_SKIP() << "cannot make a directory immutable";
  const TRunResult refused = php.Run();
  SetImmutable(DirectoryOf(php), false);

  EXPECT_EQ(refused.exitCode, 0);
  EXPECT_EQ(refused.out, php.Banner() + FailureLine(MissingMessage(php)));
  EXPECT_EQ(ReadFileBytes(php.At("php.ini.velmora-old")), kPhpIni);
  EXPECT_EQ(php.Entries(), Names{"php.ini.velmora-old"});

  const TRunResult run = php.Run();
  EXPECT_EQ(run.out, php.Banner() + php.OkLine());
  EXPECT_EQ(ReadFileBytes(php.At("php.ini")), ExpectedPatch(kPhpIni, php.CertValue()));
  EXPECT_EQ(ReadFileBytes(php.At("php.ini.bak")), kPhpIni);
  EXPECT_EQ(php.Entries(), (Names{"cert", "php.ini", "php.ini.bak"}));
}

}  // namespace
}  // namespace velmora::test
