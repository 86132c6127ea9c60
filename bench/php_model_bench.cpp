// How fast the model of PHP's php.ini reading goes: MB/s on php-like texts made in memory, read in
// pieces of whole lines of about 256 KiB as the patch step reads a file. Build with
//   cmake --preset release && cmake --build --preset release --target php_model_bench
// and run build/release/bin/php_model_bench [php.ini-production] (default: Debian's).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "php/php_ini_reading.h"

namespace {

using velmora::TPhpAssignment;
using velmora::TPhpIniListener;
using velmora::TPhpIniReader;
using velmora::TPhpProblem;
using velmora::TPhpSection;

// Counts what it hears, so that nothing can be left out.
class TCounter : public TPhpIniListener {
 public:
  std::size_t events = 0;
  std::size_t bytes = 0;
  void OnSection(const TPhpSection& section) override {
    ++events;
    bytes += section.name.size();
  }
  void OnAssignment(const TPhpAssignment& assignment) override {
    ++events;
    bytes += assignment.name.size() + assignment.value.size();
  }
  void OnProblem(const TPhpProblem&) override { ++events; }
};

std::string Repeated(std::string_view unit, std::size_t size) {
  std::string text;
  text.reserve(size + unit.size());
  while (text.size() < size) text += unit;
  return text;
}

// One pass of the reader over `text` in pieces of whole lines; the best of `rounds` in MB/s.
double MegabytesPerSecond(const std::string& text, int rounds, std::size_t& events) {
  constexpr std::size_t kPiece = std::size_t{256} * 1024;
  double best = 0;
  for (int round = 0; round < rounds; ++round) {
    TCounter counter;
    const auto start = std::chrono::steady_clock::now();
    TPhpIniReader reader(counter);
    for (std::size_t at = 0; at < text.size();) {
      std::size_t end = std::min(text.size(), at + kPiece);
      if (end < text.size()) {
        const std::size_t cut = text.find_last_of("\r\n", end - 1);
        end = cut == std::string::npos || cut < at ? text.find_first_of("\r\n", end) : cut;
        end = end == std::string::npos ? text.size() : end + 1;
        if (end < text.size() && text[end - 1] == '\r' && text[end] == '\n') ++end;
      }
      reader.Read(std::string_view(text).substr(at, end - at));
      at = end;
    }
    reader.Finish();
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    best = std::max(best, static_cast<double>(text.size()) / 1e6 / seconds.count());
    events = counter.events;
  }
  return best;
}

void Report(const char* name, const std::string& text, int rounds) {
  std::size_t events = 0;
  const double speed = MegabytesPerSecond(text, rounds, events);
  std::printf("%-44s %8.1f MB  %8.0f MB/s  %9zu events\n", name,
              static_cast<double>(text.size()) / 1e6, speed, events);
}

}  // namespace

int main(int argc, char** argv) {
  const char* productionPath = argc > 1 ? argv[1] : "/usr/lib/php/8.2/php.ini-production";
  std::ifstream file(productionPath, std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "cannot read %s\n", productionPath);
    return 1;
  }
  std::ostringstream content;
  content << file.rdbuf();
  const std::string production = content.str();

  constexpr std::size_t kMB = std::size_t{1000} * 1000;
  Report("php.ini-production repeated to 100 MB", Repeated(production, 100 * kMB), 3);
  std::string crlf;
  for (char c : production) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  Report("the same with CR LF, 100 MB", Repeated(crlf, 100 * kMB), 3);
  Report("2-byte lines \"k\\n\", 10 MB", Repeated("k\n", 10 * kMB), 5);
  Report("2-byte lines \";\\n\", 10 MB", Repeated(";\n", 10 * kMB), 5);
  Report("2-byte lines \"\\r\\n\", 10 MB", Repeated("\r\n", 10 * kMB), 5);
  Report("2-byte lines \"=\\n\" (stops at once), 10 MB", Repeated("=\n", 10 * kMB), 5);
  Report("\"k = v\\n\" lines, 10 MB", Repeated("k = v\n", 10 * kMB), 5);
  Report("quoted values over two lines, 10 MB", Repeated("k = \"a\nb\" ; c\n", 10 * kMB), 5);
  return 0;
}
