#pragma once

#include <array>
#include <cstdint>
#include <span>

// DES (FIPS 46-3) with one difference: within each key byte the first key bit is the least
// significant bit, and the most significant bit takes the parity bit's place and is ignored.
// Enciphering under key K equals standard DES under K with every byte's bit order reversed.
namespace sealing::des {

enum class Direction { kEncipher, kDecipher };

// The 16 subkeys in the order the transform uses them: cooked (two words each) for the table
// path, and raw (bit j of a word is the subkey's bit j + 1) for the bitsliced paths.
struct KeySchedule {
  std::array<std::uint32_t, 32> words{};
  std::array<std::uint64_t, 16> subkeys{};
};

KeySchedule SetKey(std::span<const std::uint8_t, 8> key, Direction direction);

// One block through the 16 rounds; `in` and `out` may be the same storage.
void TransformBlock(const KeySchedule& schedule,
                    std::span<const std::uint8_t, 8> in,
                    std::span<std::uint8_t, 8> out);

// The ways of transforming many blocks, all giving the same bytes: the table path (four blocks
// interleaved), and bitsliced paths of 64, 128, 256 and 512 blocks at once on plain 64-bit
// words, SSE2, AVX2 and AVX-512.
enum class Path { kTable, kWords64, kSse2, kAvx2, kAvx512 };

inline constexpr Path kAllPaths[] = {Path::kTable, Path::kWords64, Path::kSse2, Path::kAvx2,
                                     Path::kAvx512};

// "table", "words64", "sse2", "avx2", "avx512".
const char* PathName(Path path);

// Whether this CPU runs `path`; the CPU is asked once, on first use.
bool Runs(Path path);

// The fastest path this CPU runs.
Path FastestPath();

// Every whole 8-byte block of `in` into the same place of `out`; the same bytes as
// TransformBlock on each. `out` is at least as long as `in`, and either the same storage or not
// overlapping it. Bytes after the last whole block are left as they are. Takes the fastest path
// for long inputs and the table path for short ones.
void TransformBlocks(const KeySchedule& schedule,
                     std::span<const std::uint8_t> in,
                     std::span<std::uint8_t> out);

// The same on the path given, which this CPU must run (Runs(path)). A bitsliced path leaves an
// input, or a tail after its last whole batch, of under a quarter of a batch to the table path,
// which is quicker there; a longer tail goes through one batch filled out with zeros.
void TransformBlocks(const KeySchedule& schedule,
                     std::span<const std::uint8_t> in,
                     std::span<std::uint8_t> out,
                     Path path);

// The same in place.
inline void TransformBlocks(const KeySchedule& schedule, std::span<std::uint8_t> blocks) {
  TransformBlocks(schedule, blocks, blocks);
}

}  // namespace sealing::des
