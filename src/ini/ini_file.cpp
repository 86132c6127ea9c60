#include "ini/ini_file.h"

#include <utility>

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

TIniFileSection* TCustomIniFile::FindSection(std::string_view name) {
  return const_cast<TIniFileSection*>(std::as_const(*this).FindSection(name));
}

const TIniFileKey* TCustomIniFile::FindKey(const TIniFileKeyList& entries, std::string_view name) {
  if (!IsSearchableName(name)) return nullptr;
  for (const TIniFileKey& entry : entries) {
    if (NamesMatch(entry.KeyName, name)) return &entry;
  }
  return nullptr;
}

TIniFileKey* TCustomIniFile::FindKey(TIniFileKeyList& entries, std::string_view name) {
  return const_cast<TIniFileKey*>(FindKey(std::as_const(entries), name));
}

void TCustomIniFile::ParseDocument(std::unique_ptr<char[]> storage, std::string_view text) {
  sections_.clear();
  pieces_.clear();
  text_.clear();
  fileText_ = std::move(storage);
  sections_ = ParseLines(text);
}

void TCustomIniFile::RebuildFrom(std::string text) {
  // The old model goes first, so its text and the new text are never both held with two models.
  sections_.clear();
  sections_.shrink_to_fit();
  pieces_.clear();
  fileText_.reset();
  text_ = std::move(text);
  sections_ = ParseLines(text_);
}

std::string_view TCustomIniFile::Keep(std::string_view text) { return pieces_.emplace_back(text); }

TIniFile::TIniFile(const std::string& path) : TCustomIniFile(path) { LoadDocument(); }

TIniFile::~TIniFile() = default;

void TIniFile::SetValue(const std::string& section, const std::string& key,
                        const std::string& value) {
  if (!section.empty() && !key.empty()) {
    TIniFileSection* target = FindSection(section);
    if (target == nullptr) {
      target = &sections_.emplace_back(TIniFileSection{Keep(section), TSectionKind::Header, {}});
    }
    if (TIniFileKey* entry = FindKey(target->Entries, key)) {
      entry->KeyValue = Keep(value);
    } else {
      target->Entries.push_back(TIniFileKey{Keep(key), Keep(value), false});
    }
  }
  Save();
}

void TIniFile::SetTextEncoding(const TEncoding* encoding, bool withBom) {
  textEncoding_ = encoding;
  withBom_ = withBom;
}

}  // namespace velmora
