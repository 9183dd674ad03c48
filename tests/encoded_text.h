#pragma once

#include <windows.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "editor/platform/text_encoding.h"

namespace vantrel::test {

// `text` as a UTF-8 or UTF-16 file of `encoding` holds it, mark included, made without the
// editor's codec so that tests can hold the codec to it.
inline std::vector<std::uint8_t> EncodedText(std::wstring_view text, TextEncoding encoding) {
  const auto mark = ByteOrderMark(encoding);
  std::vector<std::uint8_t> bytes(mark.begin(), mark.end());
  if (encoding == TextEncoding::kUtf16Le || encoding == TextEncoding::kUtf16Be) {
    for (const wchar_t unit : text) {
      const auto high = static_cast<std::uint8_t>(unit >> 8);
      const auto low = static_cast<std::uint8_t>(unit & 0xFF);
      bytes.push_back(encoding == TextEncoding::kUtf16Le ? low : high);
      bytes.push_back(encoding == TextEncoding::kUtf16Le ? high : low);
    }
    return bytes;
  }
  if (text.empty())
    return bytes;
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  const std::size_t start = bytes.size();
  bytes.resize(start + static_cast<std::size_t>(size));
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                      reinterpret_cast<char*>(bytes.data() + start), size, nullptr, nullptr);
  return bytes;
}

}  // namespace vantrel::test
