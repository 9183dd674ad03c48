#include "tools/mask.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "tools/display_name.h"
#include "tools/exit_status.h"
#include "tools/system.h"
#include "text/utf8.h"

namespace vantrel::tool {
namespace {

// out gets words[i] ^ row for each i < count, as little-endian keys (the fold's byte order). Two
// keys a step: this loop is most of the cost of making keys, and 64-bit x86 and Arm processors
// all have 128-bit vectors (elsewhere the compiler splits them).
void XorInto(std::uint8_t* out, const std::uint64_t* words, std::size_t count, std::uint64_t row) {
  using Pair = std::uint64_t __attribute__((vector_size(16)));
  const Pair rows = Pair{} + row;
  std::size_t i = 0;
  for (; i + 2 <= count; i += 2) {
    Pair pair;
    std::memcpy(&pair, words + i, sizeof pair);
    pair ^= rows;
    std::memcpy(out + 8 * i, &pair, sizeof pair);
  }
  if (i < count) {
    const std::uint64_t key = row ^ words[i];
    std::memcpy(out + 8 * i, &key, sizeof key);
  }
}

static_assert(std::endian::native == std::endian::little, "keys are stored as little-endian words");

constexpr std::string_view kLower = "abcdefghijklmnopqrstuvwxyz";
constexpr std::string_view kUpper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::string_view kDigits = "0123456789";
constexpr std::string_view kSymbols = " !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~";

[[noreturn]] void Refuse(const std::string& message) {
  throw Failure(ExitStatus::kUsage, message);
}

// The CJK unified ideographs U+4E00..U+9FA5, every one of which GBK encodes in two bytes.
constexpr char32_t kFirstIdeograph = 0x4E00;
constexpr char32_t kLastIdeograph = 0x9FA5;

std::string Utf8Of(char32_t c) {  // three bytes: c is in U+0800..U+FFFF
  return {static_cast<char>(0xE0 | c >> 12), static_cast<char>(0x80 | (c >> 6 & 0x3F)),
          static_cast<char>(0x80 | (c & 0x3F))};
}

// The level-1 hanzi of GB2312 (GBK rows 0xB0..0xD7, second byte 0xA1..0xFE, the row 0xD7 ending
// at 0xF9) in UTF-8, in the order of their GBK codes: found by converting every ideograph to GBK
// with the conversion passwords use, so the two always agree.
std::vector<std::string> LevelOneHanzi() {
  std::string all;
  for (char32_t c = kFirstIdeograph; c <= kLastIdeograph; ++c)
    all += Utf8Of(c);
  const std::optional<sealing::SecretBytes> gbk =
      Utf8ToGbk({reinterpret_cast<const std::uint8_t*>(all.data()), all.size()});
  constexpr std::size_t kCount = kLastIdeograph - kFirstIdeograph + 1;
  if (!gbk || gbk->bytes().size() != 2 * kCount)
    throw Failure(ExitStatus::kIoError, "系统的 GBK 转换不完整，无法列出 ?h 的汉字");
  std::vector<std::pair<unsigned, char32_t>> byCode;
  for (std::size_t i = 0; i < kCount; ++i) {
    const unsigned code = static_cast<unsigned>(gbk->bytes()[2 * i]) << 8 | gbk->bytes()[2 * i + 1];
    if (code >> 8 >= 0xB0 && code >> 8 <= 0xD7 && (code & 0xFF) >= 0xA1 && (code & 0xFF) <= 0xFE &&
        code < 0xD7FA)
      byCode.emplace_back(code, kFirstIdeograph + static_cast<char32_t>(i));
  }
  std::sort(byCode.begin(), byCode.end());
  std::vector<std::string> hanzi;
  for (const auto& [code, c] : byCode)
    hanzi.push_back(Utf8Of(c));
  return hanzi;
}

std::uint64_t LittleEndianWord(std::string_view bytes) {
  std::uint64_t word = 0;
  for (std::size_t i = bytes.size(); i-- > 0;)
    word = word << 8 | static_cast<std::uint8_t>(bytes[i]);
  return word;
}

}  // namespace

CandidateRange SliceOf(std::uint64_t total, std::uint64_t index, std::uint64_t count) {
  __extension__ using Wide = unsigned __int128;  // total * i needs 128 bits
  const auto at = [&](std::uint64_t i) {
    return static_cast<std::uint64_t>(static_cast<Wide>(total) * i / count);
  };
  return {at(index), at(index + 1)};
}

// Reads mask or set text: calls `add` with the characters of each item in turn (a class gives
// several, a literal one), `custom` giving the sets ?1 to ?4 where they may appear.
class MaskReader {
 public:
  MaskReader(std::string_view text, const CustomSets* custom) : text_(text), custom_(custom) {}

