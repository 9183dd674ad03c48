// Every way of transforming many blocks this CPU runs gives the same bytes as one block at a
// time: random keys, both directions, in place and out of place, lengths across several batches.
#include <vector>

#include "fuzz/fuzz_input.h"
#include "sealing/des.h"

namespace {

using sealing::des::Direction;

// Layout: 8 key bytes, 1 byte of choices, 2 bytes of block count, then the block bytes, repeated
// with each repetition changed so that no two batches are alike.
struct Case {
  std::uint8_t key[8];
  Direction direction;
  bool inPlace;
  std::vector<std::uint8_t> blocks;
};

bool ParseCase(const std::uint8_t* bytes, std::size_t size, Case& c) {
  if (size < 12)
    return false;
  std::copy_n(bytes, 8, c.key);
  c.direction = bytes[8] & 1 ? Direction::kDecipher : Direction::kEncipher;
  c.inPlace = (bytes[8] & 2) != 0;
  const std::size_t count = (std::size_t{bytes[9]} << 8 | bytes[10]) % 1700;
  const std::uint8_t* source = bytes + 11;
  const std::size_t sourceSize = size - 11;
  c.blocks.resize(8 * count + bytes[8] % 8);  // a partial block past the last whole one
  for (std::size_t i = 0; i < c.blocks.size(); ++i)
    c.blocks[i] = static_cast<std::uint8_t>(source[i % sourceSize] + i / sourceSize);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  Case c;
  if (!ParseCase(bytes, size, c))
    return 0;
  const auto schedule = sealing::des::SetKey(c.key, c.direction);
  std::vector<std::uint8_t> expected = c.blocks;
  for (std::size_t i = 0; i + 8 <= expected.size(); i += 8) {
    std::span<std::uint8_t, 8> block(expected.data() + i, 8);
    sealing::des::TransformBlock(schedule, block, block);
  }
  for (const auto path : sealing::des::kAllPaths) {
    if (!sealing::des::Runs(path))
      continue;
    std::vector<std::uint8_t> out = c.blocks;
    if (c.inPlace) {
      sealing::des::TransformBlocks(schedule, out, out, path);
    } else {
      sealing::des::TransformBlocks(schedule, c.blocks, out, path);
    }
    Require(out == expected);
  }
  return 0;
}
