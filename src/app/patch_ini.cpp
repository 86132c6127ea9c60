#include "app/patch_ini.h"

#include <new>

#include "app/backup_copy.h"
#include "app/patch_document.h"
#include "app/php_value.h"
#include "ini/ini_file.h"
#include "platform/exceptions.h"
#include "platform/file_system.h"
#include "platform/path_rules.h"
#include "platform/text_output.h"

namespace velmora {

void PatchIni(const std::string& iniPath, const std::string& certPath) {
  TTextOutput& out = StandardOutput();
  if (!IsExistingFile(iniPath, true)) {
    WriteLabelledLine(out, "[WARN] php.ini not found: ", iniPath);
    return;
  }
  const std::string certDirectory = PathDirectoryPart(certPath);
  if (!IsExistingDirectory(certDirectory, true) && !CreateDirectoryTree(certDirectory)) {
    WriteLabelledLine(out, "[ERROR] Cannot create cert directory: ", certDirectory);
    return;
  }
  const std::string certValue = NormalizePath(certPath);

  std::string failure;
  try {
    const std::string iniValue = PhpIniValue(certValue);
    // The backup is taken once, so it keeps php.ini as it was before the tool first changed it.
    // A failed backup is no reason to stop.
    const std::string backupPath = iniPath + ".bak";
    if (!IsExistingFile(backupPath, true)) CopyFileContents(iniPath, backupPath);
    TIniFile document(iniPath);
    PatchDocument(document, iniValue);
    WriteLabelledLine(out, "[OK] Patched php.ini with cert path: ", certValue);
    return;
  } catch (const Exception& e) {
    failure = e.Message();
  } catch (const std::bad_alloc&) {
    failure = kOutOfMemoryMessage;
  }
  WriteLabelledLine(out, "[ERROR] Failed to patch php.ini: ", failure);
}

}  // namespace velmora
