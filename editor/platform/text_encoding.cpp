/*
 * Picks a document's encoding from its bytes. A byte order mark is checked first, and its body
 * must be well-formed in that encoding. Without a mark, the bytes count as UTF-8 only when they
 * are valid UTF-8 and contain at least one non-ASCII sequence. Every other case, including
 * malformed text after a mark, falls back to GBK, whose byte-exact decoding keeps any bytes
 * intact.
 */
#include "editor/platform/text_encoding.h"

#include <array>
#include <cstring>

#include "text/utf8.h"

namespace vantrel {
namespace {

constexpr std::array<std::uint8_t, 3> kUtf8Mark = {0xEF, 0xBB, 0xBF};
constexpr std::array<std::uint8_t, 2> kUtf16LeMark = {0xFF, 0xFE};
constexpr std::array<std::uint8_t, 2> kUtf16BeMark = {0xFE, 0xFF};

bool StartsWith(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> prefix) {
  return bytes.size() >= prefix.size() &&
         std::memcmp(bytes.data(), prefix.data(), prefix.size()) == 0;
}

// Whether eight bytes are all ASCII other than zero: the quick way through plain text.
bool PlainAsciiWord(const std::uint8_t* bytes) {
  std::uint64_t word = 0;
  std::memcpy(&word, bytes, sizeof word);
  constexpr std::uint64_t kLow = 0x0101010101010101;
  constexpr std::uint64_t kHigh = 0x8080808080808080;
  // Subtracting 1 from a zero byte borrows into its high bit: 0x00 gives 0xFF & ~0x00 & 0x80 =
  // 0x80. False hits need a byte of 0x80 or more, which the check below rejects.
  const bool hasZero = ((word - kLow) & ~word & kHigh) != 0;
  return (word & kHigh) == 0 && !hasZero;
}

struct Utf8Scan {
  bool valid = true;  // well-formed and free of zero bytes
  bool beyondAscii = false;
};

// Goes eight plain ASCII bytes at a time, otherwise one byte or one multibyte sequence. A zero
// byte, or a sequence length of zero, ends the scan as invalid. beyondAscii is kept on those early
// returns.
Utf8Scan ScanUtf8(std::span<const std::uint8_t> bytes) {
  Utf8Scan scan;
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (i + 8 <= bytes.size() && PlainAsciiWord(bytes.data() + i)) {
      i += 8;
    } else if (bytes[i] == 0) {
      return {false, scan.beyondAscii};
    } else if (bytes[i] < 0x80) {
      ++i;
    } else if (const std::size_t length = Utf8SequenceLength(bytes.subspan(i)); length != 0) {
      scan.beyondAscii = true;
      i += length;
    } else {
      return {false, scan.beyondAscii};
    }
  }
  return scan;
}

// Whether `units` (the bytes after the mark) are whole UTF-16 code units with every surrogate
// paired and no zero character.
bool IsWellFormedUtf16(std::span<const std::uint8_t> units, bool bigEndian) {
  // An odd count would leave half a code unit.
  if (units.size() % 2 != 0)
    return false;
  bool expectLow = false;
  for (std::size_t i = 0; i < units.size(); i += 2) {
    const unsigned first = units[i];
    const unsigned second = units[i + 1];
    const unsigned unit = bigEndian ? first << 8 | second : second << 8 | first;
    const bool high = unit >= 0xD800 && unit <= 0xDBFF;
    const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
    // expectLow requires a low surrogate exactly after each high one. D83D DE00 passes, while a
    // lone DC00 fails here and a trailing high surrogate fails at the return.
    if (unit == 0 || low != expectLow)
      return false;
    expectLow = high;
  }
  return !expectLow;
}

}  // namespace

std::span<const std::uint8_t> ByteOrderMark(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::kUtf8WithMark:
      return kUtf8Mark;
    case TextEncoding::kUtf16Le:
      return kUtf16LeMark;
    case TextEncoding::kUtf16Be:
      return kUtf16BeMark;
    // GBK and plain UTF-8 have no mark, so an empty span is returned.
    case TextEncoding::kGbk:
    case TextEncoding::kUtf8:
      break;
  }
  return {};
}

std::string_view EncodingName(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::kGbk:
      return "GBK";
    case TextEncoding::kUtf8:
      return "UTF-8";
    case TextEncoding::kUtf8WithMark:
      return "UTF-8 BOM";
    case TextEncoding::kUtf16Le:
      return "UTF-16 LE";
    case TextEncoding::kUtf16Be:
      return "UTF-16 BE";
  }
  return "?";
}

TextEncoding DetectEncoding(std::span<const std::uint8_t> bytes) {
  // The UTF-8 mark is checked first. A zero byte or a malformed sequence after it makes the file
  // GBK.
  if (StartsWith(bytes, kUtf8Mark)) {
    return ScanUtf8(bytes.subspan(kUtf8Mark.size())).valid ? TextEncoding::kUtf8WithMark
                                                           : TextEncoding::kGbk;
  }
  for (const TextEncoding utf16 : {TextEncoding::kUtf16Le, TextEncoding::kUtf16Be}) {
    const std::span<const std::uint8_t> mark = ByteOrderMark(utf16);
    if (StartsWith(bytes, mark)) {
      return IsWellFormedUtf16(bytes.subspan(mark.size()), utf16 == TextEncoding::kUtf16Be)
                 ? utf16
                 : TextEncoding::kGbk;
    }
  }
  const Utf8Scan scan = ScanUtf8(bytes);
  // Pure ASCII and empty input are GBK, since beyondAscii stays false.
  return scan.valid && scan.beyondAscii ? TextEncoding::kUtf8 : TextEncoding::kGbk;
}

}  // namespace vantrel
