#include "tools/display_name.h"

#include <cstdint>
#include <cstdio>

#include "text/utf8.h"

namespace vantrel::tool {
namespace {

std::string Hex(const char* format, unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Code points that would break a message over lines or move the cursor.
bool IsControl(std::uint32_t code) {
  return code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0x2028 || code == 0x2029;
}

std::string EscapeControl(std::uint32_t code) {
  switch (code) {
    case '\n':
      return "\\n";
    case '\r':
      return "\\r";
    case '\t':
      return "\\t";
    default:
      return Hex("\\u%04X", code);
  }
}

}  // namespace

std::string Escaped(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  while (!bytes.empty()) {
    const std::size_t length = Utf8SequenceLength(bytes);
    if (length == 0) {
      result += Hex("\\x%02X", bytes[0]);
      bytes = bytes.subspan(1);
      continue;
    }
    const std::uint32_t code = Utf8CodePoint(bytes.first(length));
    if (IsControl(code)) {
      result += EscapeControl(code);
    } else {
      result.append(reinterpret_cast<const char*>(bytes.data()), length);
    }
    bytes = bytes.subspan(length);
  }
  return result;
}

std::string DisplayName(std::string_view path, bool output) {
  if (path == kStandardStream) {
    return output ? "标准输出" : "标准输入";
  }
  return "“" + Escaped(path) + "”";
}

}  // namespace vantrel::tool
