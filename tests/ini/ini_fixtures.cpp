/*
 * Performs the fixture run; each SetValue already writes the file, and the closing Save writes the
 * document once more.
 */
#include "ini_fixtures.h"

#include "ini/ini_file.h"

namespace velmora::test {

void ApplyToolCalls(const std::string& iniPath, const std::string& value) {
  TIniFile document(iniPath);
  document.SetValue("curl", "curl.cainfo", value);
  document.SetValue("openssl", "openssl.cafile", value);
  document.Save();
}

}  // namespace velmora::test
