#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "editor/platform/platform.h"
#include "editor/platform/text_encoding.h"

// Document bytes to the UTF-16 text of the edit box and back, in the document's encoding. GBK
// is byte-exact (gbk_codec.h). UTF-8 and UTF-16 documents hold any character: their mark is
// not shown and is written back, and no character is lost. The bytes given for UTF-8 and UTF-16
// are well-formed, as DetectEncoding found them.
namespace vantrel {

// The number of UTF-16 code units that `bytes` decode to.
std::size_t DecodedLength(std::span<const std::uint8_t> bytes, TextEncoding encoding);
// Decodes `bytes` into `out`, which holds exactly DecodedLength(bytes, encoding) code units.
void DecodeInto(std::span<const std::uint8_t> bytes, TextEncoding encoding, std::span<wchar_t> out);
std::wstring Decode(std::span<const std::uint8_t> bytes, TextEncoding encoding);

// The bytes Save writes for the edit box text. Only GBK can count characters it cannot hold.
EditContent Encode(std::wstring_view text, TextEncoding encoding);

}  // namespace vantrel
