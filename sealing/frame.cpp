/*
 * Builds and takes apart the sealed frame a piece at a time. The sealer keeps the length prefix
 * and first payload bytes in head_ and an unfinished later block in pending_, sends blocks wholly
 * of payload through AppendTransformed, and on Finish seals the last block zero-filled, plus the
 * head when no size was announced. The unsealer gathers the first block and checks its prefix,
 * which fixes the sealed size, then deciphers the rest, dropping the fill after the payload.
 * Append may come any number of times before Finish; a status other than kOk ends all work.
 */
#include "sealing/frame.h"

#include <algorithm>

#include "sealing/append_transformed.h"
#include "sealing/secret.h"

namespace sealing {
namespace {

// Payload bytes in the first block, after the length prefix.
constexpr std::size_t kHeadPayload = kBlockSize - kLengthPrefixSize;

// Low byte first; bits of `length` above the prefix's bytes are not stored.
void StoreLength(std::uint64_t length, std::span<std::uint8_t, kBlockSize> block) {
  for (std::size_t i = 0; i < kLengthPrefixSize; ++i)
    block[i] = static_cast<std::uint8_t>(length >> (8 * i));
}

std::int32_t LoadLength(std::span<const std::uint8_t, kBlockSize> block) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < kLengthPrefixSize; ++i)
    value |= std::uint32_t{block[i]} << (8 * i);
  // Read as signed, so a value with bit 31 set comes out negative for OpenFirstBlock's checks.
  return static_cast<std::int32_t>(value);
}

// Moves as many bytes as fit from the front of `from` to `block` after its first `filled` bytes;
// returns the bytes `block` then holds.
std::size_t Fill(std::span<std::uint8_t, kBlockSize> block,
                 std::size_t filled,
                 std::span<const std::uint8_t>& from) {
  // Example with 8-byte blocks: filled 5 and 10 bytes in `from` move 3, return 8 and leave 7 in
  // `from`.
  const std::size_t count = std::min(kBlockSize - filled, from.size());
  std::copy_n(from.begin(), count, block.begin() + static_cast<std::ptrdiff_t>(filled));
  from = from.subspan(count);
  return filled + count;
}

}  // namespace

FrameSealer::FrameSealer(std::string_view password,
                         std::optional<std::uint64_t> payloadSize,
                         FrameOptions options)
    : encipher_(password, des::Direction::kEncipher, options.maxThreads),
      output_(options.output),
      payloadSize_(payloadSize) {
  // These compare the optional: without a size no branch runs, and the prefix waits for Finish.
  if (payloadSize == 0u) {
    status_ = FrameStatus::kEmpty;
  } else if (payloadSize > kMaxPayloadSize) {
    status_ = FrameStatus::kTooLarge;
  } else if (payloadSize) {
    StoreLength(*payloadSize, head_);
  }
}

FrameSealer::~FrameSealer() {
  Wipe(head_);
  Wipe(pending_);
}

FrameStatus FrameSealer::Append(std::span<const std::uint8_t> payload,
                                std::vector<std::uint8_t>& out) {
  if (status_ != FrameStatus::kOk)
    return status_;
  const std::uint64_t before = taken_;
  // taken_ never exceeds the limit, so the subtraction cannot wrap; on failure taken_ and the
  // buffers stay as they were.
  if (payload.size() > payloadSize_.value_or(kMaxPayloadSize) - before) {
    status_ = payloadSize_ ? FrameStatus::kSizeChanged : FrameStatus::kTooLarge;
    return status_;
  }
  taken_ += payload.size();

  // The first payload bytes share the first block with the length prefix, which goes out as
  // soon as it is complete when the size is known, and at the end otherwise.
  const std::uint64_t headEnd =
      std::min<std::uint64_t>(payloadSize_.value_or(kHeadPayload), kHeadPayload);
  // Example: an announced size below kHeadPayload, say 2, makes headEnd 2, so the head, zero after
  // those 2 bytes, goes out once 2 bytes are taken.
  if (before < headEnd) {
    Fill(head_, kLengthPrefixSize + before, payload);
    if (payloadSize_ && taken_ >= headEnd)
      AppendSealed(head_, out);
  }
  // An earlier call's unfinished block is completed first; if the bytes run out, nothing more is
  // left.
  if (pendingSize_ > 0) {
    pendingSize_ = Fill(pending_, pendingSize_, payload);
    if (pendingSize_ < kBlockSize)
      return status_;
    AppendSealed(pending_, out);
    pendingSize_ = 0;
  }
  // Whole blocks go out in one bulk call; the remainder, under a block, waits in pending_.
  const std::size_t whole = payload.size() / kBlockSize * kBlockSize;
  AppendTransformed(out, payload.first(whole), encipher_, output_);
  payload = payload.subspan(whole);
  pendingSize_ = Fill(pending_, 0, payload);
  return status_;
}

FrameStatus FrameSealer::Finish(std::vector<std::uint8_t>& out) {
  if (status_ != FrameStatus::kOk)
    return status_;
  // An announced 0 is already kEmpty, so kEmpty here means nothing came without a size.
  if (payloadSize_ && taken_ != *payloadSize_) {
    status_ = FrameStatus::kSizeChanged;
  } else if (taken_ == 0) {
    status_ = FrameStatus::kEmpty;
  } else {
    if (pendingSize_ > 0) {
      std::fill(pending_.begin() + static_cast<std::ptrdiff_t>(pendingSize_), pending_.end(), 0);
      AppendSealed(pending_, out);
      pendingSize_ = 0;
    }
    // The prefix is written only now, and the head is sealed in place without going to `out`;
    // firstBlock() hands it over.
    if (!payloadSize_) {
      StoreLength(taken_, head_);
      encipher_.Transform(head_);
    }
  }
  return status_;
}

