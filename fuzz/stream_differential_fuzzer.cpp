// The command-line tool's streaming seal and unseal, of known and of unknown length (a pipe),
// against the library's in-memory ones: the same input must give the same bytes and the same
// verdict, whatever the chunk size.
#include <array>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "sealing/seal.h"
#include "tools/stream_seal.h"

namespace {

using vantrel::tool::SpanReader;
using vantrel::tool::StreamStatus;
using vantrel::tool::VectorWriter;

// A stream gives what the in-memory call gives (which is empty on failure), and a refused
// stream writes nothing.
void RequireSameAsInMemory(StreamStatus status,
                           const std::vector<std::uint8_t>& out,
                           const std::vector<std::uint8_t>& expected) {
  Require((status == StreamStatus::kOk) == !expected.empty());
  if (status == StreamStatus::kOk)
    Require(out == expected);
  if (status == StreamStatus::kRefused)
    Require(out.empty());
}

void CheckUnseal(const FuzzInput& input, std::size_t chunkSize) {
  SpanReader in(input.data);
  VectorWriter out;
  const StreamStatus status =
      vantrel::tool::StreamUnseal(in, out, input.password, input.data.size(), chunkSize);
  const auto expected = sealing::unseal(input.data, input.password);
  RequireSameAsInMemory(status, out.bytes(), expected);
}

void CheckSeal(const FuzzInput& input, std::size_t chunkSize) {
  SpanReader in(input.data);
  VectorWriter out;
  const StreamStatus status =
      vantrel::tool::StreamSeal(in, out, input.password, input.data.size(), chunkSize);
  const auto expected = sealing::seal(input.data, input.password);
  RequireSameAsInMemory(status, out.bytes(), expected);
}

void CheckUnsizedUnseal(const FuzzInput& input, std::size_t chunkSize) {
  SpanReader in(input.data);
  VectorWriter out;
  const StreamStatus status =
      vantrel::tool::StreamUnsealUnsized(in, out, input.password, chunkSize);
  const auto expected = sealing::unseal(input.data, input.password);
  RequireSameAsInMemory(status, out.bytes(), expected);
}

// The first block comes back apart from the rest, because it is known only at the end.
void CheckUnsizedSeal(const FuzzInput& input, std::size_t chunkSize) {
  SpanReader in(input.data);
  VectorWriter rest;
  std::array<std::uint8_t, 8> first{};
  const StreamStatus status =
      vantrel::tool::StreamSealUnsized(in, rest, input.password, first, chunkSize);
  const auto expected = sealing::seal(input.data, input.password);
  Require((status == StreamStatus::kOk) == !expected.empty());
  if (status != StreamStatus::kOk) {
    Require(rest.bytes().empty());
    return;
  }
  std::vector<std::uint8_t> whole(first.begin(), first.end());
  whole.insert(whole.end(), rest.bytes().begin(), rest.bytes().end());
  Require(whole == expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const FuzzInput input = SplitFuzzInput(bytes, size);
  // Small chunks put block and prefix boundaries everywhere a short input can reach.
  const std::size_t chunkSize = 8 * (std::size_t{input.selector} + 1);
  CheckUnseal(input, chunkSize);
  CheckSeal(input, chunkSize);
  CheckUnsizedUnseal(input, chunkSize);
  CheckUnsizedSeal(input, chunkSize);
  return 0;
}
