#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// Which encoding a document's bytes are in. Portable: the commands keep the tag, the Win32
// codec converts.
namespace vantrel {

enum class TextEncoding {
  // Code page 936, byte-exact: what no other encoding claims, new documents and sealed text.
  kGbk,
  kUtf8,          // without a byte-order mark
  kUtf8WithMark,  // EF BB BF first
  kUtf16Le,       // FF FE first
  kUtf16Be,       // FE FF first
};

// The byte-order mark the encoding writes first; empty for GBK and UTF-8 without one.
std::span<const std::uint8_t> ByteOrderMark(TextEncoding encoding);

// "GBK", "UTF-8", "UTF-8 BOM", "UTF-16 LE", "UTF-16 BE".
std::string_view EncodingName(TextEncoding encoding);

// The encoding Open gives a file's bytes. A byte-order mark decides; without one, valid UTF-8
// with at least one character beyond ASCII is UTF-8. Everything else is GBK, also a file that
// breaks the encoding its mark claims (invalid UTF-8, an odd number of UTF-16 bytes, an
// unpaired surrogate) or holds a zero character, which the edit box cannot show as text: GBK
// gives every byte back exactly.
TextEncoding DetectEncoding(std::span<const std::uint8_t> bytes);

}  // namespace vantrel
