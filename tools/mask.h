#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sealing/seal.h"
#include "tools/candidates.h"

// The passwords a mask describes, for `recover`: ?l a-z, ?u A-Z, ?d 0-9, ?s the printable ASCII
// symbols and space, ?a all four, ?h the 3,755 level-1 GB2312 hanzi (two GBK bytes each), ?1 to ?4
// the sets given by -1 to -4 (classes and literal characters mixed), ?? a literal ?, and any other
// character itself. Characters are converted to GBK, as every password is.
namespace vantrel::tool {

// The sets of ?1 to ?4 as given (UTF-8); nothing where a set was not given.
using CustomSets = std::array<std::optional<std::string>, 4>;

// Half-open range of candidate numbers.
struct CandidateRange {
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
};

// The index-th of `count` consecutive slices of [0, total) as even as can be: together they cover
// it, each number once.
CandidateRange SliceOf(std::uint64_t total, std::uint64_t index, std::uint64_t count);

// Every candidate of a mask, numbered from 0: within one length as a number whose digits are the
// positions, the last changing fastest; with `increment`, the mask's first position alone first,
// then its first two, up to the whole mask.
class MaskSpace final : public Candidates {
 public:
  // Throws Failure (kUsage) for an empty or malformed mask or set, a ?1 to ?4 whose set was not
  // given, a character GBK cannot hold, or more than 2^63 candidates. Each position's characters
  // are distinct, so no candidate comes twice.
  MaskSpace(std::string_view mask, const CustomSets& sets, bool increment);

  std::uint64_t size() const override { return size_; }
  std::string Gbk(std::uint64_t n) const override;
  std::string Utf8(std::uint64_t n) const override;
  std::unique_ptr<KeyStream> KeysFrom(std::uint64_t first) const override;

  // The key bits that candidates of `length` (a length the mask has) change within a run of
  // their last positions, taken from the end until a run holds at least kRunCandidates: outside
  // them a run's keys are the same, so its batches can run as code written for those bits
  // (sealing::RunSearch). Where the characters of a position differ in length, the positions
  // after it shift, and its runs share less.
  static constexpr std::uint64_t kRunCandidates = std::uint64_t{1} << 19;
  std::uint64_t RunKeyBits(std::size_t length) const;

 private:
  friend class MaskKeys;
  struct Character {
    std::string gbk;
    std::string utf8;
    std::uint64_t word = 0;  // the GBK bytes as a little-endian word
  };
  using Position = std::vector<Character>;

  // The length of candidate n and its number among those of that length.
  std::pair<std::size_t, std::uint64_t> Locate(std::uint64_t n) const;
  std::vector<std::size_t> Digits(std::uint64_t n) const;
  // Candidate n in one of the forms a character has.
  std::string Spelled(std::uint64_t n, std::string Character::*form) const;

  std::vector<Position> positions_;
  // Entry 8 p + s: the words of position p's characters rotated left by s bytes, as they fold
  // onto a key where the position starts s bytes past a multiple of 8.
  std::vector<std::vector<std::uint64_t>> rotatedWords_;
  std::size_t shortest_ = 0;
  std::uint64_t size_ = 0;
};

// The folded keys of a mask's consecutive candidates, from one number on: one key each.
class MaskKeys final : public KeyStream {
 public:
  MaskKeys(const MaskSpace& space, std::uint64_t first);

  std::size_t Next(std::span<sealing::FoldedKey> keys, std::uint64_t end) override;
  std::uint64_t NumberOf(std::size_t i) const override { return batchFirst_ + i; }
  std::uint64_t position() const override { return next_; }

 protected:
  void Test(const sealing::KeySearch& search,
            std::span<const sealing::FoldedKey> keys,
            std::vector<std::size_t>& accepted) override;

 private:
  void StartRow();
  void Carry();

  const MaskSpace& space_;
  std::uint64_t next_;
  std::uint64_t batchFirst_ = 0;  // the candidate of the last Next's first key
  std::vector<std::size_t> digits_;
  std::uint64_t rowKey_ = 0;                  // all positions but the last, folded
  const std::uint64_t* lastWords_ = nullptr;  // the last position's words, rotated into place
  // Kept from call to call, for the code it writes: made for the length of runLength_.
  std::unique_ptr<sealing::RunSearch> run_;
  const sealing::KeySearch* runFor_ = nullptr;
  std::size_t runLength_ = 0;
};

}  // namespace vantrel::tool
