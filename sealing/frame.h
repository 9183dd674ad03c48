#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "sealing/seal.h"

// The sealed frame of seal.h put together and taken apart piece by piece, as the bytes arrive:
// seal and unseal hand over everything at once, the command-line tool a buffer at a time. Either
// way the bytes are the same.
namespace sealing {

enum class FrameStatus {
  kOk,           // what came so far fits the frame; after Finish, the frame is complete
  kEmpty,        // sealing: no payload
  kTooLarge,     // sealing: the payload exceeds kMaxPayloadSize
  kRefused,      // unsealing: the size is not a positive multiple of 8, or the first block's
                 // length prefix is not accepted (wrong password, damaged or never sealed data)
  kSizeChanged,  // more or fewer bytes than the size announced, or than the first block tells
};

// Where a frame's output goes, which decides how large pieces are shared among threads: a new
// result, whose pages the system supplies only as they are first written (seal and unseal), or
// a buffer used again and again (a stream's).
enum class FrameOutput { kNewResult, kReusedBuffer };

// How a frame goes about its work: the threads large pieces may take, and its output.
struct FrameOptions {
  unsigned maxThreads = kAllCores;
  FrameOutput output = FrameOutput::kNewResult;
};

// Seals a payload given in pieces of any size. Keeps the payload bytes of an unfinished block
// (at most 7) between calls, and wipes them when done.
class FrameSealer {
 public:
  // A payload of exactly `payloadSize` bytes: the sealed bytes come out in order. Without a size
  // (std::nullopt) it is known only at the end: the sealed bytes come out in order but for the
  // first block, which holds the size; firstBlock() gives it once Finish is done.
  FrameSealer(std::string_view password,
              std::optional<std::uint64_t> payloadSize,
              FrameOptions options = {});
  ~FrameSealer();
  FrameSealer(const FrameSealer&) = delete;
  FrameSealer& operator=(const FrameSealer&) = delete;

  // Takes the next payload bytes and appends to `out` the sealed blocks they complete. When they
  // go past the size announced (kSizeChanged) or past kMaxPayloadSize (kTooLarge), nothing is
  // taken. A status other than kOk stays.
  FrameStatus Append(std::span<const std::uint8_t> payload, std::vector<std::uint8_t>& out);

  // Ends the payload: appends the last block, zero-filled. kEmpty when there was no payload,
  // kSizeChanged when less came than announced.
  FrameStatus Finish(std::vector<std::uint8_t>& out);

  // kOk until something goes wrong; from the start, kEmpty or kTooLarge for an announced size
  // of 0 or over kMaxPayloadSize.
  FrameStatus status() const { return status_; }

  // Payload bytes that may still come: what the announced size leaves, else kMaxPayloadSize.
  std::uint64_t remaining() const { return payloadSize_.value_or(kMaxPayloadSize) - taken_; }

  // The sealed first block of a payload whose size was not announced, after Finish gave kOk.
  std::span<const std::uint8_t, kBlockSize> firstBlock() const { return head_; }

 private:
  void AppendSealed(std::span<std::uint8_t, kBlockSize> block, std::vector<std::uint8_t>& out);

  BlockTransformer encipher_;
  FrameOutput output_;
  std::optional<std::uint64_t> payloadSize_;  // when announced
  std::uint64_t taken_ = 0;
  FrameStatus status_ = FrameStatus::kOk;
  std::array<std::uint8_t, kBlockSize> head_{};     // the length prefix and the first payload bytes
  std::array<std::uint8_t, kBlockSize> pending_{};  // an unfinished block after the first
  std::size_t pendingSize_ = 0;
};

// Unseals sealed bytes given in pieces of any size. The first block is deciphered and its length
// prefix checked before any payload comes out.
class FrameUnsealer {
 public:
  // Sealed data of `sealedSize` bytes, or without a size (std::nullopt) of the size that the
  // length prefix of its first block makes it.
  FrameUnsealer(std::string_view password,
                std::optional<std::uint64_t> sealedSize,
                FrameOptions options = {});
  ~FrameUnsealer();
  FrameUnsealer(const FrameUnsealer&) = delete;
  FrameUnsealer& operator=(const FrameUnsealer&) = delete;

  // Takes the next sealed bytes and appends to `out` the payload bytes they complete. kRefused,
  // with nothing appended, when the first block is not accepted; kSizeChanged when the bytes go
  // past the sealed size (those within it are taken). A status other than kOk stays.
  FrameStatus Append(std::span<const std::uint8_t> sealed, std::vector<std::uint8_t>& out);

  // Ends the sealed data: kOk when exactly the sealed size came; kSizeChanged when less came,
  // or kRefused if that was less than the first block of data whose size was not announced.
  FrameStatus Finish();

  // Sealed bytes that may still come: what the sealed size leaves, or the largest sealed size
  // while the first block has not told it.
  std::uint64_t remaining() const {
    return sealedSize_.value_or(SealedSize(kMaxPayloadSize)) - taken_;
  }

  // The payload's size once the first block is accepted, before that 0.
  std::uint64_t payloadSize() const { return payloadSize_; }

 private:
  bool OpenFirstBlock(std::vector<std::uint8_t>& out);
  void AppendOpened(std::span<const std::uint8_t, kBlockSize> block,
                    std::vector<std::uint8_t>& out);

  BlockTransformer decipher_;
  FrameOutput output_;
  std::optional<std::uint64_t> sealedSize_;  // when announced, or once the first block tells
  std::uint64_t taken_ = 0;
  std::uint64_t payloadSize_ = 0;
  std::uint64_t payloadLeft_ = 0;  // payload bytes still to come out
  FrameStatus status_ = FrameStatus::kOk;
  std::array<std::uint8_t, kBlockSize> pending_{};  // an unfinished block
  std::size_t pendingSize_ = 0;
};

}  // namespace sealing
