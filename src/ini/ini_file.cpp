// The document: its text, the changes to it, the lookups, and the model made when asked for.
#include "ini/ini_file.h"

#include <utility>

#include "ini/ini_encoding.h"
#include "ini/ini_layout.h"
#include "ini/ini_walk.h"

namespace velmora {
namespace {

// A name that is empty or a comment line never matches anything.
bool IsSearchableName(std::string_view name) { return !name.empty() && !IsCommentLine(name); }

// Finds the first header section of a name, up to a text line.
class TSectionFinder final : public TDocumentVisitor {
 public:
  TSectionFinder(std::string_view name, std::size_t before) : name_(name), before_(before) {}

  bool Section(const TWalkSection& section) override {
    // Added sections have no offset, so the search passes through them and ends at the first text
    // section at or after before_. With before_ at kNoOffset no text section reaches it, and the
    // whole document is searched.
    if (section.ref.InText() && section.ref.textOffset >= before_) return false;
    if (section.kind == TSectionKind::Header && NamesMatch(section.name, name_)) {
      found = section.ref;
      return false;
    }
    return true;
  }
  bool Entry(const TWalkEntry&) override { return true; }

  std::optional<TSectionRef> found;

 private:
  std::string_view name_;
  std::size_t before_;
};

// Finds the first entry of a name in one section of the text.
class TKeyFinder final : public TDocumentVisitor {
 public:
  TKeyFinder(const TSectionRef& section, std::string_view name) : section_(section), name_(name) {}

  bool Section(const TWalkSection& section) override {
    // Sections added ahead of the one looked at come first; the next one after it ends the search.
    if (inSection_) return false;
    inSection_ = section.ref == section_;
    return true;
  }
  bool Entry(const TWalkEntry& entry) override {
    if (!inSection_ || !NamesMatch(entry.entry.KeyName, name_)) return true;
    found = entry.ref;
    return false;
  }

  std::optional<TEntryRef> found;

 private:
  TSectionRef section_;
  std::string_view name_;
  bool inSection_ = false;
};

// Collects the layout as text, and where its verbatim runs landed in it.
struct TLayoutText {
  std::string text;
  std::vector<TVerbatimLines> verbatim;

  void operator()(const TLayoutLine& line) {
    const std::size_t begin = text.size();
    text.append(line.first).append(line.second).append(line.third);
    // The run is recorded before the line break is appended, so its end excludes the break, as
    // TVerbatimLines requires: a kept line "ab" laid out at offset 10 gives 10 to 12.
    if (line.verbatim) verbatim.push_back({begin, text.size()});
    text.append(kLineBreak);
  }
};

}  // namespace

TCustomIniFile::TCustomIniFile(std::string path) : documentPath_(std::move(path)) {}

TCustomIniFile::~TCustomIniFile() = default;

const TIniFileSectionList& TCustomIniFile::Sections() const {
  TakeSavedLayout();
  // The model must be built after TakeSavedLayout(), which can replace the text its views point
  // into.
  if (!model_) model_ = std::make_unique<TIniFileSectionList>(BuildModel(text_, edits_));
  return *model_;
}

const TIniFileSection* TCustomIniFile::FindSection(std::string_view name) const {
  if (!IsSearchableName(name)) return nullptr;
  for (const TIniFileSection& section : Sections()) {
    if (section.Kind == TSectionKind::Header && NamesMatch(section.SectionName, name)) {
      return &section;
    }
  }
  return nullptr;
}

const TIniFileKey* TCustomIniFile::FindKey(const TIniFileKeyList& entries, std::string_view name) {
  if (!IsSearchableName(name)) return nullptr;
  for (const TIniFileKey& entry : entries) {
    if (NamesMatch(entry.KeyName, name)) return &entry;
  }
  return nullptr;
}

void TCustomIniFile::ChangeValue(std::string_view section, std::string_view key,
                                 std::string_view value) {
  if (section.empty() || key.empty()) return;
  std::optional<TSectionRef> target = LocateSection(section);
  if (!target) target = AddSection(section, kNoOffset);
  if (const std::optional<TEntryRef> entry = LocateKey(*target, key)) {
    SetEntryValue(*entry, value);
  } else {
    AppendEntry(*target, key, value);
  }
}

std::optional<TSectionRef> TCustomIniFile::LocateSection(std::string_view name,
                                                         std::size_t before) const {
  if (!IsSearchableName(name)) return std::nullopt;
  TSectionFinder finder(name, before);
  Walk(finder);
  return finder.found;
}

std::optional<TEntryRef> TCustomIniFile::LocateKey(const TSectionRef& section,
                                                   std::string_view name) const {
  if (!IsSearchableName(name)) return std::nullopt;
  TakeSavedLayout();
  // An added section exists only in edits_, so its entries are searched directly, and the index
  // found becomes the reference's number.
  if (!section.InText()) {
    const std::vector<TAddedEntry>& entries = edits_.sections.at(section.added).entries;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (NamesMatch(entries[i].key, name)) return TEntryRef{kNoOffset, section, i};
    }
    return std::nullopt;
  }
  TKeyFinder finder(section, name);
  // Starting at the section's own offset spares the walk the text ahead of it.
  WalkDocument(text_, edits_, finder, section.textOffset);
  return finder.found;
}

