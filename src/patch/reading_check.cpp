/*
 * Runs the text a save is about to write through the PHP reader, piece by piece, and compares the
 * result with the reading taken before the change. Finish comes once, after the last piece,
 * because it moves the listener's result out; it throws ESaveRefused when Refusal returns any
 * words.
 */
#include "patch/reading_check.h"

#include <utility>

#include "patch/marked_text.h"
#include "patch/save_refusal.h"
#include "platform/exceptions.h"

namespace velmora {
namespace {

// The document's texts before and after the change, for the words of a refusal.
class TDocumentTexts final : public TRefusalTexts {
 public:
  explicit TDocumentTexts(const TCustomIniFile& document)
      : document_(document), mark_(MarkOf(document)) {}
  std::string_view OldText() const override { return document_.Text(); }
  std::string_view Mark() const override { return mark_; }
  std::string NewText() const override { return document_.TextToSave(); }
  std::size_t OldLineOf(std::size_t number) const override {
    return document_.SourceOfSavedLine(number);
  }

 private:
  const TCustomIniFile& document_;
  std::string mark_;
};

}  // namespace

// The header declares listener_ ahead of reader_, so it exists when reader_ is built on it and
// outlives it.
TPhpReadingCheck::TPhpReadingCheck(const TCustomIniFile& document, TTextReading before,
                                   std::string certValue)
    : document_(document),
      before_(std::move(before)),
      certValue_(std::move(certValue)),
      listener_(std::make_unique<TTextReader>(0)),
      reader_(std::make_unique<TPhpIniReader>(*listener_)) {}

TPhpReadingCheck::~TPhpReadingCheck() = default;

void TPhpReadingCheck::Read(std::string_view piece) {
  // Until a piece with a line break comes, pieces are held back, so a file that is just "a=1"
  // gathers here whole.
  if (!started_ && piece.find_first_of("\r\n") == std::string_view::npos) {
    // The mark comes on its own; PHP meets it at the start of the first line.
    mark_.append(piece);
    return;
  }
  if (!started_ && !mark_.empty()) {
    reader_->Read(mark_ + std::string(piece));
  } else {
    reader_->Read(piece);
  }
  started_ = true;
}

void TPhpReadingCheck::Finish() {
  // No line break ever came: what was held back is read now, or the comparison would miss it.
  if (!started_ && !mark_.empty()) reader_->Read(mark_);
  reader_->Finish();
  const std::string refusal =
      Refusal(before_, std::move(*listener_).Take(), certValue_, TDocumentTexts(document_));
  if (!refusal.empty()) throw ESaveRefused(refusal);
}

}  // namespace velmora
