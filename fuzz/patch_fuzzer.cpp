// libFuzzer target over the whole patch, in memory: the bytes of a php.ini decoded, changed as the
// patch step changes it, laid out, checked with the model of PHP's reading, and read back, without
// touching the disk. For every input:
// - decoding refuses exactly what cannot pass into the working code page (odd or broken UTF-16)
//   and never changes an accepted text;
// - every non-blank line survives, normalised or as it stood, in order;
// - the saved bytes are the text the check read, the document then stands for what they read
//   back as, and laying it out again gives the same bytes;
// - the check refuses exactly when the model says PHP would not read both settings as the value,
//   would read another setting otherwise than before, or would warn of a syntax error at start-up
//   where it did not; where the model cannot tell what PHP reads, before the change or after it,
//   or PHP would not start, it always refuses: no save goes through without a verdict;
// - where the check ran on a file PHP reads without going astray, a second run on the saved bytes
//   writes them again (looked at on one input in four).
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ini/ini_encoding.h"
#include "ini/ini_file.h"
#include "ini/ini_text.h"
#include "ini_lines.h"
#include "patch/cert_settings.h"
#include "patch/laid_out_reading.h"
#include "patch/patch_document.h"
#include "php/php_globals.h"
#include "php/php_ini_reading.h"
#include "php/php_line_shape.h"
#include "php/php_value.h"
#include "platform/exceptions.h"
#include "platform/utf_codec.h"

namespace velmora {
namespace {

using test::FirstLostLine;

// A path to set, and the value php.ini then holds for it.
struct TCertValue {
  std::string_view path;
  std::string iniValue;
};

// One path PHP reads bare, one it must read in quotes; the values for php.ini are made once.
const TCertValue& CertValue(std::size_t index) {
  static const std::array<TCertValue, 2> values = [] {
    std::array<TCertValue, 2> made{
        {{"/opt/php/cert/cert.pem", {}}, {"C:\\Program Files (x86)\\php\\cert\\cert.pem", {}}}};
    for (TCertValue& value : made) value.iniValue = *PhpIniValue(value.path);
    return made;
  }();
  return values[index % values.size()];
}

void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

bool IsUtf16(const TEncoding* encoding) {
  return encoding == TEncoding::Utf16Le() || encoding == TEncoding::Utf16Be();
}

// Whether UTF-16 bytes (after their mark) form whole, well-paired characters.
bool IsWholeUtf16(std::string_view bytes, bool bigEndian) {
  if (bytes.size() % 2 != 0) return false;
  const std::u16string units = Utf16FromBytes(bytes, bigEndian);
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t unit = units[i];
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (i + 1 == units.size() || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF) return false;
      ++i;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      return false;
    }
  }
  return true;
}

std::uint32_t Fnv1a(std::string_view bytes) {
  std::uint32_t hash = 2166136261u;
  for (const char byte : bytes) hash = (hash ^ static_cast<unsigned char>(byte)) * 16777619u;
  return hash;
}

// False where the model cannot tell what some version of PHP reads, or it does not start at all.
bool CanTellEvery(const TPhpIniOutcomes& outcomes) {
  for (const TPhpIniOutcome& outcome : outcomes) {
    for (const TPhpProblem& problem : outcome.problems) {
      if (problem.kind == TPhpProblem::TKind::Unknown ||
          problem.kind == TPhpProblem::TKind::NoStart) {
        return false;
      }
    }
  }
  return true;
}

// True when PHP warns of a syntax error at start-up for the text read.
bool Warns(const TPhpIniOutcome& outcome) {
  for (const TPhpProblem& problem : outcome.problems) {
    if (problem.warns) return true;
  }
  return false;
}

bool IsCertName(std::string_view entry) {
  const std::string_view name = entry.substr(0, entry.find('['));
  for (const TCertSetting& setting : kCertSettings) {
    if (NamesMatch(name, setting.key)) return true;
  }
  return false;
}

// True when both readings give every name but the certificate settings the same value.
bool SameOtherSettings(const TPhpIniOutcome& a, const TPhpIniOutcome& b) {
  auto x = a.globals.begin();
  auto y = b.globals.begin();
  for (;;) {
    while (x != a.globals.end() && IsCertName(x->first)) ++x;
    while (y != b.globals.end() && IsCertName(y->first)) ++y;
    if (x == a.globals.end() || y == b.globals.end()) {
      return x == a.globals.end() && y == b.globals.end();
    }
    if (*x != *y) return false;
    ++x;
    ++y;
  }
}

