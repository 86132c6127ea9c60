#include "app/patch_ini.h"

#include <new>
#include <optional>

#include "app/backup_copy.h"
#include "ini/ini_file.h"
#include "patch/patch_document.h"
#include "php/php_value.h"
#include "platform/exceptions.h"
#include "platform/failure_words.h"
#include "platform/file_system.h"
#include "platform/path_rules.h"
#include "platform/replace_file.h"
#include "platform/run_lock.h"
#include "platform/text_output.h"

namespace velmora {
namespace {

constexpr std::string_view kFailedLabel = "[ERROR] Failed to patch php.ini: ";
constexpr std::string_view kNotFoundLabel = "[WARN] php.ini not found: ";

// The one line that reports a run.
struct TResultLine {
  std::string_view label;
  std::string value;
};

// The backup and the patch; errors of the family (and exhausted memory) become the failure line.
TResultLine BackUpAndPatch(const std::string& iniPath, const std::string& certValue) {
  try {
    const std::optional<std::string> iniValue = PhpIniValue(certValue);
    if (!iniValue) {
      throw EWriteError("The certificate path holds a line break, which an INI value cannot hold");
    }
    // The backup is taken once, so it keeps php.ini as it was before the tool first changed it;
    // php.ini is never rewritten without one, as the original could not be had back otherwise.
    const std::string backupPath = iniPath + ".bak";
    if (!IsExistingRegularFile(backupPath)) CopyFileContents(iniPath, backupPath);
    TIniFile document(iniPath);
    PatchDocument(document, *iniValue, certValue);
    return {"[OK] Patched php.ini with cert path: ", certValue};
  } catch (const Exception& e) {
    return {kFailedLabel, e.Message()};
  } catch (const std::bad_alloc&) {
    return {kFailedLabel, kOutOfMemoryMessage};
  }
}

// A lock no run can take, for what stands at its name.
TResultLine ObstructedLock(const TRunLock& lock) {
  const std::string& name = lock.Obstruction();
  return {kFailedLabel,
          FormatMessage("Unable to create file \"%s\": %s", name, ObstructionWords(name))};
}

// Every step that changes something, under the run lock.
TResultLine PatchUnderLock(const std::string& iniPath, const std::string& certPath) {
  // One run at a time on php.ini: a second one would clear away the first one's temporary files
  // while they are written. Held until the save is done; the system drops it if the run is killed.
  const TResultLine busy{kFailedLabel, FormatMessage("Another run is at work on \"%s\"", iniPath)};
  const TRunLock lock(iniPath);
  if (lock.Busy()) return busy;
  if (!lock.Obstruction().empty()) return ObstructedLock(lock);
  // A php.ini that is a link is replaced where its bytes live, which may be beside another copy of
  // the tool: the run holds that place as well. Each run takes its own place first, so two runs
  // never wait on each other in turn.
  const std::string target = ResolveWriteTarget(iniPath);
  const std::optional<TRunLock> targetLock = TRunLock::PlaceOf(target) != TRunLock::PlaceOf(iniPath)
                                                 ? std::make_optional<TRunLock>(target)
                                                 : std::nullopt;
  if (targetLock && targetLock->Busy()) return busy;
  if (targetLock && !targetLock->Obstruction().empty()) return ObstructedLock(*targetLock);
  // Before anything else, what a run stopped half-way in the replace left: php.ini put back under
  // its name, a spare copy of it cleared, or the run stops where that copy may be the only one.
  try {
    RecoverInterruptedReplace(target, iniPath + ".bak");
  } catch (const Exception& e) {
    return {kFailedLabel, e.Message()};
  } catch (const std::bad_alloc&) {
    return {kFailedLabel, kOutOfMemoryMessage};
  }
  if (!IsExistingRegularFile(iniPath)) return {kNotFoundLabel, iniPath};
  const std::string certDirectory = PathDirectoryPart(certPath);
  if (!IsExistingDirectory(certDirectory, true) && !CreateDirectoryTree(certDirectory)) {
    return {"[ERROR] Cannot create cert directory: ", certDirectory};
  }
  return BackUpAndPatch(iniPath, NormalizePath(certPath));
}

}  // namespace

void PatchIni(const std::string& iniPath, const std::string& certPath) {
  TTextOutput& out = StandardOutput();
  // A device, FIFO or socket under that name (a link to one included) is no php.ini; a php.ini a
  // stopped run left missing, with its content beside it, is put back under the run lock.
  if (!IsExistingRegularFile(iniPath) && !IsExistingFile(ReplacedSiblingPath(iniPath), false)) {
    WriteLabelledLine(out, kNotFoundLabel, iniPath);
    return;
  }
  const TResultLine result = PatchUnderLock(iniPath, certPath);
  // Written outside the guarded steps: once php.ini is patched, a line that cannot be written is
  // a failure of the output (EInOutError, the report and exit code 217), not of the patch.
  WriteLabelledLine(out, result.label, result.value);
}

}  // namespace velmora
