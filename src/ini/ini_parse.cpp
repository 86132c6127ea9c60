// Text to model: every non-blank line becomes a section or an entry, in order.
#include "ini/ini_parse.h"

namespace velmora {
namespace {

// From this many entries on, a new section takes the builder's list itself instead of a copy.
constexpr std::size_t kLargeSection = 1u << 16;

bool IsHeaderLine(std::string_view t) {
  return t.size() > 1 && t.front() == '[' && t.back() == ']';
}

// An entry from a trimmed line that is neither blank nor a header.
TIniFileKey ParseEntry(std::string_view t) {
  if (IsCommentLine(t)) return {t, {}, false};
  const std::size_t separator = t.find('=');
  if (separator == std::string_view::npos) return {{}, t, true};
  return {TrimBlanks(t.substr(0, separator)), TrimBlanks(t.substr(separator + 1)), false};
}

}  // namespace

void TModelBuilder::AddLine(std::string_view line) {
  const std::string_view t = TrimBlanks(line);
  if (t.empty()) return;
  // The lines ahead of every header and comment are kept as a block of their own, so a comment
  // after them still opens the leading comment block it would open at the very top.
  const bool aheadOfHeaders = current_ == nullptr || current_->Kind == TSectionKind::Headerless;
  if (IsCommentLine(t) && aheadOfHeaders) {
    StartSection({t, TSectionKind::LeadingComment, {}});
  } else if (IsHeaderLine(t)) {
    StartSection({t.substr(1, t.size() - 2), TSectionKind::Header, {}});
  } else {
    if (current_ == nullptr) StartSection({{}, TSectionKind::Headerless, {}});
    entries_.push_back(ParseEntry(t));
  }
}

void TModelBuilder::AddLines(std::string_view text) {
  for (TLineCutter cutter(text); !cutter.Done();) AddLine(cutter.Next());
}

void TModelBuilder::StartSection(TIniFileSection section) {
  Finish();
  current_ = &sections_.emplace_back(std::move(section));
}

void TModelBuilder::Finish() {
  if (entries_.empty()) return;
  if (current_->Entries.empty() && entries_.size() >= kLargeSection) {
    // A copy would hold the entries twice for a moment; the room a large list grew beyond them
    // is mostly memory never touched.
    current_->Entries = std::move(entries_);
    entries_.clear();
    return;
  }
  // An empty list takes exactly the room the entries need.
  current_->Entries.insert(current_->Entries.end(), entries_.begin(), entries_.end());
  entries_.clear();
}

TIniFileSectionList ParseLines(std::string_view text) {
  TIniFileSectionList sections;
  TModelBuilder builder(sections, nullptr);
  builder.AddLines(text);
  builder.Finish();
  return sections;
}

}  // namespace velmora
