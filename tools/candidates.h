#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "sealing/key_search.h"
#include "sealing/seal.h"

// What `recover` searches: candidate passwords numbered from 0, and their folded keys in order.
namespace vantrel::tool {

// The folded keys of consecutive candidates, from one number on.
class KeyStream {
 public:
  virtual ~KeyStream() = default;
  // Fills `keys` from the front with the keys of the next candidates, stopping before candidate
  // `end`, and returns how many it wrote. A candidate whose key its source already gave is passed
  // over, so fewer keys than candidates may come; none come only when `end` is reached.
  virtual std::size_t Next(std::span<sealing::FoldedKey> keys, std::uint64_t end) = 0;
  // The candidate whose key the last Next wrote at `keys[i]`.
  virtual std::uint64_t NumberOf(std::size_t i) const = 0;
  // The first candidate not yet passed.
  virtual std::uint64_t position() const = 0;

  // Tests the keys of the next candidates, stopping before candidate `end`, and appends to
  // `found` the number of each candidate whose key `search` accepts. Returns how many keys it
  // tested: none only when `end` is reached. This one takes kBatchesPerCall batches from Next at
  // a time; a source whose keys form spread batches (sealing::SpreadSearch) does better.
  virtual std::size_t SearchNext(const sealing::KeySearch& search,
                                 std::uint64_t end,
                                 std::vector<std::uint64_t>& found);

 protected:
  // Batches a call of SearchNext tests at most.
  static constexpr std::size_t kBatchesPerCall = 4;

  // How SearchNext tests the keys Next wrote: as KeySearch::Test does, in whole batches. A
  // source whose keys share most of their bits from batch to batch does better.
  virtual void Test(const sealing::KeySearch& search,
                    std::span<const sealing::FoldedKey> keys,
                    std::vector<std::size_t>& accepted);

 private:
  std::vector<sealing::FoldedKey> keys_;
  std::vector<std::size_t> accepted_;
};

class Candidates {
 public:
  virtual ~Candidates() = default;
  virtual std::uint64_t size() const = 0;
  // Candidate n (below size()) in GBK, as it seals, and in UTF-8, as it prints.
  virtual std::string Gbk(std::uint64_t n) const = 0;
  virtual std::string Utf8(std::uint64_t n) const = 0;
  virtual std::unique_ptr<KeyStream> KeysFrom(std::uint64_t first) const = 0;
};

}  // namespace vantrel::tool
