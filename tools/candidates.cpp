#include "tools/candidates.h"

namespace vantrel::tool {

std::size_t KeyStream::SearchNext(const sealing::KeySearch& search,
                                  std::uint64_t end,
                                  std::vector<std::uint64_t>& found) {
  keys_.resize(kBatchesPerCall * search.batchSize());
  const std::size_t count = Next(keys_, end);
  accepted_.clear();
  Test(search, std::span(keys_).first(count), accepted_);
  for (const std::size_t i : accepted_)
    found.push_back(NumberOf(i));
  return count;
}

void KeyStream::Test(const sealing::KeySearch& search,
                     std::span<const sealing::FoldedKey> keys,
                     std::vector<std::size_t>& accepted) {
  search.Test(keys, accepted);
}

}  // namespace vantrel::tool