bool ReadsSetting(const TPhpIniOutcome& outcome, std::string_view key, std::string_view value) {
  const auto found = outcome.globals.find(key);
  return found != outcome.globals.end() && found->second == value &&
         outcome.inexact.count(found->first) == 0;
}

// The lines of the assignments PHP reads as one of the certificate settings: the patch sets
// each of them in its own place, whatever the document takes the line's name to be (PHP reads
// `]\topenssl.cafile=` as openssl.cafile, for one).
class TCertAssignmentLines final : public TPhpIniListener {
 public:
  void OnAssignment(const TPhpAssignment& assignment) override {
    if (assignment.scoped || assignment.indexed) return;
    for (const TCertSetting& setting : kCertSettings) {
      if (assignment.name != setting.key) continue;
      for (std::size_t line = assignment.firstLine; line <= assignment.lastLine; ++line) {
        lines.push_back(line);
      }
    }
  }
  std::vector<std::size_t> lines;
};

std::vector<std::size_t> CertAssignmentLines(std::string_view text) {
  TCertAssignmentLines listener;
  TPhpIniReader reader(listener);
  reader.Read(text);
  reader.Finish();
  return std::move(listener.lines);
}

// Hands on what a save hands its check, and keeps a copy of it.
class TRecordingCheck final : public TSaveCheck {
 public:
  explicit TRecordingCheck(TSaveCheck* check) : check_(check) {}
  void Read(std::string_view piece) override {
    text.append(piece);
    if (check_ != nullptr) check_->Read(piece);
  }
  void Finish() override {
    if (check_ != nullptr) check_->Finish();
  }
  std::string text;

 private:
  TSaveCheck* check_;
};

// Saves `document` through `check` (if any) into `saved`; false when the check refuses. A frame of
// its own, so that a refusal (over half the inputs) unwinds through no more than the save.
[[gnu::noinline]] bool SaveChecked(TMemoryIniFile& document, TSaveCheck* check,
                                   std::string& saved) {
  try {
    saved = document.Save(check);
    return true;
  } catch (const ESaveRefused&) {
    return false;
  }
}

// Whether some version reads the text after the change otherwise than meant: not both settings as
// `value`, another setting changed, or with a warning the text before did not give.
bool ReadOtherwise(const TPhpIniOutcomes& before, const TPhpIniOutcomes& after,
                   std::string_view value) {
  bool otherwise = false;
  for (std::size_t v = 0; v < kPhpVersionCount; ++v) {
    bool read = true;
    for (const TCertSetting& setting : kCertSettings) {
      read = read && ReadsSetting(after[v], setting.key, value);
    }
    otherwise = otherwise || !read || !SameOtherSettings(before[v], after[v]) ||
                (Warns(after[v]) && !Warns(before[v]));
  }
  return otherwise;
}

// True when `relaid` is `saved`, or `saved` with a bare word the patch wrote after a space (as a
// last line without a line end, which PHP reads otherwise without the space once a line end
// follows it) trimmed as the plain layout of the document trims every line: the patch keeps such
// a line on every later run, the document's own layout does not.
bool SameButForABareWordAfterASpace(std::string_view relaid, std::string_view saved) {
  if (relaid == saved) return true;
  TLineCutter a(relaid);
  TLineCutter b(saved);
  while (!a.Done() && !b.Done()) {
    const std::string_view mine = a.Next();
    const std::string_view theirs = b.Next();
    if (mine == theirs) continue;
    const std::string_view trimmed = TrimBlanks(theirs);
    if (theirs.empty() || theirs[0] != ' ' || trimmed != TrimBlanks(mine) ||
        trimmed.find('=') != std::string_view::npos || !PhpReadsOtherwiseAfterASpace(trimmed)) {
      return false;
    }
  }
  return a.Done() && b.Done();
}

