#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// UTF-8 as the editor and the command-line tool read it: well-formed sequences only.
namespace vantrel {

// Length of the UTF-8 sequence starting at `bytes[0]`, or 0 when it is not a well-formed one
// (overlong forms, surrogates and values past U+10FFFF included). `bytes` is not empty.
std::size_t Utf8SequenceLength(std::span<const std::uint8_t> bytes);

// The code point of one well-formed sequence, as measured by Utf8SequenceLength.
std::uint32_t Utf8CodePoint(std::span<const std::uint8_t> sequence);

bool IsValidUtf8(std::span<const std::uint8_t> bytes);

}  // namespace vantrel
