#include "app/cert_settings.h"

#include <optional>

#include "ini/ini_walk.h"

namespace velmora {
namespace {

bool IsCertKey(std::string_view name) {
  for (const TCertSetting& setting : kCertSettings) {
    if (name == setting.key) return true;
  }
  return false;
}

// Collects the outline up to the first scoping header.
class TOutlineCollector final : public TDocumentVisitor {
 public:
  explicit TOutlineCollector(TPhpReadingOutline& outline) : outline_(outline) {}

  bool Section(const TWalkSection& section) override {
    if (section.kind != TSectionKind::Header || !IsScopingSectionName(section.name)) return true;
    outline_.scopeStart = section.ref.textOffset;
    return false;
  }
  bool Entry(const TWalkEntry& entry) override {
    if (entry.ref.InText() && !entry.entry.Loose && IsCertKey(entry.entry.KeyName)) {
      outline_.assignments.push_back({entry.entry.KeyName, entry.ref.textOffset});
    }
    return true;
  }

 private:
  TPhpReadingOutline& outline_;
};

// Finds where the lines of a section of the text end: the first line of the next section of the
// text, or the end.
class TSectionEndFinder final : public TDocumentVisitor {
 public:
  explicit TSectionEndFinder(std::size_t start) : start_(start) {}

  bool Section(const TWalkSection& section) override {
    if (!section.ref.InText() || section.ref.textOffset <= start_) return true;
    end = section.ref.textOffset;
    return false;
  }
  bool Entry(const TWalkEntry&) override { return true; }

  std::size_t end = kNoOffset;

 private:
  std::size_t start_;
};

std::size_t SectionEnd(const TCustomIniFile& document, const TSectionRef& section) {
  TSectionEndFinder finder(section.textOffset);
  WalkDocument(document.Text(), {}, finder, section.textOffset);
  return finder.end;
}

}  // namespace

bool IsScopingSectionName(std::string_view name) {
  return name.size() > 4 &&
         (NamesMatch(name.substr(0, 4), "PATH") || NamesMatch(name.substr(0, 4), "HOST"));
}

TPhpReadingOutline OutlineOfLines(const TCustomIniFile& document) {
  TPhpReadingOutline outline;
  TOutlineCollector collector(outline);
  document.Walk(collector);
  return outline;
}

void PlaceCertSettings(TCustomIniFile& document, std::string_view value,
                       const TPhpReadingOutline& outline) {
  for (const TCertSetting& setting : kCertSettings) {
    std::optional<TSectionRef> section =
        document.LocateSection(setting.section, outline.scopeStart);
    if (!section) section = document.AddSection(setting.section, outline.scopeStart);
    const std::optional<TEntryRef> found = document.LocateKey(*section, setting.key);
    // Lines from here on come after the setting: after the entry found, else after the section's
    // last line, where the key is added (an added section stands right ahead of the scope).
    const std::size_t later = found && found->InText() ? found->textOffset + 1
                              : section->InText()      ? SectionEnd(document, *section)
                                                       : outline.scopeStart;
    bool overridden = false;
    for (const TPhpReadingOutline::TAssignment& assignment : outline.assignments) {
      if (assignment.name != setting.key || assignment.line < later) continue;
      document.SetEntryValue(TEntryRef{assignment.line, {}, kNoOffset}, value);
      overridden = true;
    }
    if (!found) {
      document.AppendEntry(*section, setting.key, value);
      continue;
    }
    const bool exact = document.EntryAt(*found).KeyName == setting.key;
    document.SetEntryValue(*found, value);
    // PHP never reads a name in other letters; it reads the exact key added beside it.
    if (!exact && !overridden) document.AppendEntry(*section, setting.key, value);
  }
}

}  // namespace velmora
