// seal and unseal when memory runs out. This program fails every allocation larger than
// kAllocationLimit, as a machine without that much free memory would; nothing else in it needs
// one. The inputs are mappings of the largest sizes, reserved but never touched past their first
// block, so the test itself stays small.
#include <sys/mman.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "sealing/seal.h"
#include "tests/sealing/test_support.h"

namespace {
constexpr std::size_t kAllocationLimit = std::size_t{1} << 30;
}  // namespace

void* operator new(std::size_t size) {
  if (size <= kAllocationLimit) {
    if (void* memory = std::malloc(size == 0 ? 1 : size))
      return memory;
  }
  throw std::bad_alloc();
}

void operator delete(void* memory) noexcept {
  std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept {
  std::free(memory);
}

namespace sealing::testing {
namespace {

// Anonymous memory of `size` bytes, pages given only when touched.
class Reserved {
 public:
  explicit Reserved(std::size_t size)
      : size_(size),
        memory_(mmap(nullptr,
                     size,
                     PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                     -1,
                     0)) {}
  ~Reserved() {
    if (memory_ != MAP_FAILED)
      munmap(memory_, size_);
  }
  Reserved(const Reserved&) = delete;
  Reserved& operator=(const Reserved&) = delete;

  bool ok() const { return memory_ != MAP_FAILED; }
  std::span<std::uint8_t> bytes() const { return {static_cast<std::uint8_t*>(memory_), size_}; }

 private:
  std::size_t size_;
  void* memory_;
};

TEST(OutOfMemoryTest, UnsealThrowsRatherThanReportAWrongPassword) {
  const Reserved sealed(SealedSize(kMaxPayloadSize));
  ASSERT_TRUE(sealed.ok());
  // A first block whose length prefix fits the size: the largest payload.
  Block first{};
  for (std::size_t i = 0; i < kLengthPrefixSize; ++i)
    first[i] = static_cast<std::uint8_t>(kMaxPayloadSize >> (8 * i));
  des::TransformBlock(des::SetKey(FoldPassword("pw"), des::Direction::kEncipher), first,
                      sealed.bytes().first<kBlockSize>());

  EXPECT_THROW(unseal(sealed.bytes(), "pw"), std::bad_alloc);
  // The same data under another password is refused as before, without asking for memory.
  EXPECT_TRUE(unseal(sealed.bytes(), "other").empty());
}

TEST(OutOfMemoryTest, SealThrowsRatherThanReturnNothing) {
  const Reserved payload(kMaxPayloadSize);
  ASSERT_TRUE(payload.ok());
  EXPECT_THROW(seal(payload.bytes(), "pw"), std::bad_alloc);
}

}  // namespace
}  // namespace sealing::testing
