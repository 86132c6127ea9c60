#include "php_cli.h"

#include <functional>
#include <future>
#include <iterator>

#include "platform/path_rules.h"
#include "test_support.h"

namespace velmora::test {
namespace {

constexpr const char* kPhp = "/usr/bin/php";

// Prints, for each name listed in the file given as its argument, a mark and the value: "=" and
// the value, "-" for no such setting, "A" and JSON for an array; each ended by a NUL byte.
constexpr const char* kPrintValues =
    "foreach (file($argv[1], FILE_IGNORE_NEW_LINES) as $n) {"
    " $v = get_cfg_var($n);"
    " echo $v === false ? '-' : (is_array($v) ? 'A' . json_encode($v) : '=' . $v), \"\\0\"; }";

// Runs PHP on each file in turn; after each, its standard output, a US byte (0x1F), its standard
// error, and an RS byte (0x1E).
constexpr const char* kBatch =
    "names=$1; shift; err=$(mktemp); "
    "for f; do PHP_INI_SCAN_DIR= "
    "/usr/bin/php -c \"$f\" -r \"$0\" \"$names\" 2>\"$err\"; "
    "printf '\\037'; cat \"$err\"; printf '\\036'; done; rm -f \"$err\"";

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find(separator, start)) != std::string::npos; start = end + 1) {
    parts.push_back(text.substr(start, end - start));
  }
  if (start < text.size()) parts.push_back(text.substr(start));
  return parts;
}

// One batch: a shell that starts PHP on each file in turn.
std::vector<TPhpReading> ReadBatch(const std::string& namesFile, const std::string& workingDir,
                                   std::vector<std::string>::const_iterator first,
                                   std::vector<std::string>::const_iterator last,
                                   const std::vector<std::string>& names) {
  std::vector<std::string> args = {"-c", kBatch, kPrintValues, namesFile};
  args.insert(args.end(), first, last);
  const TRunResult run = RunProcess("/bin/sh", args, workingDir);
  std::vector<TPhpReading> readings;
  for (const std::string& record : Split(run.out, '\x1E')) {
    const std::size_t split = record.find('\x1F');
    TPhpReading reading;
    reading.complaints = record.substr(split + 1);
    const std::vector<std::string> values = Split(record.substr(0, split), '\0');
    for (std::size_t i = 0; i < names.size() && i < values.size(); ++i) {
      const std::string& v = values[i];
      if (v.empty() || v[0] == '-') {
        reading.values[names[i]] = std::nullopt;
      } else {
        reading.values[names[i]] = v[0] == 'A' ? "array:" + v.substr(1) : v.substr(1);
      }
    }
    readings.push_back(std::move(reading));
  }
  return readings;
}

}  // namespace

bool HasPhp() { return NativePathStyle() == TPathStyle::Posix && FileExists(kPhp); }

std::vector<TPhpReading> ReadWithPhp(const std::vector<std::string>& iniPaths,
                                     const std::vector<std::string>& names) {
  TTempDir dir;
  std::string list;
  for (const std::string& name : names) list += name + "\n";
  WriteFileBytes(dir.Join("names"), list);
  // Two batches side by side, one for each core PHP's start-up keeps busy.
  const auto middle = iniPaths.begin() + static_cast<std::ptrdiff_t>(iniPaths.size() / 2);
  auto first = std::async(std::launch::async, ReadBatch, dir.Join("names"), dir.Path(),
                          iniPaths.begin(), middle, std::cref(names));
  std::vector<TPhpReading> readings =
      ReadBatch(dir.Join("names"), dir.Path(), middle, iniPaths.end(), names);
  std::vector<TPhpReading> all = first.get();
  all.insert(all.end(), std::make_move_iterator(readings.begin()),
             std::make_move_iterator(readings.end()));
  return all;
}

}  // namespace velmora::test