void FrameSealer::AppendSealed(std::span<std::uint8_t, kBlockSize> block,
                               std::vector<std::uint8_t>& out) {
  // Sealed in place, so the caller's buffer then holds sealed bytes.
  encipher_.Transform(block);
  out.insert(out.end(), block.begin(), block.end());
}

FrameUnsealer::FrameUnsealer(std::string_view password,
                             std::optional<std::uint64_t> sealedSize,
                             FrameOptions options)
    : decipher_(password, des::Direction::kDecipher, options.maxThreads),
      output_(options.output),
      sealedSize_(sealedSize) {
  if (sealedSize && (*sealedSize == 0 || *sealedSize % kBlockSize != 0))
    status_ = FrameStatus::kRefused;
}

FrameUnsealer::~FrameUnsealer() {
  Wipe(pending_);
}

FrameStatus FrameUnsealer::Append(std::span<const std::uint8_t> sealed,
                                  std::vector<std::uint8_t>& out) {
  if (status_ != FrameStatus::kOk)
    return status_;
  // Until the first block is accepted payloadSize_ stays 0: bytes gather in pending_ and count in
  // taken_.
  if (payloadSize_ == 0) {
    const std::size_t before = pendingSize_;
    pendingSize_ = Fill(pending_, pendingSize_, sealed);
    taken_ += pendingSize_ - before;
    if (pendingSize_ < kBlockSize)
      return status_;
    pendingSize_ = 0;
    if (!OpenFirstBlock(out)) {
      status_ = FrameStatus::kRefused;
      return status_;
    }
  }
  // OpenFirstBlock has set sealedSize_ by now. Bytes past it are dropped; kSizeChanged comes only
  // after the rest are handled.
  const std::uint64_t room = *sealedSize_ - taken_;
  const bool over = sealed.size() > room;
  if (over)
    sealed = sealed.first(static_cast<std::size_t>(room));
  taken_ += sealed.size();

  // When the block stays unfinished, Fill has taken all of `sealed`, so what follows does nothing.
  if (pendingSize_ > 0) {
    pendingSize_ = Fill(pending_, pendingSize_, sealed);
    if (pendingSize_ == kBlockSize) {
      AppendOpened(pending_, out);
      pendingSize_ = 0;
    }
  }
  // Blocks wholly of payload go straight through; only the last block may hold fill.
  const std::size_t direct =
      static_cast<std::size_t>(std::min<std::uint64_t>(sealed.size(), payloadLeft_)) / kBlockSize *
      kBlockSize;
  // Example: with 13 payload bytes left and 16 sealed bytes, 8 go in bulk and the last block
  // through AppendOpened, which gives only 5.
  AppendTransformed(out, sealed.first(direct), decipher_, output_);
  payloadLeft_ -= direct;
  sealed = sealed.subspan(direct);
  for (; sealed.size() >= kBlockSize; sealed = sealed.subspan(kBlockSize))
    AppendOpened(sealed.first<kBlockSize>(), out);
  pendingSize_ = Fill(pending_, pendingSize_, sealed);
  if (over)
    status_ = FrameStatus::kSizeChanged;
  return status_;
}

FrameStatus FrameUnsealer::Finish() {
  if (status_ != FrameStatus::kOk)
    return status_;
  if (payloadSize_ == 0)
    return sealedSize_ ? FrameStatus::kSizeChanged : FrameStatus::kRefused;
  return taken_ == *sealedSize_ ? FrameStatus::kOk : FrameStatus::kSizeChanged;
}

// The first block decides; a wrong password is turned away before anything comes out.
bool FrameUnsealer::OpenFirstBlock(std::vector<std::uint8_t>& out) {
  std::array<std::uint8_t, kBlockSize> opened;
  decipher_.Transform(pending_, opened);
  // Without an announced size, length must be at least 1 before it turns unsigned, so a negative
  // or zero prefix cannot become a huge size.
  const std::int32_t length = LoadLength(opened);
  const bool accepted =
      sealedSize_
          ? AcceptsLength(length, *sealedSize_)
          : length >= 1 && AcceptsLength(length, SealedSize(static_cast<std::uint64_t>(length)));
  if (accepted) {
    payloadSize_ = static_cast<std::uint64_t>(length);
    sealedSize_ = SealedSize(payloadSize_);
    const std::size_t here =
        static_cast<std::size_t>(std::min<std::uint64_t>(payloadSize_, kHeadPayload));
    out.insert(out.end(), opened.begin() + kLengthPrefixSize,
               opened.begin() + static_cast<std::ptrdiff_t>(kLengthPrefixSize + here));
    payloadLeft_ = payloadSize_ - here;
  }
  Wipe(opened);
  return accepted;
}

void FrameUnsealer::AppendOpened(std::span<const std::uint8_t, kBlockSize> block,
                                 std::vector<std::uint8_t>& out) {
  std::array<std::uint8_t, kBlockSize> opened;
  decipher_.Transform(block, opened);
  // Only payloadLeft_ bytes come out, so the last block's fill is dropped.
  const std::size_t here =
      static_cast<std::size_t>(std::min<std::uint64_t>(payloadLeft_, kBlockSize));
  out.insert(out.end(), opened.begin(), opened.begin() + static_cast<std::ptrdiff_t>(here));
  payloadLeft_ -= here;
  Wipe(opened);
}

}  // namespace sealing
