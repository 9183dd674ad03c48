#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace vantrel {

// What Decrypt finds in the edit box's bytes.
struct Unsealed {
  std::vector<std::uint8_t> payload;  // empty when nothing unsealed
  // Whether the text, or one of its repairs, had the length of sealed data, so that a password
  // could have opened it: when nothing unsealed, the password is wrong; otherwise the text is
  // not whole sealed data.
  bool sealedLength = false;
};

// Unseals `text`. A length that sealed data never has cannot come from a wrong password, so
// then the line breaks that a copy, a paste or an extra Enter may have added are taken away:
// at the end, one byte at a time (a sealed byte that is itself a CR or an LF stays), and as
// CR LF pairs that a clipboard made from lone LFs. A repair counts only when unseal accepts it.
Unsealed UnsealRepairing(std::span<const std::uint8_t> text, std::string_view password);

}  // namespace vantrel
