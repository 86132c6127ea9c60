#include "ini_lines.h"

#include <algorithm>

#include "ini/ini_text.h"

namespace velmora::test {
namespace {

bool IsHeader(std::string_view t) { return t.size() > 1 && t.front() == '[' && t.back() == ']'; }

// The name of the key line `t`; empty for every other kind of line.
std::string_view KeyName(std::string_view t) {
  const std::size_t separator = t.find('=');
  if (IsHeader(t) || IsCommentLine(t) || separator == std::string_view::npos) return {};
  return TrimBlanks(t.substr(0, separator));
}

bool IsChanged(std::string_view t, const std::vector<std::string_view>& changedKeys) {
  const std::string_view name = KeyName(t);
  for (std::string_view key : changedKeys) {
    if (!name.empty() && NamesMatch(name, key)) return true;
  }
  return false;
}

// True when `written` is the trimmed line `t` in its normalised form (NormalisedLine), compared
// without building that form.
bool IsNormalisedForm(std::string_view written, std::string_view t) {
  const std::size_t separator = t.find('=');
  if (IsHeader(t) || IsCommentLine(t) || separator == std::string_view::npos) return written == t;
  const std::string_view name = TrimBlanks(t.substr(0, separator));
  const std::string_view value = TrimBlanks(t.substr(separator + 1));
  return written.size() == name.size() + 1 + value.size() && written.starts_with(name) &&
         written[name.size()] == '=' && written.ends_with(value);
}

// True when `written` is a form in which the trimmed last line `t` of a text without a line end
// comes back so that PHP reads it as before once a line end follows it: a bare word after a space,
// or a value without the '$' PHP drops at the end of the text.
bool IsLastLineForm(std::string_view written, std::string_view t) {
  if (written.size() == t.size() + 1 && written[0] == ' ' && written.substr(1) == t) return true;
  if (!t.ends_with('$')) return false;
  const std::string form = NormalisedLine(t);
  return written.size() + 1 == form.size() && form.starts_with(written);
}

}  // namespace

std::string NormalisedLine(std::string_view t) {
  const std::size_t separator = t.find('=');
  if (IsHeader(t) || IsCommentLine(t) || separator == std::string_view::npos) {
    return std::string(t);
  }
  return std::string(TrimBlanks(t.substr(0, separator))) + "=" +
         std::string(TrimBlanks(t.substr(separator + 1)));
}

std::optional<std::string> FirstLostLine(std::string_view input, std::string_view saved,
                                         const std::vector<std::string_view>& changedKeys,
                                         const std::vector<std::size_t>& changedLines) {
  // Both texts are walked once, side by side: each line of `input` is looked for after the
  // written line that matched the one before it.
  TLineCutter written(saved);
  std::size_t number = 0;
  for (TLineCutter lines(input); !lines.Done();) {
    const std::string_view line = lines.Next();
    const bool lastWithoutEnd = lines.Done() && input.back() != '\n' && input.back() != '\r';
    ++number;
    const std::string_view t = TrimBlanks(line);
    if (t.empty() || IsChanged(t, changedKeys)) continue;
    if (std::find(changedLines.begin(), changedLines.end(), number) != changedLines.end()) continue;
    for (;;) {
      if (written.Done()) return NormalisedLine(t);
      const std::string_view candidate = written.Next();
      if (IsNormalisedForm(candidate, t) || candidate == line) break;
      if (lastWithoutEnd && IsLastLineForm(candidate, t)) break;
    }
  }
  return std::nullopt;
}

}  // namespace velmora::test