TIniFileKey TCustomIniFile::EntryAt(const TEntryRef& entry) const {
  TakeSavedLayout();
  if (entry.InText()) {
    TLineCutter cutter(text_.substr(entry.textOffset));
    TIniFileKey found = ParseEntryLine(TrimBlanks(cutter.Next()));
    const auto edited = edits_.values.find(entry.textOffset);
    if (edited != edits_.values.end()) found.KeyValue = edited->second;
    return found;
  }
  // The number counts within one of two lists: entries appended to a text section are keyed by
  // that section's offset, those of an added section lie inside it. at() throws when the reference
  // names no such entry.
  const TAddedEntry& added =
      entry.section.InText() ? edits_.appended.at(entry.section.textOffset).at(entry.appended)
                             : edits_.sections.at(entry.section.added).entries.at(entry.appended);
  return {added.key, added.value, false};
}

void TCustomIniFile::SetEntryValue(const TEntryRef& entry, std::string_view value) {
  TakeSavedLayout();
  if (entry.InText()) {
    edits_.values[entry.textOffset] = value;
  } else if (entry.section.InText()) {
    edits_.appended.at(entry.section.textOffset).at(entry.appended).value = value;
  } else {
    edits_.sections.at(entry.section.added).entries.at(entry.appended).value = value;
  }
  Changed();
}

TEntryRef TCustomIniFile::AppendEntry(const TSectionRef& section, std::string_view key,
                                      std::string_view value, std::size_t aheadOf) {
  TakeSavedLayout();
  std::vector<TAddedEntry>& entries = section.InText() ? edits_.appended[section.textOffset]
                                                       : edits_.sections.at(section.added).entries;
  entries.push_back({std::string(key), std::string(value)});
  if (section.InText() && aheadOf != kNoOffset) {
    // One position serves all entries appended to the section, and the smallest offset asked for
    // wins: 200 followed by 120 gives 120, and 120 followed by 200 stays 120.
    const auto [at, added] = edits_.appendedAheadOf.emplace(section.textOffset, aheadOf);
    if (!added) at->second = std::min(at->second, aheadOf);
  }
  Changed();
  return TEntryRef{kNoOffset, section, entries.size() - 1};
}

TSectionRef TCustomIniFile::AddSection(std::string_view name, std::size_t before) {
  TakeSavedLayout();
  edits_.sections.push_back({std::string(name), before, {}});
  Changed();
  return TSectionRef{kNoOffset, edits_.sections.size() - 1};
}

