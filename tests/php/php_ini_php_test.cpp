// The model of PHP's php.ini reading against PHP itself: for every one of many generated files,
// whether PHP complains at start-up and what get_cfg_var gives for every name must be what the
// model says. The seed and the number of files come from VELMORA_PHP_INI_SEED and
// VELMORA_PHP_INI_FILES (1000 by default: PHP takes some 20 ms to start, so that is about 10 s
// with two running at a time); the files read differently are copied into the folder
// VELMORA_PHP_INI_KEEP names, if any.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>

#include "php/php_globals.h"
#include "php/php_ini_reading.h"
#include "php_ini_generator.h"
#include "platform/path_rules.h"
#include "test_support.h"

namespace velmora::test {
namespace {

constexpr const char* kPhp = "/usr/bin/php";

// Prints, for each hex-encoded name listed in the file given, what get_cfg_var gives: one line
// "hex(entry) hex(value)" per value, an array flattened into entries name[key].
constexpr const char* kReaderScript = R"(<?php
function dump($entry, $value) {
  if (!is_array($value)) { echo bin2hex($entry), ' ', bin2hex((string)$value), "\n"; return; }
  foreach ($value as $key => $item) dump($entry . '[' . $key . ']', $item);
}
foreach (file($argv[1], FILE_IGNORE_NEW_LINES) as $hex) {
  $name = hex2bin($hex);
  $value = get_cfg_var($name);
  if ($value !== false) dump($name, $value);
}
)";

// Runs PHP on files 0..count-1 of `dir`, two at a time: i.ini read as php.ini, i.names the names
// asked for; i.out and i.err what PHP printed.
void RunPhpOnAll(const TempDir& dir, std::size_t count) {
  const std::string loop =
      "run() { i=$1; while [ $i -lt $2 ]; do PHP_INI_SCAN_DIR= " + std::string(kPhp) +
      " -c $i.ini reader.php $i.names >$i.out 2>$i.err; echo $? >$i.rc; i=$((i+1)); done; }; ";
  const std::string half = std::to_string(count / 2);
  const std::string all = std::to_string(count);
  const RunResult result = RunProcess(
      "/bin/sh", {"-c", loop + "run 0 " + half + " & run " + half + " " + all + "; wait"},
      dir.Path());
  ASSERT_EQ(result.exitCode, 0) << result.err;
}

std::string Hex(std::string_view bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : bytes) {
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return hex;
}

std::string Unhex(std::string_view hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  }
  return bytes;
}

std::map<std::string, std::string> PhpValues(const std::string& output) {
  std::map<std::string, std::string> values;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    const std::size_t space = line.find(' ');
    values[Unhex(line.substr(0, space))] = Unhex(line.substr(space + 1));
  }
  return values;
}

std::string RootOf(const std::string& entry) { return entry.substr(0, entry.find('[')); }

// Every difference between PHP's reading and the model's, one a line; empty when they agree.
// `phpStarted` is false where PHP ended in failure (out of memory, a crash) before its script ran.
std::string Differences(const TPhpIniOutcome& model, bool phpStarted, const std::string& phpOut,
                        const std::string& phpErr, const std::set<std::string>& names) {
  std::ostringstream differences;
  bool modelStarts = true;
  for (const TPhpProblem& problem : model.problems) {
    modelStarts = modelStarts && problem.kind != TPhpProblem::Kind::NoStart;
  }
  if (modelStarts != phpStarted) {
    differences << "PHP " << (phpStarted ? "starts" : "does not start: " + phpErr) << "\n";
  }
  if (!modelStarts || !phpStarted) return differences.str();
  bool modelWarns = false;
  for (const TPhpProblem& problem : model.problems) modelWarns = modelWarns || problem.warns;
  const bool phpWarns = phpErr.rfind("PHP:  syntax error", 0) == 0;
  if (modelWarns != phpWarns || (!phpErr.empty() && !phpWarns)) {
    differences << "PHP " << (phpWarns ? "complains" : "does not complain") << ": " << phpErr
                << "\n";
  }
  const std::map<std::string, std::string> php = PhpValues(phpOut);
  std::map<std::string, std::string> expected;
  for (const auto& [entry, value] : model.globals) {
    if (names.count(RootOf(entry)) != 0) expected[entry] = value;
  }
  // Nothing is compared in an array the model knows not all keys of.
  const auto open = [&model](const std::string& entry) {
    for (std::size_t at = entry.find('['); at != std::string::npos; at = entry.find('[', at + 1)) {
      const std::string array = entry.substr(0, at);
      if (model.inexact.count(array) != 0 && model.globals.count(array) == 0) return true;
    }
    return false;
  };
  for (const auto& [entry, value] : expected) {
    const auto found = php.find(entry);
    if (open(entry)) continue;
    if (found == php.end()) {
      differences << "PHP has no " << testing::PrintToString(entry) << "\n";
    } else if (model.inexact.count(entry) == 0 && found->second != value) {
      differences << testing::PrintToString(entry) << ": PHP "
                  << testing::PrintToString(found->second) << ", model "
                  << testing::PrintToString(value) << "\n";
    }
  }
  for (const auto& [entry, value] : php) {
    if (expected.count(entry) == 0 && !open(entry)) {
      differences << "the model has no " << testing::PrintToString(entry) << " = "
                  << testing::PrintToString(value) << "\n";
    }
  }
  return differences.str();
}

