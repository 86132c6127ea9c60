// Text and changes to sections and entries, one line at a time.
#include "ini/ini_walk.h"

#include <algorithm>

#include "ini/ini_text.h"

namespace velmora {
namespace {

bool IsHeaderLine(std::string_view t) {
  return t.size() > 1 && t.front() == '[' && t.back() == ']';
}

class TWalk {
 public:
  TWalk(std::string_view text, const TIniEdits& edits, TDocumentVisitor& visitor, std::size_t from)
      : text_(text),
        edits_(edits),
        visitor_(visitor),
        from_(from),
        nextValue_(edits.values.lower_bound(from)) {
    for (std::size_t i = 0; i < edits.sections.size(); ++i) {
      if (edits.sections[i].before >= from) added_.push_back(i);
    }
    std::stable_sort(added_.begin(), added_.end(), [&edits](std::size_t a, std::size_t b) {
      return edits.sections[a].before < edits.sections[b].before;
    });
  }

  void Run() {
    for (TLineCutter cutter(text_.substr(from_)); !cutter.Done();) {
      const std::string_view line = cutter.Next();
      const std::string_view t = TrimBlanks(line);
      if (t.empty()) continue;
      line_ = line;
      if (!Line(t, static_cast<std::size_t>(line.data() - text_.data()))) return;
    }
    if (EndSection()) AddSectionsBefore(kNoOffset);
  }

 private:
  enum class TKind { None, Headerless, LeadingComment, Header };

  // One line that is not blank, `t` trimmed; false to end the walk.
  bool Line(std::string_view t, std::size_t offset) {
    // The lines ahead of every header and comment are a block of their own, so a comment after
    // them still opens the leading comment section it would open at the very top.
    const bool aheadOfHeaders = kind_ == TKind::None || kind_ == TKind::Headerless;
    if (IsCommentLine(t) && aheadOfHeaders) {
      return StartTextSection(TSectionKind::LeadingComment, t, offset);
    }
    if (IsHeaderLine(t)) {
      return StartTextSection(TSectionKind::Header, t.substr(1, t.size() - 2), offset);
    }
    return EntryLine(t, offset);
  }

  bool EntryLine(std::string_view t, std::size_t offset) {
    if (!AppendedAhead(offset)) return false;
    if (AddedSectionDue(offset)) {
      // Added ahead of a line that is no header here (the caller may take it for one: "[x] ;
      // note"); the lines from there on are the last added section's, as a new reading of the
      // laid-out text finds them.
      if (!EndSection() || !AddSectionsBefore(offset)) return false;
    } else if (kind_ == TKind::None && !StartTextSection(TSectionKind::Headerless, {}, offset)) {
      return false;
    }
    return TextEntry(ParseEntryLine(t), offset);
  }

  bool StartTextSection(TSectionKind kind, std::string_view name, std::size_t offset) {
    if (!EndSection()) return false;
    if (kind == TSectionKind::Header && !AddSectionsBefore(offset)) return false;
    appendedWalked_ = false;
    kind_ = kind == TSectionKind::Header           ? TKind::Header
            : kind == TSectionKind::LeadingComment ? TKind::LeadingComment
                                                   : TKind::Headerless;
    current_ = TSectionRef{offset, kNoOffset};
    return visitor_.Section({name, kind, current_, line_});
  }

  bool TextEntry(TIniFileKey entry, std::size_t offset) {
    while (nextValue_ != edits_.values.end() && nextValue_->first < offset) ++nextValue_;
    if (nextValue_ != edits_.values.end() && nextValue_->first == offset) {
      entry.KeyValue = nextValue_->second;
    }
    return visitor_.Entry({entry, TEntryRef{offset, current_, kNoOffset}, line_});
  }

  // The entries appended to the section that ends here, unless they went ahead of a line of it.
  bool EndSection() {
    if (kind_ != TKind::Header || !current_.InText() || appendedWalked_) return true;
    appendedWalked_ = true;
    const auto found = edits_.appended.find(current_.textOffset);
    if (found == edits_.appended.end()) return true;
    return Appended(found->second, current_);
  }

  bool Appended(const std::vector<TAddedEntry>& entries, TSectionRef section) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const TIniFileKey entry{entries[i].key, entries[i].value, false};
      if (!visitor_.Entry({entry, TEntryRef{kNoOffset, section, i}, {}})) return false;
    }
    return true;
  }

  // The entries appended to the section of the text being walked, where they go ahead of the line
  // at `offset`.
  bool AppendedAhead(std::size_t offset) {
    if (kind_ != TKind::Header || !current_.InText() || appendedWalked_) return true;
    const auto found = edits_.appendedAheadOf.find(current_.textOffset);
    if (found == edits_.appendedAheadOf.end() || offset < found->second) return true;
    return EndSection();
  }

  bool AddedSectionDue(std::size_t offset) const {
    return nextAdded_ < added_.size() && edits_.sections[added_[nextAdded_]].before <= offset;
  }

  // The added sections that go ahead of the text line at `offset`, each whole.
  bool AddSectionsBefore(std::size_t offset) {
    for (; AddedSectionDue(offset); ++nextAdded_) {
      const TAddedSection& added = edits_.sections[added_[nextAdded_]];
      const TSectionRef ref{kNoOffset, added_[nextAdded_]};
      kind_ = TKind::Header;
      current_ = ref;
      if (!visitor_.Section({added.name, TSectionKind::Header, ref, {}})) return false;
      if (!Appended(added.entries, ref)) return false;
    }
    return true;
  }

  const std::string_view text_;
  const TIniEdits& edits_;
  TDocumentVisitor& visitor_;
  const std::size_t from_;
  std::map<std::size_t, std::string>::const_iterator nextValue_;
  std::vector<std::size_t> added_;  // the added sections still to come, in document order
  std::size_t nextAdded_ = 0;
  TKind kind_ = TKind::None;
  TSectionRef current_;
  bool appendedWalked_ = false;  // the entries appended to the current section are walked
  std::string_view line_;        // the text line being walked
};

// Collects the walk into the model of sections and entries.
class TModelBuilder final : public TDocumentVisitor {
 public:
  explicit TModelBuilder(TIniFileSectionList& sections) : sections_(sections) {}
  bool Section(const TWalkSection& section) override {
    sections_.push_back({section.name, section.kind, {}});
    return true;
  }
  bool Entry(const TWalkEntry& entry) override {
    sections_.back().Entries.push_back(entry.entry);
    return true;
  }

 private:
  TIniFileSectionList& sections_;
};

}  // namespace

TIniFileKey ParseEntryLine(std::string_view t) {
  if (IsCommentLine(t)) return {t, {}, false};
  const std::size_t separator = t.find('=');
  if (separator == std::string_view::npos) return {{}, t, true};
  return {TrimBlanks(t.substr(0, separator)), TrimBlanks(t.substr(separator + 1)), false};
}

void WalkDocument(std::string_view text, const TIniEdits& edits, TDocumentVisitor& visitor,
                  std::size_t from) {
  TWalk(text, edits, visitor, from).Run();
}

TIniFileSectionList BuildModel(std::string_view text, const TIniEdits& edits) {
  TIniFileSectionList sections;
  TModelBuilder builder(sections);
  WalkDocument(text, edits, builder);
  return sections;
}

TIniFileSectionList ParseLines(std::string_view text) { return BuildModel(text, TIniEdits{}); }

}  // namespace velmora