// Inserts the run so that the list stays sorted and free of overlaps. With runs 10 to 20 and 30 to
// 40, keeping 15 to 35 skips neither, grows to 10 to 35 at the first and 10 to 40 at the second,
// and leaves that one run. Runs that merely touch stay separate.
void TCustomIniFile::KeepVerbatim(const TVerbatimLines& lines) {
  TakeSavedLayout();
  std::vector<TVerbatimLines>& runs = edits_.verbatim;
  auto at = runs.begin();
  while (at != runs.end() && at->end <= lines.begin) ++at;
  // A run that overlaps others takes their place, as one run over all of them.
  TVerbatimLines merged = lines;
  while (at != runs.end() && at->begin < merged.end) {
    // merged is rebuilt without leftOut, so an overlapped run that was left out is written as it
    // stands from now on.
    merged = {std::min(merged.begin, at->begin), std::max(merged.end, at->end)};
    at = runs.erase(at);
  }
  runs.insert(at, merged);
  Changed();
}

bool TCustomIniFile::LeaveOut(const TVerbatimLines& lines) {
  TakeSavedLayout();
  std::vector<TVerbatimLines>& runs = edits_.verbatim;
  auto at = runs.begin();
  while (at != runs.end() && at->end <= lines.begin) ++at;
  // Ends are exclusive: next to a run from 10 to 20, lines from 20 on pass, while lines from 19 on
  // are refused. A run already left out refuses them as well.
  if (at != runs.end() && at->begin < lines.end) return false;
  runs.insert(at, TVerbatimLines{lines.begin, lines.end, true});
  Changed();
  return true;
}

const std::vector<TVerbatimLines>& TCustomIniFile::KeptRuns() const {
  TakeSavedLayout();
  return edits_.verbatim;
}

std::string_view TCustomIniFile::Text() const {
  TakeSavedLayout();
  return text_;
}

void TCustomIniFile::Walk(TDocumentVisitor& visitor) const {
  TakeSavedLayout();
  WalkDocument(text_, edits_, visitor);
}

void TCustomIniFile::SetText(std::unique_ptr<char[]> storage, std::string_view text) {
  storage_ = std::move(storage);
  ownedText_.clear();
  text_ = text;
  edits_ = {};
  saved_ = false;
  model_.reset();
}

void TCustomIniFile::SetText(std::string text) {
  storage_.reset();
  ownedText_ = std::move(text);
  // The view is taken from the member after the move, since it must point at the string that stays
  // with the document.
  text_ = ownedText_;
  edits_ = {};
  saved_ = false;
  model_.reset();
}

// Called before the text or the edits are used, so that offsets and references given out after a
// save refer to the text just written. Put off until then, it costs nothing when a document is
// saved and dropped.
void TCustomIniFile::TakeSavedLayout() const {
  if (!saved_) return;
  TLayoutText layout;
  // The layout must be complete before storage_ is released and ownedText_ overwritten, because
  // text_ points into one of them.
  EmitLayout(text_, edits_, withBom_, layout);
  storage_.reset();
  ownedText_ = std::move(layout.text);
  text_ = ownedText_;
  edits_ = {};
  // Kept lines stay marked at their new offsets, so the next save does not lay them out afresh.
  edits_.verbatim = std::move(layout.verbatim);
  saved_ = false;
  model_.reset();
}

// The model's views can reach into the edits as well as the text, so a changed edit could leave
// them dangling; the next Sections() call builds a new model.
void TCustomIniFile::Changed() { model_.reset(); }

TIniFile::TIniFile(const std::string& path) : TCustomIniFile(path) { LoadDocument(); }

TIniFile::~TIniFile() = default;

void TIniFile::SetValue(const std::string& section, const std::string& key,
                        const std::string& value) {
  ChangeValue(section, key, value);
  // Save is called even when ChangeValue ignored an empty section or key.
  Save();
}

// Nothing is converted and the model stays: the text is held in the working code page whatever
// encoding is chosen here.
void TCustomIniFile::SetTextEncoding(const TEncoding* encoding, bool withBom) {
  textEncoding_ = encoding;
  withBom_ = withBom;
}

}  // namespace velmora