std::uint32_t EnvironmentNumber(const char* name, std::uint32_t fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? static_cast<std::uint32_t>(std::stoul(text)) : fallback;
}

TEST(PhpIniReadingAgainstPhp, ModelReadsEveryGeneratedFileAsPhpDoes) {
  // PHP is a native program of this system; the Windows build's tests cannot launch it.
  if (NativePathStyle() != PathStyle::Posix || !FileExists(kPhp)) GTEST_SKIP() << "no PHP here";
  const std::uint32_t seed = EnvironmentNumber("VELMORA_PHP_INI_SEED", 20250613);
  const std::size_t count = EnvironmentNumber("VELMORA_PHP_INI_FILES", 1000);
  std::cout << "seed " << seed << " (VELMORA_PHP_INI_SEED), " << count
            << " files (VELMORA_PHP_INI_FILES)\n";

  TempDir dir;
  WriteFileBytes(dir.Join("reader.php"), kReaderScript);
  TPhpIniGenerator generator(seed);
  std::vector<TGeneratedIni> files;
  std::vector<TPhpIniOutcome> outcomes;
  for (std::size_t i = 0; i < count; ++i) {
    files.push_back(generator.Next());
    outcomes.push_back(ReadPhpIni(files.back().text, TPhpVersion::Php82));
    std::set<std::string>& names = files.back().names;
    for (const auto& [entry, value] : outcomes.back().globals) names.insert(RootOf(entry));
    std::string list;
    for (const std::string& name : names) list += Hex(name) + "\n";
    WriteFileBytes(dir.Join(std::to_string(i) + ".ini"), files.back().text);
    WriteFileBytes(dir.Join(std::to_string(i) + ".names"), list);
  }
  RunPhpOnAll(dir, count);

  std::size_t complaints = 0, unknown = 0, inexact = 0, differing = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string out = ReadFileBytes(dir.Join(std::to_string(i) + ".out"));
    const std::string err = ReadFileBytes(dir.Join(std::to_string(i) + ".err"));
    const bool started = ReadFileBytes(dir.Join(std::to_string(i) + ".rc")) == "0\n";
    if (!err.empty()) ++complaints;
    const TPhpIniOutcome& model = outcomes[i];
    bool stopped = false;
    for (const TPhpProblem& problem : model.problems) {
      stopped = stopped || problem.kind == TPhpProblem::Kind::Unknown;
    }
    if (stopped) {
      ++unknown;  // the model cannot tell: nothing to compare
      continue;
    }
    if (!model.certain) ++inexact;
    const std::string differences = Differences(model, started, out, err, files[i].names);
    if (!differences.empty() && std::getenv("VELMORA_PHP_INI_KEEP") != nullptr) {
      WriteFileBytes(
          std::string(std::getenv("VELMORA_PHP_INI_KEEP")) + "/" + std::to_string(i) + ".ini",
          files[i].text);
    }
    if (!differences.empty() && ++differing <= 10) {
      ADD_FAILURE() << "file " << i << ": " << testing::PrintToString(files[i].text) << "\n"
                    << differences;
    }
  }
  std::cout << count << " files: PHP complained about " << complaints
            << "; the model could not tell " << unknown << " and left values open in " << inexact
            << "; " << differing << " read differently\n";
  EXPECT_EQ(differing, 0u) << "seed " << seed;
}

}  // namespace
}  // namespace velmora::test
