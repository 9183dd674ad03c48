/*
 * Converts document bytes to edit-box text and back for each TextEncoding. GBK goes to the
 * gbk_codec functions, which take the whole byte string since GBK has no mark. UTF-16 copies code
 * units directly and swaps them for big-endian. UTF-8 uses the system conversion. Decoding is
 * two-pass: DecodedLength sizes the buffer, and DecodeInto fills exactly that many units.
 */
#include "editor/platform/text_codec.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "editor/platform/gbk_codec.h"

namespace vantrel {
namespace {

bool IsUtf16(TextEncoding encoding) {
  return encoding == TextEncoding::kUtf16Le || encoding == TextEncoding::kUtf16Be;
}

// The bytes after the mark.
std::span<const std::uint8_t> Body(std::span<const std::uint8_t> bytes, TextEncoding encoding) {
  // The min keeps a buffer shorter than the mark from going out of range; an empty mark returns
  // all the bytes.
  return bytes.subspan(std::min(bytes.size(), ByteOrderMark(encoding).size()));
}

const char* Chars(std::span<const std::uint8_t> bytes) {
  return reinterpret_cast<const char*>(bytes.data());
}

wchar_t SwapBytes(wchar_t unit) {
  // For example, 0x0041 becomes 0x4100.
  return static_cast<wchar_t>((unit << 8 & 0xFF00) | (unit >> 8 & 0x00FF));
}

}  // namespace

std::size_t DecodedLength(std::span<const std::uint8_t> bytes, TextEncoding encoding) {
  if (encoding == TextEncoding::kGbk)
    return DecodedLength(bytes);
  const std::span<const std::uint8_t> body = Body(bytes, encoding);
  // Body size 4 (for example FF FE 41 00 42 00) gives 2 units; the input is well-formed, so the
  // size is even.
  if (IsUtf16(encoding))
    return body.size() / 2;
  // A zero-length input is not passed to the conversion call; the empty body simply yields no
  // units.
  if (body.empty())
    return 0;
  return static_cast<std::size_t>(
      MultiByteToWideChar(CP_UTF8, 0, Chars(body), static_cast<int>(body.size()), nullptr, 0));
}

void DecodeInto(std::span<const std::uint8_t> bytes,
                TextEncoding encoding,
                std::span<wchar_t> out) {
  if (encoding == TextEncoding::kGbk) {
    DecodeGbkInto(bytes, out);
    return;
  }
  const std::span<const std::uint8_t> body = Body(bytes, encoding);
  if (IsUtf16(encoding)) {
    // Copies exactly out.size() units, so `out` must come from DecodedLength. Windows stores
    // wchar_t little-endian, so little-endian files need no swap.
    std::memcpy(out.data(), body.data(), out.size() * sizeof(wchar_t));
    if (encoding == TextEncoding::kUtf16Be)
      std::ranges::transform(out, out.begin(), SwapBytes);
  } else if (!body.empty()) {
    MultiByteToWideChar(CP_UTF8, 0, Chars(body), static_cast<int>(body.size()), out.data(),
                        static_cast<int>(out.size()));
  }
}

std::wstring Decode(std::span<const std::uint8_t> bytes, TextEncoding encoding) {
  std::wstring text(DecodedLength(bytes, encoding), L'\0');
  DecodeInto(bytes, encoding, text);
  return text;
}

EditContent Encode(std::wstring_view text, TextEncoding encoding) {
  if (encoding == TextEncoding::kGbk)
    return EncodeGbk(text);
  // The mark goes first and is written back, since Decode dropped it.
  const std::span<const std::uint8_t> mark = ByteOrderMark(encoding);
  EditContent content;
  if (IsUtf16(encoding)) {
    content.bytes.resize(mark.size() + text.size() * sizeof(wchar_t));
    std::ranges::copy(mark, content.bytes.begin());
    std::memcpy(content.bytes.data() + mark.size(), text.data(), text.size() * sizeof(wchar_t));
    if (encoding == TextEncoding::kUtf16Be) {
      // Swaps each byte pair after the mark, turning native little-endian units into big-endian
      // ones.
      for (std::size_t i = mark.size(); i < content.bytes.size(); i += 2)
        std::swap(content.bytes[i], content.bytes[i + 1]);
    }
    return content;
  }
  // An unpaired surrogate, which no file of this encoding can hold, becomes U+FFFD.
  const int size = text.empty()
                       ? 0
                       : WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                             nullptr, 0, nullptr, nullptr);
  content.bytes.resize(mark.size() + static_cast<std::size_t>(size));
  std::ranges::copy(mark, content.bytes.begin());
  if (size > 0) {
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                        reinterpret_cast<char*>(content.bytes.data() + mark.size()), size, nullptr,
                        nullptr);
  }
  return content;
}

}  // namespace vantrel
