// The model of PHP's php.ini reading against PHP itself: for every one of many generated files,
// whether PHP starts, whether it complains at start-up and what get_cfg_var gives for every name
// must be what the model says for that version. Native PHP 8.2 reads many files (1000 by default,
// VELMORA_PHP_INI_FILES: PHP takes some 20 ms to start, so about 10 s with two running at a time);
// PHP's own WebAssembly builds of the other versions, which take half a second a start, read
// fewer (300 each by default, VELMORA_PHP_INI_WASM_FILES), where tools/install-deps could install
// them. The seed comes from VELMORA_PHP_INI_SEED; the files read differently are copied into the
// folder VELMORA_PHP_INI_KEEP names, if any.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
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
constexpr const char* kWasmRunner = VELMORA_PHP_WASM_RUNNER;

// Where tools/install-deps puts PHP's WebAssembly builds, unless VELMORA_PHP_WASM says otherwise.
std::string WasmModules() {
  const char* dir = std::getenv("VELMORA_PHP_WASM");
  return dir != nullptr && *dir != '\0' ? dir : VELMORA_PHP_WASM_MODULES;
}

bool HasWasmPhp(TPhpVersion version) {
  return NativePathStyle() == TPathStyle::Posix && FileExists("/usr/bin/node") &&
         FileExists(WasmModules() + "/node_modules/@php-wasm/node-" +
                    std::string(1, PhpVersionName(version)[0]) + "-" +
                    std::string(1, PhpVersionName(version)[2]) + "/package.json");
}

// Prints, for each hex-encoded name listed in the file beside php.ini (i.names for i.ini), what
// get_cfg_var gives: one line "hex(entry) hex(value)" per value, an array flattened into entries
// name[key].
constexpr const char* kReaderCode = R"(
function dump($entry, $value) {
  if (!is_array($value)) { echo bin2hex($entry), ' ', bin2hex((string)$value), "\n"; return; }
  foreach ($value as $key => $item) dump($entry . '[' . $key . ']', $item);
}
foreach (file(substr(php_ini_loaded_file(), 0, -4) . '.names', FILE_IGNORE_NEW_LINES) as $hex) {
  $name = hex2bin($hex);
  $value = get_cfg_var($name);
  if ($value !== false) dump($name, $value);
}
)";

// Runs native PHP on files 0..count-1 of `dir`, two at a time: i.ini read as php.ini, i.names
// the names asked for; i.out, i.err and i.rc what PHP printed and its exit code.
void RunPhpOnAll(const TTempDir& dir, std::size_t count) {
  WriteFileBytes(dir.Join("reader.php"), std::string("<?php") + kReaderCode);
  const std::string loop =
      "run() { i=$1; while [ $i -lt $2 ]; do PHP_INI_SCAN_DIR= " + std::string(kPhp) +
      " -c $i.ini reader.php >$i.out 2>$i.err; echo $? >$i.rc; i=$((i+1)); done; }; ";
  const std::string half = std::to_string(count / 2);
  const std::string all = std::to_string(count);
  const TRunResult result = RunProcess(
      "/bin/sh", {"-c", loop + "run 0 " + half + " & run " + half + " " + all + "; wait"},
      dir.Path());
  ASSERT_EQ(result.exitCode, 0) << result.err;
}

