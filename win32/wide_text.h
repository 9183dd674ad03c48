#pragma once

#include <string>
#include <string_view>

// The one conversion between UTF-8 and UTF-16 for the editor, the command-line tool and their
// tests: Windows takes and gives UTF-16, everything else here is UTF-8.
namespace vantrel {

// Invalid UTF-8 becomes U+FFFD; unpaired surrogates likewise going the other way.
std::wstring Utf8ToWide(std::string_view text);
std::string WideToUtf8(std::wstring_view text);

}  // namespace vantrel
