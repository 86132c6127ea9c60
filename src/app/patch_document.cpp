#include "app/patch_document.h"

#include "app/cert_settings.h"

namespace velmora {

void PatchDocument(TIniFile& document, std::string_view iniValue) {
  // PHP cannot read UTF-16 at all, so a UTF-16 php.ini is written back as UTF-8 with a mark.
  const TEncoding* encoding = document.TextEncoding();
  if (encoding == TEncoding::Utf16Le() || encoding == TEncoding::Utf16Be()) {
    document.SetTextEncoding(TEncoding::Utf8(), true);
  }
  PlaceCertSettings(document, iniValue);
  document.Save();
}

}  // namespace velmora
