#pragma once
// Text to model, one line at a time, for loading and for the rebuild after a save.

#include <string_view>

#include "ini/ini_file.h"

namespace velmora {

// Turns lines into sections and entries, as ParseLines does for a whole text. New sections go to
// the end of `sections`; the current section (the one lines are added to until the next header)
// may also be one that lies before them, outside the list. Entries reach their section when the
// next section starts or at Finish, each section's list allocated once, at its final size.
class TModelBuilder {
 public:
  // `current` is the section the first lines belong to, null when none comes before them.
  TModelBuilder(TIniFileSectionList& sections, TIniFileSection* current)
      : sections_(sections), current_(current) {}
  TModelBuilder(const TModelBuilder&) = delete;
  TModelBuilder& operator=(const TModelBuilder&) = delete;

  // One line, without its line end.
  void AddLine(std::string_view line);
  // Every line of `text`, cut by TLineCutter.
  void AddLines(std::string_view text);
  // An entry that was itself parsed from a line, added to the current section as it is. Only
  // while that is a header section, where such an entry's line reads back as the same entry.
  void AddEntry(const TIniFileKey& entry) { entries_.push_back(entry); }
  // Hands the last entries to their section; call after the last line.
  void Finish();

 private:
  void StartSection(TIniFileSection section);

  TIniFileSectionList& sections_;
  TIniFileSection* current_;
  TIniFileKeyList entries_;  // the current section's entries not yet handed to it
};

}  // namespace velmora
