#include "patch/patch_document.h"

#include "patch/cert_placement.h"
#include "patch/outline_completion.h"
#include "patch/reading_check.h"
#include "patch/text_reading.h"

namespace velmora {

std::unique_ptr<TSaveCheck> ChangeForCertBundle(TCustomIniFile& document, std::string_view iniValue,
                                                std::string_view certValue) {
  // PHP cannot read UTF-16 at all, so a UTF-16 php.ini is written back as UTF-8 with a mark.
  const TEncoding* encoding = document.TextEncoding();
  if (encoding == TEncoding::Utf16Le() || encoding == TEncoding::Utf16Be()) {
    document.SetTextEncoding(TEncoding::Utf8(), true);
  }
  // Read: what PHP reads of the text before the change.
  TTextReading before = ReadBeforePatch(document);
  // A value that runs over several lines keeps them as they are, line ends included: PHP reads
  // them as part of the value.
  for (const TVerbatimLines& lines : before.multiLine) document.KeepVerbatim(lines);
  // Where PHP stops reading at a quote or a syntax error that the new values may mend, the
  // document's own lines tell the rest of the outline.
  CompleteOutline(document, before.outline);
  // Place, then check the text the save writes.
  PlaceCertSettings(document, iniValue, before.outline);
  return std::make_unique<TPhpReadingCheck>(document, std::move(before), std::string(certValue));
}

void PatchDocument(TIniFile& document, std::string_view iniValue, std::string_view certValue) {
  const std::unique_ptr<TSaveCheck> check = ChangeForCertBundle(document, iniValue, certValue);
  document.Save(check.get());
}

}  // namespace velmora
