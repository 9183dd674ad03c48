#include "editor/sealed_text.h"

#include "sealing/seal.h"

namespace vantrel {
namespace {

using Bytes = std::vector<std::uint8_t>;

bool IsLineBreak(std::uint8_t byte) {
  return byte == '\r' || byte == '\n';
}

// Every CR LF made a lone LF, undoing a clipboard that turned the sealed bytes' LFs into CR LF.
Bytes WithoutCarriageReturnsBeforeLineFeeds(std::span<const std::uint8_t> text) {
  Bytes out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
      out.push_back(text[i]);
  }
  return out;
}

// Sealed data is whole blocks.
bool HasSealedLength(std::size_t size) {
  return size > 0 && size % sealing::kBlockSize == 0;
}

// Unseals `candidate` if it has the length of sealed data.
bool TryUnseal(std::span<const std::uint8_t> candidate,
               std::string_view password,
               Unsealed& result) {
  if (!HasSealedLength(candidate.size()))
    return false;
  result.sealedLength = true;
  result.payload = sealing::unseal(candidate, password, sealing::kAlgorithmDes);
  return !result.payload.empty();
}

// Tries `text` without one, two, ... of the line breaks at its end. One byte at a time, so a
// sealed byte that is itself a CR or an LF stays.
bool TryWithoutTrailingLineBreaks(std::span<const std::uint8_t> text,
                                  std::string_view password,
                                  Unsealed& result) {
  for (std::size_t size = text.size(); size > 0 && IsLineBreak(text[size - 1]);) {
    --size;
    if (TryUnseal(text.first(size), password, result))
      return true;
  }
  return false;
}

}  // namespace

Unsealed UnsealRepairing(std::span<const std::uint8_t> text, std::string_view password) {
  Unsealed result;
  if (TryUnseal(text, password, result) || result.sealedLength ||
      TryWithoutTrailingLineBreaks(text, password, result))
    return result;
  const Bytes lineFeeds = WithoutCarriageReturnsBeforeLineFeeds(text);
  if (lineFeeds.size() != text.size() && !TryUnseal(lineFeeds, password, result))
    TryWithoutTrailingLineBreaks(lineFeeds, password, result);
  return result;
}

}  // namespace vantrel
