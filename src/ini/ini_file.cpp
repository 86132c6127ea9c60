#include "ini/ini_file.h"

#include <algorithm>
#include <utility>

#include "ini/ini_parse.h"

namespace velmora {
namespace {

// A name that is empty or a comment line never matches anything.
bool IsSearchableName(std::string_view name) { return !name.empty() && !IsCommentLine(name); }

}  // namespace

const TIniFileSection* TCustomIniFile::FindSection(std::string_view name) const {
  if (!IsSearchableName(name)) return nullptr;
  for (const TIniFileSection& section : sections_) {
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

void TCustomIniFile::ParseDocument(std::unique_ptr<char[]> storage, std::string_view text) {
  sections_.clear();
  fileText_ = std::move(storage);
  TModelBuilder builder(sections_, nullptr);
  builder.AddLines(text);
  builder.Finish();
}

void TCustomIniFile::ParseDocument(std::string text) {
  ParseDocument(nullptr, texts_.emplace_back(std::move(text)));
}

void TCustomIniFile::ChangeValue(std::string_view section, std::string_view key,
                                 std::string_view value) {
  // Every change is recorded as it is made, and recording cannot fail once there is room: a
  // change the rebuild did not know of would stay as it was given.
  changes_.reserve(changes_.size() + 2);
  const TIniFileSection* found = FindSection(section);
  if (found == nullptr) {
    const std::string_view name = Keep(section);
    sections_.push_back(TIniFileSection{name, TSectionKind::Header, {}});
    changes_.push_back({sections_.size() - 1, kWholeSection});
    found = &sections_.back();
  }
  const auto index = static_cast<std::size_t>(found - sections_.data());
  TIniFileKeyList& entries = sections_[index].Entries;
  std::size_t entryIndex = 0;
  if (const TIniFileKey* entry = FindKey(entries, key)) {
    entryIndex = static_cast<std::size_t>(entry - entries.data());
    entries[entryIndex].KeyValue = Keep(value);
  } else {
    const TIniFileKey added{Keep(key), Keep(value), false};
    entryIndex = entries.size();
    entries.push_back(added);
  }
  // A section added since the last rebuild is read back whole; its entries need no record.
  if (std::find(changes_.begin(), changes_.end(), TChange{index, kWholeSection}) ==
      changes_.end()) {
    changes_.push_back({index, entryIndex});
  }
}

std::string_view TCustomIniFile::Keep(std::string_view text) { return pieces_.emplace_back(text); }

TIniFile::TIniFile(const std::string& path) : TCustomIniFile(path) { LoadDocument(); }

TIniFile::~TIniFile() = default;

void TIniFile::SetValue(const std::string& section, const std::string& key,
                        const std::string& value) {
  if (!section.empty() && !key.empty()) ChangeValue(section, key, value);
  Save();
}

void TIniFile::SetTextEncoding(const TEncoding* encoding, bool withBom) {
  textEncoding_ = encoding;
  withBom_ = withBom;
}

}  // namespace velmora
