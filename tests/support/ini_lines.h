#pragma once
// What a save makes of a document's lines: each non-blank line comes back, in order, in one
// normalised form. Shared by the INI property tests, the reliability tests and the fuzzer.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::test {

// The form in which the trimmed, non-blank line `t` is written back: a header, a comment and a
// line without '=' as they are; a key line without the blanks around its first '='.
std::string NormalisedLine(std::string_view t);

// The normalised form of the first non-blank line of `input` that is missing from the lines of
// `saved` (both text in the working code page), when they are matched in order; nothing when every
// line came back, normalised or exactly as it stood (a line kept verbatim), or, for a last line
// without a line end, after a space or without a final '$' (as PHP reads it alike then). Key lines
// whose name matches one of `changedKeys` (ASCII case ignored), and the lines of `input` numbered
// in `changedLines` (from 1), may have been given another value and are not looked for.
std::optional<std::string> FirstLostLine(std::string_view input, std::string_view saved,
                                         const std::vector<std::string_view>& changedKeys = {},
                                         const std::vector<std::size_t>& changedLines = {});

}  // namespace velmora::test
