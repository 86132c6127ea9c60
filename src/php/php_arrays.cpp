/*
 * Keeps, per array, the largest integer key set so far, so that an append can be judged before PHP
 * would make it. SetEntry records arrays by scope and name and lists the global ones a second time
 * by bare name, where AddScope also puts section scopes; SetPlain removes from both. Calls must
 * follow the order of the text, since each answer rests on the assignments before it.
 */
#include "php/php_arrays.h"

#include <limits>

#include "php/php_ini_rules.h"

namespace velmora {
namespace {

// Real files hold a handful of arrays; a text with more is read no further than that.
constexpr std::size_t kMostArrays = 4096;

}  // namespace

std::string TPhpArrays::Identity(std::string_view scope, std::string_view name) {
  // A NUL cannot end a scope: one that did would hold a NUL before the name's bytes too.
  std::string identity(scope);
  if (!scope.empty()) identity.push_back('\0');
  return identity.append(name);
}

void TPhpArrays::SetPlain(std::string_view scope, std::string_view name) {
  // Both must be empty: a scope from AddScope stands in global_ alone.
  if (keys_.empty() && global_.empty()) return;
  if (const auto found = keys_.find(Identity(scope, name)); found != keys_.end())
    keys_.erase(found);
  if (scope.empty()) {
    if (const auto found = global_.find(name); found != global_.end()) global_.erase(found);
  }
}

TPhpArrays::TAppend TPhpArrays::SetEntry(std::string_view scope, std::string_view name,
                                         std::string_view key, bool keyExact) {
  std::string identity = Identity(scope, name);
  auto found = keys_.find(identity);
  if (found == keys_.end()) {
    // Only a new array can meet the limit; those already followed still take entries.
    if (keys_.size() == kMostArrays) return TAppend::TooMany;
    found = keys_.emplace(std::move(identity), TKeys{}).first;
    if (scope.empty()) global_.emplace(name);
  }
  TKeys& keys = found->second;
  if (!keyExact) {
    // Stays set until SetPlain drops the array, as later known keys cannot tell what this one was.
    keys.unknown = true;
    return TAppend::Fine;
  }
  std::optional<std::int64_t> integer = PhpIntegerKey(key);
  if (key.empty()) {
    if (keys.unknown) return TAppend::KeyUnknown;
    // Checked first, as the addition below would overflow. After key 7 an append takes 8, which
    // becomes the largest; a first append takes 0.
    if (keys.largest == std::numeric_limits<std::int64_t>::max()) return TAppend::PastLargestKey;
    integer = keys.largest ? *keys.largest + 1 : 0;
  }
  if (integer && (!keys.largest || *integer > *keys.largest)) keys.largest = integer;
  return TAppend::Fine;
}

bool TPhpArrays::AddScope(std::string_view scope) {
  if (global_.find(scope) != global_.end()) return true;
  if (global_.size() == kMostArrays) return false;
  global_.emplace(scope);
  return true;
}

bool TPhpArrays::IsGlobalArray(std::string_view name) const {
  return !global_.empty() && global_.find(name) != global_.end();
}

}  // namespace velmora