// The same with PHP's WebAssembly build of `version`, in two node processes each starting PHP
// for half the files in turn. The environment is empty but for HOME.
void RunWasmPhpOnAll(const TTempDir& dir, std::size_t count, TPhpVersion version) {
  const auto run = [&](std::size_t from, std::size_t to) {
    std::string command = "node '";
    command.append(kWasmRunner).append("' --modules '").append(WasmModules());
    command.append("' --version ").append(PhpVersionName(version));
    command.append(" --env HOME=/home/user --code \"$(cat reader.code)\" --");
    for (std::size_t i = from; i < to; ++i) {
      command.append(" ").append(dir.Join(std::to_string(i) + ".ini"));
    }
    return command.append(" > run").append(std::to_string(from)).append(".out");
  };
  WriteFileBytes(dir.Join("reader.code"), kReaderCode);
  const TRunResult result = RunProcess(
      "/bin/sh", {"-c", run(0, count / 2) + " & " + run(count / 2, count) + "; wait"}, dir.Path());
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // Each start's standard output, 0x1F, standard error, 0x1F, how it ended, 0x1E.
  std::size_t i = 0;
  for (const std::size_t from : {std::size_t{0}, count / 2}) {
    const std::string all = ReadFileBytes(dir.Join("run" + std::to_string(from) + ".out"));
    std::size_t at = 0;
    for (std::size_t end = all.find('\x1e'); end != std::string::npos;
         at = end + 1, end = all.find('\x1e', at), ++i) {
      const std::string record = all.substr(at, end - at);
      const std::size_t first = record.find('\x1f');
      const std::size_t second = record.find('\x1f', first + 1);
      ASSERT_NE(second, std::string::npos) << record;
      const std::string ending = record.substr(second + 1);
      WriteFileBytes(dir.Join(std::to_string(i) + ".out"), record.substr(0, first));
      WriteFileBytes(dir.Join(std::to_string(i) + ".err"),
                     record.substr(first + 1, second - first - 1));
      WriteFileBytes(dir.Join(std::to_string(i) + ".rc"), ending == "exit 0" ? "0\n" : ending);
    }
  }
  ASSERT_EQ(i, count) << "PHP " << PhpVersionName(version) << " did not read every file";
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

// Whether `entry` lies in an array the model knows not all keys of, where nothing is compared.
bool InOpenArray(const TPhpIniOutcome& model, const std::string& entry) {
  for (std::size_t at = entry.find('['); at != std::string::npos; at = entry.find('[', at + 1)) {
    const std::string array = entry.substr(0, at);
    if (model.inexact.count(array) != 0 && model.globals.count(array) == 0) return true;
  }
  return false;
}

// Whether PHP and the model start and complain alike, the differences written to `differences`.
// True where both started, so their values can be compared.
bool StartDifferences(const TPhpIniOutcome& model, bool phpStarted, const std::string& phpErr,
                      std::ostringstream& differences) {
  bool modelStarts = true;
  for (const TPhpProblem& problem : model.problems) {
    modelStarts = modelStarts && problem.kind != TPhpProblem::TKind::NoStart;
  }
  if (modelStarts != phpStarted) {
    differences << "PHP " << (phpStarted ? "starts" : "does not start: " + phpErr) << "\n";
  }
  if (!modelStarts || !phpStarted) return false;
  bool modelWarns = false;
  for (const TPhpProblem& problem : model.problems) modelWarns = modelWarns || problem.warns;
  const bool phpWarns = phpErr.rfind("PHP:  syntax error", 0) == 0;
  if (modelWarns != phpWarns || (!phpErr.empty() && !phpWarns)) {
    differences << "PHP " << (phpWarns ? "complains" : "does not complain") << ": " << phpErr
                << "\n";
  }
  return true;
}

// Every difference between PHP's reading and the model's, one a line; empty when they agree.
// `phpStarted` is false where PHP ended in failure (out of memory, a crash) before its script ran.
std::string Differences(const TPhpIniOutcome& model, bool phpStarted, const std::string& phpOut,
                        const std::string& phpErr, const std::set<std::string>& names) {
  std::ostringstream differences;
  if (!StartDifferences(model, phpStarted, phpErr, differences)) return differences.str();
  const std::map<std::string, std::string> php = PhpValues(phpOut);
  std::map<std::string, std::string> expected;
  for (const auto& [entry, value] : model.globals) {
    if (names.count(RootOf(entry)) != 0) expected[entry] = value;
  }
  for (const auto& [entry, value] : expected) {
    const auto found = php.find(entry);
    if (InOpenArray(model, entry)) continue;
    if (found == php.end()) {
      differences << "PHP has no " << testing::PrintToString(entry) << "\n";
    } else if (model.inexact.count(entry) == 0 && found->second != value) {
      differences << testing::PrintToString(entry) << ": PHP "
                  << testing::PrintToString(found->second) << ", model "
                  << testing::PrintToString(value) << "\n";
    }
  }
  for (const auto& [entry, value] : php) {
    if (expected.count(entry) == 0 && !InOpenArray(model, entry)) {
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

// Generates `count` files, has `run` start PHP on each and compares what it read with the model's
// reading for `version`.
void CompareWithPhp(TPhpVersion version, std::size_t count,
                    const std::function<void(const TTempDir&, std::size_t)>& run) {
  const std::uint32_t seed = EnvironmentNumber("VELMORA_PHP_INI_SEED", 20250613);
  std::cout << "PHP " << PhpVersionName(version) << ", seed " << seed << " (VELMORA_PHP_INI_SEED), "
            << count << " files\n";

  TTempDir dir;
  TPhpIniGenerator generator(seed);
  std::vector<TGeneratedIni> files;
  std::vector<TPhpIniOutcome> outcomes;
  for (std::size_t i = 0; i < count; ++i) {
    files.push_back(generator.Next());
    outcomes.push_back(ReadPhpIni(files.back().text, version));
    std::set<std::string>& names = files.back().names;
    for (const auto& [entry, value] : outcomes.back().globals) names.insert(RootOf(entry));
    std::string list;
    for (const std::string& name : names) list += Hex(name) + "\n";
    WriteFileBytes(dir.Join(std::to_string(i) + ".ini"), files.back().text);
    WriteFileBytes(dir.Join(std::to_string(i) + ".names"), list);
  }
  run(dir, count);
  if (testing::Test::HasFatalFailure()) return;

  std::size_t complaints = 0, unknown = 0, inexact = 0, differing = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string out = ReadFileBytes(dir.Join(std::to_string(i) + ".out"));
    const std::string err = ReadFileBytes(dir.Join(std::to_string(i) + ".err"));
    const bool started = ReadFileBytes(dir.Join(std::to_string(i) + ".rc")) == "0\n";
    if (!err.empty()) ++complaints;
    const TPhpIniOutcome& model = outcomes[i];
    bool stopped = false;
    for (const TPhpProblem& problem : model.problems) {
      stopped = stopped || problem.kind == TPhpProblem::TKind::Unknown;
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
  EXPECT_EQ(differing, 0u) << "PHP " << PhpVersionName(version) << ", seed " << seed;
}

TEST(PhpIniReadingAgainstPhp, ModelReadsEveryGeneratedFileAsPhp82Does) {
  // PHP is a native program of this system; the Windows build's tests cannot launch it.
  if (NativePathStyle() != TPathStyle::Posix || !FileExists(kPhp)) GTEST_SKIP() << "no PHP here";
  CompareWithPhp(TPhpVersion::Php82, EnvironmentNumber("VELMORA_PHP_INI_FILES", 1000), RunPhpOnAll);
}

class PhpIniReadingAgainstWasmPhp : public testing::TestWithParam<TPhpVersion> {};

TEST_P(PhpIniReadingAgainstWasmPhp, ModelReadsEveryGeneratedFileAsThisVersionDoes) {
  const TPhpVersion version = GetParam();
  if (!HasWasmPhp(version)) {
    GTEST_SKIP() << "PHP " << PhpVersionName(version) << " for WebAssembly is not installed in "
                 << WasmModules() << " (tools/install-deps installs it where npm is reachable)";
  }
  CompareWithPhp(
      version, EnvironmentNumber("VELMORA_PHP_INI_WASM_FILES", 300),
      [version](const TTempDir& dir, std::size_t count) { RunWasmPhpOnAll(dir, count, version); });
}

std::string VersionName(const testing::TestParamInfo<TPhpVersion>& info) {
  std::string name = "Php";
  for (const char c : PhpVersionName(info.param)) {
    if (c != '.') name += c;
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Versions, PhpIniReadingAgainstWasmPhp,
                         testing::Values(TPhpVersion::Php74, TPhpVersion::Php80, TPhpVersion::Php81,
                                         TPhpVersion::Php83, TPhpVersion::Php84,
                                         TPhpVersion::Php85),
                         VersionName);

}  // namespace
}  // namespace velmora::test
