#include "app/main_body.h"

#include "app/patch_ini.h"
#include "app/tool_paths.h"
#include "platform/text_output.h"

namespace velmora {
namespace {

void WriteBanner() {
  TTextOutput& out = StandardOutput();
  WriteLine(out, "Velmora v1.0");
  WriteLine(out, "========================");
  // The labels are padded to 15 characters so the three paths start in one column.
  WriteLabelledLine(out, "PHP Directory: ", PhpDir);
  WriteLabelledLine(out, "INI File:      ", IniPath);
  WriteLabelledLine(out, "Cert Path:     ", CertPath);
  out.EndLine();
  CheckIo();
}

}  // namespace

void MainBody() {
  FormToolPaths();
  WriteBanner();
  PatchIni(IniPath, CertPath);
}

}  // namespace velmora
