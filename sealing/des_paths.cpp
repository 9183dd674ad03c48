// Chooses among the ways of transforming many blocks. The one place that asks the CPU what it
// runs.
#include <algorithm>
#include <array>
#include <cstring>

#include "sealing/bitslice.h"
#include "sealing/des.h"
#include "sealing/table_path.h"

namespace sealing::des {
namespace {

using Kernel = void (*)(const bitslice::RoundMasks&,
                        const std::uint8_t*,
                        std::uint8_t*,
                        std::size_t);

// A bitsliced kernel and the blocks it handles per batch; the kernel takes a count of whole
// batches.
struct Bitsliced {
  Kernel kernel;
  std::size_t batchBlocks;
};

// A null kernel, for the table path or for vector paths in a build without SEALING_X86_64_KERNELS,
// sends TransformBlocks to the table path.
Bitsliced KernelOf(Path path) {
  switch (path) {
    case Path::kWords64:
      return {bitslice::TransformWords64, 64};
#ifdef SEALING_X86_64_KERNELS
    case Path::kSse2:
      return {bitslice::TransformSse2, 128};
    case Path::kAvx2:
      return {bitslice::TransformAvx2, 256};
    case Path::kAvx512:
      return {bitslice::TransformAvx512, 512};
#endif
    default:
      break;
  }
  return {nullptr, 0};
}

struct CpuPaths {
  bool sse2 = false;
  bool avx2 = false;
  bool avx512 = false;
};

const CpuPaths& Cpu() {
  // Worked out once, on first call, even across threads. SSE2 needs no asking: every x86-64 CPU
  // has it.
  static const CpuPaths paths = [] {
    CpuPaths p;
#ifdef SEALING_X86_64_KERNELS
    __builtin_cpu_init();
    p.sse2 = true;
    p.avx2 = __builtin_cpu_supports("avx2");
    p.avx512 = __builtin_cpu_supports("avx512f");
#endif
    return p;
  }();
  return paths;
}

// Below a quarter of a batch, the table path is quicker than a whole batch of the bitsliced one.
bool WorthABatch(std::size_t blocks, std::size_t batchBlocks) {
  // Example: for a 256-block batch, 64 blocks pass (256 >= 256) and 63 do not.
  return 4 * blocks >= batchBlocks;
}

}  // namespace

const char* PathName(Path path) {
  switch (path) {
    case Path::kTable:
      return "table";
    case Path::kWords64:
      return "words64";
    case Path::kSse2:
      return "sse2";
    case Path::kAvx2:
      return "avx2";
    case Path::kAvx512:
      return "avx512";
  }
  return "?";
}

bool Runs(Path path) {
  switch (path) {
    case Path::kTable:
    case Path::kWords64:
      return true;
    case Path::kSse2:
      return Cpu().sse2;
    case Path::kAvx2:
      return Cpu().avx2;
    case Path::kAvx512:
      return Cpu().avx512;
  }
  return false;
}

Path FastestPath() {
  static const Path fastest = [] {
    // Widest batch first; words64 runs everywhere, so the table path is never chosen here.
    for (const Path path : {Path::kAvx512, Path::kAvx2, Path::kSse2}) {
      if (Runs(path))
        return path;
    }
    return Path::kWords64;
  }();
  return fastest;
}

void TransformBlocks(const KeySchedule& schedule,
                     std::span<const std::uint8_t> in,
                     std::span<std::uint8_t> out) {
  TransformBlocks(schedule, in, out, FastestPath());
}

void TransformBlocks(const KeySchedule& schedule,
                     std::span<const std::uint8_t> in,
                     std::span<std::uint8_t> out,
                     Path path) {
  const std::size_t blocks = in.size() / 8;
  const Bitsliced bitsliced = KernelOf(path);
  if (bitsliced.kernel == nullptr || !WorthABatch(blocks, bitsliced.batchBlocks)) {
    TransformTable(schedule, in.data(), out.data(), blocks);
    return;
  }
  // Built once per call, shared by the batches and the padded tail.
  const bitslice::RoundMasks masks = bitslice::MakeRoundMasks(schedule);
  const std::size_t batches = blocks / bitsliced.batchBlocks;
  const std::size_t done = 8 * batches * bitsliced.batchBlocks;
  bitsliced.kernel(masks, in.data(), out.data(), batches);

  // Example on AVX2: 1000 blocks give 3 batches and a 232-block tail, worth a padded batch; 800
  // blocks leave 32, which go to the table path, as does an empty tail, with nothing to do.
  const std::size_t tail = blocks % bitsliced.batchBlocks;
  if (!WorthABatch(tail, bitsliced.batchBlocks)) {
    TransformTable(schedule, in.data() + done, out.data() + done, tail);
    return;
  }
  // The tail as one whole batch, filled out with zero blocks.
  std::array<std::uint8_t, 8 * 512> batch{};
  // Sized for the largest batch, so it fits every kernel; only the tail's blocks are copied back.
  std::memcpy(batch.data(), in.data() + done, 8 * tail);
  bitsliced.kernel(masks, batch.data(), batch.data(), 1);
  std::memcpy(out.data() + done, batch.data(), 8 * tail);
}

namespace bitslice {

RoundMasks MakeRoundMasks(const KeySchedule& schedule) {
  RoundMasks masks;
  for (std::size_t round = 0; round < 16; ++round) {
    // All ones when subkey bit j is set, since 0 - 1 wraps, else zero; rounds keep the schedule's
    // order, so a deciphering schedule gives reversed masks.
    for (std::size_t j = 0; j < 48; ++j)
      masks.bits[round][j] = 0 - ((schedule.subkeys[round] >> j) & 1u);
  }
  return masks;
}

}  // namespace bitslice
}  // namespace sealing::des
