#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "sealing/seal.h"
#include "tools/candidates.h"

// Every key, for `recover --all-keys`: the cipher reads 7 bits of each key byte, so there are
// 2^56. Candidate n is KeyOfNumber(n), printed as a password that folds to it.
namespace vantrel::tool {

class AllKeys final : public Candidates {
 public:
  static constexpr std::uint64_t kCount = std::uint64_t{1} << 56;

  std::uint64_t size() const override { return kCount; }
  std::string Gbk(std::uint64_t n) const override;
  std::string Utf8(std::uint64_t n) const override { return Gbk(n); }
  std::unique_ptr<KeyStream> KeysFrom(std::uint64_t first) const override;
};

// The key of candidate n as a little-endian word: the low bits of n in the key search's spread
// bits (KeySearch::kSpreadKeyBits), so that runs of numbers make spread batches, and the others
// in the remaining key bits the cipher reads, lowest first. Every key comes once.
std::uint64_t KeyOfNumber(std::uint64_t n);

// A password of printable ASCII (0x20 to 0x7E) that folds to `key` on the bits the cipher reads:
// the key's 8 bytes themselves when all are printable, else 16 characters whose byte i XOR
// byte i + 8 is key byte i.
std::string PrintablePassword(const sealing::FoldedKey& key);

}  // namespace vantrel::tool
