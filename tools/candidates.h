#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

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
