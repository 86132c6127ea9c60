// What the built .exe carries and how it reads its own path (run under wine in the Windows build).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/path_rules.h"
#include "platform/process.h"
#include "platform/win32/windows_support.h"
#include "test_support.h"

namespace velmora {
namespace {

using test::TTempDir;

std::wstring VersionString(const std::vector<char>& info, const wchar_t* name) {
  const std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
  void* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(info.data(), key.c_str(), &value, &length) || length == 0) return {};
  return std::wstring(static_cast<const wchar_t*>(value));
}

// The build passes the project version in, so a version changed in CMakeLists.txt must reach the
// resource.
TEST(Win32Executable, CarriesTheProjectVersion) {
  const std::wstring version =
      std::to_wstring(VELMORA_VERSION_MAJOR) + L"." + std::to_wstring(VELMORA_VERSION_MINOR) +
      L"." + std::to_wstring(VELMORA_VERSION_PATCH) + L"." + std::to_wstring(VELMORA_VERSION_TWEAK);
  const std::wstring tool = win32::WidenPath(test::BuiltToolPath());
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(tool.c_str(), &ignored);
  ASSERT_GT(size, 0u) << "no version resource";
  std::vector<char> info(size);
  ASSERT_TRUE(GetFileVersionInfoW(tool.c_str(), 0, size, info.data()));
  EXPECT_EQ(VersionString(info, L"FileDescription"), L"Velmora");
  EXPECT_EQ(VersionString(info, L"ProductName"), L"Velmora");
  EXPECT_EQ(VersionString(info, L"FileVersion"), version);
  EXPECT_EQ(VersionString(info, L"ProductVersion"), version);
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(fixed->dwFileVersionMS, (VELMORA_VERSION_MAJOR << 16u) | VELMORA_VERSION_MINOR);
  EXPECT_EQ(fixed->dwFileVersionLS, (VELMORA_VERSION_PATCH << 16u) | VELMORA_VERSION_TWEAK);
  EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
  EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
}

// The line of the banner that names the tool's directory.
std::string DirectoryLine(const std::string& out) {
  const std::string label = "PHP Directory: ";
  const std::size_t start = out.find(label);
  if (start == std::string::npos) return {};
  return out.substr(start + label.size(), out.find("\r\n", start) - start - label.size());
}

TEST(Win32Executable, NamesItsWholeDirectoryInUtf8FromADeepNonAsciiPath) {
  TTempDir root;
  // Past 255 bytes in UTF-8 (where an old rule cut the path) but within the 259 characters wine
  // can start a program from.
  std::string dir = root.Path();
  const std::string omegas = "\xCE\xA9\xCE\xA9\xCE\xA9\xCE\xA9\xCE\xA9\xCE\xA9\xCE\xA9\xCE\xA9";
  while (dir.size() < 256) {
    dir += "\\" + omegas;
    test::MakeDir(dir);
  }
  ASSERT_LT(win32::WidenPath(dir + "\\velmora.exe").size(), 260u);
  const std::string tool = test::InstallToolInto(dir);
  const test::TRunResult run = test::RunProcess(tool, {}, root.Path());
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(DirectoryLine(run.out), dir + "\\");
}

// A program without the UTF-8 manifest runs in the legacy code page 1252, which has no omega.
TEST(Win32Executable, WithoutTheManifestAMissingCharacterBecomesAQuestionMarkNotALookAlike) {
  TTempDir root;
  const std::string probe =
      PathDirectoryPart(QueryExecutablePath()) + "win32_executable_path_probe.exe";
  const std::string dir = root.Join("\xCE\xA9mega");  // "Ωmega"
  test::MakeDir(dir);
  test::MakeDir(root.Join("Omega"));  // what a best fit would name instead
  const std::string copy = dir + "\\probe.exe";
  test::WriteFileBytes(copy, test::ReadFileBytes(probe));
  const test::TRunResult run = test::RunProcess(copy, {}, root.Path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The temporary folder's name is plain ASCII, the same bytes in 1252 as in UTF-8.
  EXPECT_EQ(run.out, root.Path() + "\\?mega\\probe.exe");
}

}  // namespace
}  // namespace velmora
