// libFuzzer target over the INI document's load, set and save path, fed each input as the bytes
// of a file. For every input:
// - loading succeeds, or raises an error of the family and leaves the file as it was;
// - saving what was loaded keeps every non-blank line, in its normalised form and in order;
// - setting the tool's two keys and saving keeps every other line, and the file loads back to the
//   same model with both values in place;
// - saving that again gives the same bytes;
// - no temporary file stays behind, and the sanitizers find no leak or bad access.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>

#include "ini/ini_encoding.h"
#include "ini/ini_file.h"
#include "ini_lines.h"
#include "platform/code_page.h"
#include "platform/exceptions.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::FirstLostLine;

constexpr const char* kValue = "/opt/php/cert/cert.pem";

// A directory of this process's own, in memory where the system offers it; removed at exit.
class TWorkDirectory {
 public:
  TWorkDirectory() {
    const fs::path base =
        fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    path_ = base / ("velmora-fuzz-" + std::to_string(std::random_device()()));
    fs::create_directories(path_);
  }
  ~TWorkDirectory() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

const TWorkDirectory& Work() {
  static const TWorkDirectory work;
  return work;
}

void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  Require(out.good(), "the input could not be written");
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The text of a file's bytes in the working code page, as the document reads it.
std::string TextOf(std::string bytes) {
  const TByteOrderMark mark = DetectByteOrderMark(bytes);
  Require(DecodeFileText(bytes, mark, AnsiCodePage()).empty(), "a saved file cannot be read back");
  return bytes;
}

bool SameModel(const TIniFile& a, const TIniFile& b) {
  if (a.Sections().size() != b.Sections().size()) return false;
  for (std::size_t i = 0; i < a.Sections().size(); ++i) {
    const TIniFileSection& x = a.Sections()[i];
    const TIniFileSection& y = b.Sections()[i];
    if (x.Kind != y.Kind || x.SectionName != y.SectionName ||
        x.Entries.size() != y.Entries.size()) {
      return false;
    }
    for (std::size_t j = 0; j < x.Entries.size(); ++j) {
      const TIniFileKey& k = x.Entries[j];
      const TIniFileKey& l = y.Entries[j];
      if (k.KeyName != l.KeyName || k.KeyValue != l.KeyValue || k.Loose != l.Loose) return false;
    }
  }
  return a.TextEncoding() == b.TextEncoding() && a.WithBom() == b.WithBom();
}

bool HasValue(const TIniFile& document, const char* section, const char* key) {
  const TIniFileSection* found = document.FindSection(section);
  const TIniFileKey* entry = found != nullptr ? TIniFile::FindKey(found->Entries, key) : nullptr;
  return entry != nullptr && entry->KeyValue == kValue;
}

bool OnlyTheDocumentIsLeft() {
  int entries = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(Work().Path())) {
    if (entry.path().filename() != "php.ini") return false;
    ++entries;
  }
  return entries == 1;
}

void CheckDocument(const std::string& input) {
  const fs::path path = Work().Path() / "php.ini";
  WriteBytes(path, input);
  std::unique_ptr<TIniFile> document;
  try {
    document = std::make_unique<TIniFile>(path.string());
  } catch (const Exception&) {
    Require(ReadBytes(path) == input, "a failed load changed the file");
    Require(OnlyTheDocumentIsLeft(), "a failed load left a file behind");
    return;
  }

  document->Save();
  const std::string plain = ReadBytes(path);
  Require(!FirstLostLine(TextOf(input), TextOf(plain)), "saving lost a line");

  document->SetValue("curl", "curl.cainfo", kValue);
  document->SetValue("openssl", "openssl.cafile", kValue);
  document->Save();
  const std::string patched = ReadBytes(path);
  Require(!FirstLostLine(TextOf(plain), TextOf(patched), {"curl.cainfo", "openssl.cafile"}),
          "setting the two keys lost another line");

  TIniFile reloaded(path.string());
  Require(SameModel(*document, reloaded), "the saved file loads back to another model");
  Require(HasValue(reloaded, "curl", "curl.cainfo"), "curl.cainfo is not set");
  Require(HasValue(reloaded, "openssl", "openssl.cafile"), "openssl.cafile is not set");
  reloaded.Save();
  Require(ReadBytes(path) == patched, "a second save gave other bytes");
  Require(OnlyTheDocumentIsLeft(), "a save left a file behind");
}

}  // namespace
}  // namespace velmora

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  velmora::CheckDocument(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
