/*
 * Walks the document to add what the outline lacks from knownUntil on. Section and Entry share one
 * outline and one forward-only cursor over multi-line values, so lines must come in text order.
 * The first line that may open a scope sets scopeStart, and nothing at or after it is recorded.
 */
#include "patch/outline_completion.h"

#include "ini/ini_walk.h"
#include "patch/cert_settings.h"
#include "php/php_ini_rules.h"
#include "php/php_line_shape.h"

namespace velmora {
namespace {

class TOutlineCompletion final : public TDocumentVisitor {
 public:
  TOutlineCompletion(const TCustomIniFile& document, TPhpReadingOutline& outline)
      : outline_(outline), insideAValue_(document.KeptRuns(), outline) {}

  bool Section(const TWalkSection& section) override {
    if (!section.ref.InText() || insideAValue_.Holds(section.ref.textOffset)) return true;
    const std::size_t offset = section.ref.textOffset;
    if (offset >= outline_.scopeStart) return false;
    if (offset >= outline_.knownUntil && section.kind == TSectionKind::Header &&
        (PhpHeaderScopes(section.name) || PhpMayReadAsScopingHeader(section.line))) {
      outline_.scopeStart = offset;
      return false;
    }
    return true;
  }

  bool Entry(const TWalkEntry& entry) override {
    if (!entry.ref.InText() || insideAValue_.Holds(entry.ref.textOffset)) return true;
    const std::size_t offset = entry.ref.textOffset;
    if (offset >= outline_.scopeStart) return false;
    // The outline already covers lines ahead of knownUntil; recording their assignments here would
    // list them twice.
    if (offset < outline_.knownUntil) return true;
    if (PhpMayReadAsScopingHeader(entry.line)) {
      outline_.scopeStart = offset;
      return false;
    }
    const TIniFileKey& key = entry.entry;
    if (!key.Loose && IsCertSettingName(key.KeyName, TNameMatch::Exact)) {
      // The end stays kNoOffset, so TLinesInsideValues counts no later line as part of this value.
      outline_.assignments.push_back({key.KeyName, offset});
    }
    return true;
  }

 private:
  TPhpReadingOutline& outline_;
  TLinesInsideValues insideAValue_;
};

}  // namespace

// With knownUntil at kNoOffset the outline is complete, and the walk is spared.
void CompleteOutline(const TCustomIniFile& document, TPhpReadingOutline& outline) {
  if (outline.knownUntil == kNoOffset) return;
  TOutlineCompletion completion(document, outline);
  document.Walk(completion);
}

}  // namespace velmora
