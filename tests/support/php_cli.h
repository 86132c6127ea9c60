#pragma once
// Real PHP reading php.ini files as its start-up configuration: `php -c FILE` with no scan
// directory, so nothing of the system's own configuration takes part. Native POSIX builds only.

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace velmora::test {

// True where PHP's command-line program can be run by the tests (not under the Windows build).
bool HasPhp();

// What PHP made of one php.ini.
struct TPhpReading {
  // get_cfg_var() of each name asked for; nothing where PHP has no such setting. An array
  // setting (name[] = ...) is shown as "array:" and its JSON.
  std::map<std::string, std::optional<std::string>> values;
  std::string complaints;  // what PHP printed on standard error at start-up
};

// Starts PHP once per file, all in one batch of processes run one after the other, and returns
// what each read for `names`, in the order of `iniPaths`.
std::vector<TPhpReading> ReadWithPhp(const std::vector<std::string>& iniPaths,
                                     const std::vector<std::string>& names);

}  // namespace velmora::test
