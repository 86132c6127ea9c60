#pragma once
// The arrays a reading of php.ini has made so far, for the two things PHP cannot survive: a
// ${name} of an array (PHP runs out of memory at start-up) and a name[] past the largest integer
// key there is (PHP crashes).

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace velmora {

class TPhpArrays {
 public:
  // What a name[] would meet.
  enum class TAppend {
    Fine,
    PastLargestKey,  // the array already holds the largest integer key: PHP crashes
    KeyUnknown,      // a key of the array is not known (${...}), so neither is the next one
    TooMany,         // more arrays than are followed
  };

  // A plain assignment of `name`: an array of that name (global, or of `scope` when not empty)
  // becomes a value.
  void SetPlain(std::string_view scope, std::string_view name);
  // An entry of the array `name` under `key`; an empty key appends. `keyExact` is false for a key
  // the model cannot evaluate. Returns what an append meets; anything else always fits.
  TAppend SetEntry(std::string_view scope, std::string_view name, std::string_view key,
                   bool keyExact);
  // A PATH/HOST header: PHP's configuration holds an array under its scope from then on. False
  // when there are more arrays than are followed.
  bool AddScope(std::string_view scope);
  // True when `name` names an array of PHP's global configuration now: a name[...] set globally
  // and not replaced since, or the scope of a PATH/HOST header.
  bool IsGlobalArray(std::string_view name) const;

 private:
  struct TKeys {
    std::optional<std::int64_t> largest;  // the largest integer key; none while there is none
    bool unknown = false;                 // a key the model cannot evaluate was set
  };
  static std::string Identity(std::string_view scope, std::string_view name);

  std::map<std::string, TKeys, std::less<>> keys_;  // by Identity()
  std::set<std::string, std::less<>> global_;
};

}  // namespace velmora
