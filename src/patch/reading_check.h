#pragma once
// The check the save of the change must pass: it reads the text the save is about to put in place
// as every version of PHP would, and stops the save unless each reads both settings as the
// bundle's path and every other setting as it did before.

#include <memory>
#include <string>
#include <string_view>

#include "ini/ini_file.h"
#include "patch/text_reading.h"
#include "php/php_ini_reading.h"

namespace velmora {

// Raises ESaveRefused with the words of Refusal() where the new text is not read as wanted.
class TPhpReadingCheck final : public TSaveCheck {
 public:
  TPhpReadingCheck(const TCustomIniFile& document, TTextReading before, std::string certValue);
  ~TPhpReadingCheck() override;

  void Read(std::string_view piece) override;
  void Finish() override;

 private:
  const TCustomIniFile& document_;
  TTextReading before_;
  std::string certValue_;
  std::unique_ptr<TTextReader> listener_;
  std::unique_ptr<TPhpIniReader> reader_;
  std::string mark_;  // a byte-order mark read on its own, for the first line
  bool started_ = false;
};

}  // namespace velmora
