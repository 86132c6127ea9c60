#include "app/patch_document.h"

#include "app/cert_settings.h"
#include "app/patch_check.h"

namespace velmora {

std::unique_ptr<TSaveCheck> ChangeForCertBundle(TCustomIniFile& document, std::string_view iniValue,
                                                std::string_view certValue) {
  // PHP cannot read UTF-16 at all, so a UTF-16 php.ini is written back as UTF-8 with a mark.
  const TEncoding* encoding = document.TextEncoding();
  if (encoding == TEncoding::Utf16Le() || encoding == TEncoding::Utf16Be()) {
    document.SetTextEncoding(TEncoding::Utf8(), true);
  }
  TPhpReadingSurvey survey = SurveyPhpReading(document);
  // A value that runs over several lines keeps them as they are, line ends included: PHP reads
  // them as part of the value.
  for (const TVerbatimLines& lines : survey.multiLine) document.KeepVerbatim(lines);
  if (!survey.certain) {
    // The model cannot tell what PHP reads from some line on: the document's own lines tell where
    // the settings go, and where PHP scopes them, but for a scope the model did see ahead of that
    // line. The settings' own values over several lines stay as they are too.
    for (const TPhpReadingOutline::TAssignment& assignment : survey.outline.assignments) {
      if (assignment.end != kNoOffset) document.KeepVerbatim({assignment.line, assignment.end});
    }
    PlaceCertSettings(document, iniValue, nullptr, survey.outline.scopeStart);
    return nullptr;
  }
  PlaceCertSettings(document, iniValue, &survey.outline);
  return std::make_unique<TPhpReadingCheck>(document, std::move(survey), std::string(certValue));
}

void PatchDocument(TIniFile& document, std::string_view iniValue, std::string_view certValue) {
  const std::unique_ptr<TSaveCheck> check = ChangeForCertBundle(document, iniValue, certValue);
  document.Save(check.get());
}

}  // namespace velmora