void CheckPatch(std::string_view input) {
  const TByteOrderMark mark = DetectByteOrderMark(input);
  const std::string_view body = input.substr(mark.length);
  const bool decodable =
      !IsUtf16(mark.encoding) || IsWholeUtf16(body, mark.encoding == TEncoding::Utf16Be());
  std::unique_ptr<TMemoryIniFile> document;
  try {
    document = std::make_unique<TMemoryIniFile>(input);
  } catch (const EReadError&) {
    Require(!decodable, "decoding refused a text the working code page can hold");
    return;
  }
  Require(decodable, "decoding accepted a text the working code page cannot hold");
  const std::string oldText(document->Text());
  if (IsUtf16(mark.encoding)) {
    bool lossless = true;
    const std::u16string units = Utf8ToUtf16(oldText, &lossless);
    Require(lossless && Utf16ToBytes(units, mark.encoding == TEncoding::Utf16Be()) == body,
            "decoding changed the UTF-16 text");
  } else {
    Require(oldText == body, "decoding changed a text of the working code page");
  }

  const TCertValue& certValue = CertValue(input.size());
  const std::string_view value = certValue.path;
  const std::unique_ptr<TSaveCheck> check =
      ChangeForCertBundle(*document, certValue.iniValue, value);
  // The file a save writes begins with this mark, and PHP reads it first.
  const std::string savedMark = document->WithBom() ? document->TextEncoding()->Preamble() : "";
  TRecordingCheck recorded(check.get());
  std::string saved;
  const bool refused = !SaveChecked(*document, &recorded, saved);
  const std::string& text = recorded.text;

  // Every version must read both settings as the value and everything else as before, without a
  // new warning. Where the model cannot tell what some version reads before the change, the text
  // after it need not be read: the save must be refused either way. The blanks at the end of a
  // last line without a line end are no setting's part once laid out.
  Require(check != nullptr, "a change without a check");
  const TPhpIniOutcomes before = ReadPhpIniAsLaidOutEveryVersion(savedMark, oldText);
  std::optional<TPhpIniOutcomes> after;
  if (CanTellEvery(before)) after = ReadPhpIniEveryVersion(text);
  const bool told = after && CanTellEvery(*after);
  if (!told) {
    Require(refused, "a save went through where the model cannot tell what PHP reads");
  } else {
    const bool must = ReadOtherwise(before, *after, value);
    Require(refused == must, refused ? "the check refused a text PHP reads as meant"
                                     : "the check let through a text PHP reads otherwise");
  }
  if (refused) return;

  Require(saved == text, "the saved bytes are not the text the check read");
  // The lines PHP reads as a certificate setting under another name cost one more reading of the
  // old text, so they are looked up only for an input that seems to have lost a line.
  const std::string_view newText = std::string_view(text).substr(savedMark.size());
  static const std::vector<std::string_view> certKeys = [] {
    std::vector<std::string_view> keys;
    for (const TCertSetting& setting : kCertSettings) keys.push_back(setting.key);
    return keys;
  }();
  Require(!FirstLostLine(oldText, newText, certKeys) ||
              !FirstLostLine(oldText, newText, certKeys, CertAssignmentLines(oldText)),
          "the patch lost a line");
  // The document now stands for what the saved bytes read back as: its text is theirs (so its
  // model, made from that text, is the model they read back to), and laying it out again gives
  // the same bytes.
  TMemoryIniFile reread(saved);
  Require(document->Text() == reread.Text(), "the saved bytes read back to another text");
  Require(SameButForABareWordAfterASpace(document->Save(), saved),
          "laying out the document read back gave other bytes");

  // A second run finds both settings where this one put them and writes the same bytes. Where PHP's
  // reading of the file went astray (a syntax error, a quote never closed or running on to a later
  // line), the layout of the broken line may change how PHP reads it, and the second run follows
  // that: not yet a fixed point there. It costs a whole patch more, so it is checked on one input
  // in four, chosen by the input's bytes: an input that breaks it breaks it on every run.
  for (const TPhpIniOutcome& outcome : before) {
    if (!outcome.problems.empty()) return;
  }
  if (Fnv1a(input) % 4 != 0) return;
  const std::unique_ptr<TSaveCheck> checkAgain =
      ChangeForCertBundle(reread, certValue.iniValue, value);
  std::string savedAgain;
  Require(SaveChecked(reread, checkAgain.get(), savedAgain),
          "a second run refused the file the first one wrote");
  Require(savedAgain == saved, "a second run changed the file the first one wrote");
}

}  // namespace
}  // namespace velmora

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  velmora::CheckPatch(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
