#pragma once

#include <string>
#include <string_view>

// How messages show names that come from the user: file names and arguments.
namespace vantrel::tool {

// "-" names standard input or output in messages and arguments.
inline constexpr std::string_view kStandardStream = "-";

// `text` made safe for a one-line message: control characters (C0, DEL, C1, the Unicode line and
// paragraph separators) become escapes such as \n or \u0085, and bytes that are not valid UTF-8
// become \xFF. Everything else is kept as it is, so ordinary names read unchanged.
std::string Escaped(std::string_view text);

// The name a message uses for `path`: escaped and quoted, or the standard stream's own name.
std::string DisplayName(std::string_view path, bool output);

}  // namespace vantrel::tool