  template <class Add>
  void ForEachItem(Add add) {
    for (std::size_t at = 0; at < text_.size();) {
      std::vector<std::string> item;
      at = ReadItem(at, item);
      add(item);
    }
  }

 private:
  std::size_t ReadItem(std::size_t at, std::vector<std::string>& item) {
    if (text_[at] != '?')
      return ReadLiteral(at, item);
    if (at + 1 == text_.size())
      Refuse("掩码“" + Escaped(text_) + "”以单独的 ? 结尾；字面的 ? 写作 ??");
    const char name = text_[at + 1];
    const auto addAll = [&](std::string_view characters) {
      for (const char c : characters)
        item.emplace_back(1, c);
    };
    switch (name) {
      case 'l':
        addAll(kLower);
        break;
      case 'u':
        addAll(kUpper);
        break;
      case 'd':
        addAll(kDigits);
        break;
      case 's':
        addAll(kSymbols);
        break;
      case 'a':
        addAll(kLower);
        addAll(kUpper);
        addAll(kDigits);
        addAll(kSymbols);
        break;
      case 'h':
        if (hanzi_.empty())
          hanzi_ = LevelOneHanzi();
        item.insert(item.end(), hanzi_.begin(), hanzi_.end());
        break;
      case '?':
        item.emplace_back("?");
        break;
      case '1':
      case '2':
      case '3':
      case '4':
        ReadCustom(name - '1', item);
        break;
      default:
        Refuse("掩码“" + Escaped(text_) + "”中有未知的字符类 ?" + Escaped(text_.substr(at + 1, 1)));
    }
    return at + 2;
  }

  std::size_t ReadLiteral(std::size_t at, std::vector<std::string>& item) const {
    const auto rest =
        std::span(reinterpret_cast<const std::uint8_t*>(text_.data()) + at, text_.size() - at);
    const std::size_t length = Utf8SequenceLength(rest);
    if (length == 0)
      Refuse("掩码或字符集不是有效的 UTF-8");
    item.emplace_back(text_.substr(at, length));
    return at + length;
  }

  void ReadCustom(int index, std::vector<std::string>& item) {
    std::string name = "?";
    name += std::to_string(index + 1);
    if (custom_ == nullptr)
      Refuse("字符集里不能再用 " + name);
    const std::optional<std::string>& set = (*custom_)[static_cast<std::size_t>(index)];
    if (!set)
      Refuse("掩码用了 " + name + "，但没有给出 -" + std::to_string(index + 1));
    MaskReader inner(*set, nullptr);
    inner.hanzi_ = std::move(hanzi_);
    inner.ForEachItem([&](const std::vector<std::string>& characters) {
      item.insert(item.end(), characters.begin(), characters.end());
    });
    hanzi_ = std::move(inner.hanzi_);
  }

  std::string_view text_;
  const CustomSets* custom_;
  std::vector<std::string> hanzi_;  // ?h's characters, once a mask or set uses them
};

MaskSpace::MaskSpace(std::string_view mask, const CustomSets& sets, bool increment) {
  MaskReader(mask, &sets).ForEachItem([&](const std::vector<std::string>& item) {
    Position& position = positions_.emplace_back();
    for (const std::string& utf8 : item) {
      const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(utf8.data()), utf8.size());
      const std::optional<sealing::SecretBytes> gbk = Utf8ToGbk(bytes);
      if (!gbk)
        Refuse("“" + Escaped(utf8) + "”无法用 GBK 表示，不能出现在密码中");
      const std::string gbkText(gbk->view());
      if (std::none_of(position.begin(), position.end(),
                       [&](const Character& c) { return c.gbk == gbkText; }))
        position.push_back({gbkText, utf8, LittleEndianWord(gbkText)});
    }
    if (position.empty())
      Refuse("掩码中有一个位置没有任何字符");
  });
  if (positions_.empty())
    Refuse("掩码为空");
  for (const Position& position : positions_) {
    for (int shift = 0; shift < 64; shift += 8) {
      std::vector<std::uint64_t>& words = rotatedWords_.emplace_back();
      for (const Character& c : position)
        words.push_back(std::rotl(c.word, shift));
    }
  }
  shortest_ = increment ? 1 : positions_.size();
  std::uint64_t count = 1;
  for (std::size_t length = 1; length <= positions_.size(); ++length) {
    if (__builtin_mul_overflow(count, positions_[length - 1].size(), &count) ||
        (length >= shortest_ && __builtin_add_overflow(size_, count, &size_)) ||
        size_ > (std::uint64_t{1} << 63))
      Refuse("掩码描述的候选密码超过 2^63 个，太多");
  }
}

