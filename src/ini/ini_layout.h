#pragma once
// Document to text: the one fixed layout every save writes.

#include <cstddef>
#include <string_view>
#include <vector>

#include "ini/ini_encoding.h"
#include "ini/ini_types.h"
#include "ini/ini_walk.h"

namespace velmora {

inline constexpr std::string_view kLineBreak = "\r\n";

// One line of the layout: its pieces in order, each possibly empty; CR LF follows every line. A
// verbatim line is a run of the text's own lines, line ends inside it included.
struct TLayoutLine {
  std::string_view first;
  std::string_view second;
  std::string_view third;
  bool verbatim = false;
  // The offset of the text line it lays out (of a verbatim run: its first line); kNoOffset for a
  // line the layout or the changes add.
  std::size_t source = kNoOffset;
};

// The line of a section ahead of its entries; none for the headerless block.
template <typename Sink>
void EmitSectionHead(TSectionKind kind, std::string_view name, std::size_t source, Sink&& sink) {
  switch (kind) {
    case TSectionKind::Header:
      // Brackets always, also for a name that begins with ';': written bare it would read back as
      // a comment and its entries would move into the section before it.
      sink(TLayoutLine{"[", name, "]", false, source});
      break;
    case TSectionKind::LeadingComment:
      sink(TLayoutLine{name, {}, {}, false, source});
      break;
    case TSectionKind::Headerless:
      break;
  }
}

template <typename Sink>
void EmitEntry(const TIniFileKey& entry, std::size_t source, Sink&& sink) {
  if (IsCommentLine(entry.KeyName)) {
    sink(TLayoutLine{entry.KeyName, {}, {}, false, source});
  } else if (entry.Loose) {
    // A loose line is written as it stood, trimmed: it holds no '=' to lay out.
    sink(TLayoutLine{entry.KeyValue, {}, {}, false, source});
  } else {
    sink(TLayoutLine{entry.KeyName, "=", entry.KeyValue, false, source});
  }
}

// Lays out the walk of a document: one line per section header, leading comment, comment and
// entry, an empty line after each header section but the last, and each run of verbatim lines
// once, where its first line stands (a run left out, never).
template <typename Sink>
class TLayoutVisitor final : public TDocumentVisitor {
 public:
  TLayoutVisitor(std::string_view text, const std::vector<TVerbatimLines>& verbatim, Sink& sink)
      : text_(text), verbatim_(verbatim), sink_(sink) {}

  bool Section(const TWalkSection& section) override {
    if (InVerbatimRun(section.ref.textOffset)) return true;
    if (afterHeader_) sink_(TLayoutLine{});
    EmitSectionHead(section.kind, section.name, section.ref.textOffset, sink_);
    afterHeader_ = section.kind == TSectionKind::Header;
    return true;
  }

  bool Entry(const TWalkEntry& entry) override {
    if (!InVerbatimRun(entry.ref.textOffset)) EmitEntry(entry.entry, entry.ref.textOffset, sink_);
    return true;
  }

 private:
  // True when the text line at `offset` belongs to a verbatim run; the run is written when its
  // first line is met.
  bool InVerbatimRun(std::size_t offset) {
    if (offset == kNoOffset) return false;
    while (next_ < verbatim_.size() && verbatim_[next_].end <= offset) ++next_;
    if (next_ == verbatim_.size() || offset < verbatim_[next_].begin) return false;
    if (written_ <= next_) {
      const TVerbatimLines& run = verbatim_[next_];
      if (!run.leftOut) {
        sink_(TLayoutLine{text_.substr(run.begin, run.end - run.begin), {}, {}, true, run.begin});
      }
      written_ = next_ + 1;
    }
    return true;
  }

  std::string_view text_;
  const std::vector<TVerbatimLines>& verbatim_;
  Sink& sink_;
  bool afterHeader_ = false;
  std::size_t next_ = 0;     // the first run that may still hold a line to come
  std::size_t written_ = 0;  // the runs before this one are written
};

// Hands every line of the layout of `text` with `edits` to `sink`, in order. Written without a
// mark (`withBom` false), a layout that begins with the bytes of one (a line that had blank lines
// or blanks ahead of it) would read back as marked text of another encoding: an empty line first
// keeps it what it is.
template <typename Sink>
void EmitLayout(std::string_view text, const TIniEdits& edits, bool withBom, Sink&& sink) {
  bool first = true;
  auto guarded = [&first, withBom, &sink](const TLayoutLine& line) {
    if (first) {
      first = false;
      // A mark is at most three bytes: those of the line's start are all the test needs, taken
      // without building the line.
      char start[3];
      std::size_t size = 0;
      for (const std::string_view piece : {line.first, line.second, line.third, kLineBreak}) {
        for (std::size_t i = 0; i < piece.size() && size < sizeof start; ++i) {
          start[size++] = piece[i];
        }
      }
      if (NeedsMarkGuard(std::string_view(start, size), withBom)) sink(TLayoutLine{});
    }
    sink(line);
  };
  TLayoutVisitor<decltype(guarded)> visitor(text, edits.verbatim, guarded);
  WalkDocument(text, edits, visitor);
}

}  // namespace velmora