std::pair<std::size_t, std::uint64_t> MaskSpace::Locate(std::uint64_t n) const {
  std::uint64_t count = 1;
  for (std::size_t length = 1; length <= positions_.size(); ++length) {
    count *= positions_[length - 1].size();
    if (length < shortest_)
      continue;
    if (n < count)
      return {length, n};
    n -= count;
  }
  return {positions_.size(), count};  // past the end
}

std::vector<std::size_t> MaskSpace::Digits(std::uint64_t n) const {
  auto [length, local] = Locate(n);
  std::vector<std::size_t> digits(length);
  for (std::size_t i = length; i-- > 0;) {
    digits[i] = static_cast<std::size_t>(local % positions_[i].size());
    local /= positions_[i].size();
  }
  return digits;
}

std::string MaskSpace::Gbk(std::uint64_t n) const {
  return Spelled(n, &Character::gbk);
}

std::string MaskSpace::Utf8(std::uint64_t n) const {
  return Spelled(n, &Character::utf8);
}

std::string MaskSpace::Spelled(std::uint64_t n, std::string Character::*form) const {
  std::string text;
  const std::vector<std::size_t> digits = Digits(n);
  for (std::size_t i = 0; i < digits.size(); ++i)
    text += positions_[i][digits[i]].*form;
  return text;
}

std::uint64_t MaskSpace::RunKeyBits(std::size_t length) const {
  std::vector<std::size_t> offsets;  // in bytes, by each position's first character
  std::size_t offset = 0;
  for (std::size_t i = 0; i < length; ++i) {
    offsets.push_back(offset);
    offset += positions_[i].front().gbk.size();
  }
  std::uint64_t bits = 0;
  std::uint64_t count = 1;
  for (std::size_t i = length; i-- > 0 && count < kRunCandidates;) {
    const std::vector<std::uint64_t>& words = rotatedWords_[8 * i + offsets[i] % 8];
    for (const std::uint64_t word : words)
      bits |= word ^ words.front();
    count *= positions_[i].size();
  }
  return bits;
}

MaskKeys::MaskKeys(const MaskSpace& space, std::uint64_t first) : space_(space), next_(first) {
  if (first < space.size()) {
    digits_ = space.Digits(first);
    StartRow();
  }
}

std::unique_ptr<KeyStream> MaskSpace::KeysFrom(std::uint64_t first) const {
  return std::make_unique<MaskKeys>(*this, first);
}

std::size_t MaskKeys::Next(std::span<sealing::FoldedKey> keys, std::uint64_t end) {
  end = std::min(end, space_.size());
  batchFirst_ = next_;
  std::size_t count = 0;
  while (count < keys.size() && next_ < end) {
    // The rest of this row: only the last position changes.
    const MaskSpace::Position& last = space_.positions_[digits_.size() - 1];
    const std::size_t from = digits_.back();
    const std::size_t run = static_cast<std::size_t>(
        std::min<std::uint64_t>({last.size() - from, keys.size() - count, end - next_}));
    XorInto(reinterpret_cast<std::uint8_t*>(keys.data() + count), lastWords_ + from, run, rowKey_);
    count += run;
    next_ += run;
    digits_.back() = from + run;
    if (digits_.back() == last.size())
      Carry();
  }
  return count;
}

void MaskKeys::Test(const sealing::KeySearch& search,
                    std::span<const sealing::FoldedKey> keys,
                    std::vector<std::size_t>& accepted) {
  const std::size_t length = space_.Locate(batchFirst_).first;
  if (run_ == nullptr || runFor_ != &search || runLength_ != length) {
    run_ = std::make_unique<sealing::RunSearch>(search, space_.RunKeyBits(length));
    runFor_ = &search;
    runLength_ = length;
  }
  run_->Test(keys, accepted);
}

// Moves past the last character of the last position: the next row, or the next length.
void MaskKeys::Carry() {
  digits_.back() = 0;
  std::size_t i = digits_.size() - 1;
  while (i-- > 0) {
    if (++digits_[i] < space_.positions_[i].size()) {
      StartRow();
      return;
    }
    digits_[i] = 0;
  }
  if (digits_.size() < space_.positions_.size())
    digits_.push_back(0);
  StartRow();
}

void MaskKeys::StartRow() {
  rowKey_ = 0;
  std::size_t offset = 0;
  for (std::size_t i = 0; i + 1 < digits_.size(); ++i) {
    rowKey_ ^= space_.rotatedWords_[8 * i + offset % 8][digits_[i]];
    offset += space_.positions_[i][digits_[i]].gbk.size();
  }
  lastWords_ = space_.rotatedWords_[8 * (digits_.size() - 1) + offset % 8].data();
}

}  // namespace vantrel::tool
