// How long Open and Save of a large UTF-8 or UTF-16 note take in the real editor, against the
// same text as a GBK note in the same run. Sizes: VANTREL_BENCH_MIB (default 16), a
// comma-separated list of MiB of the GBK document; VANTREL_BENCH_REPEAT runs of each (default
// 3), taken in turns.
#include <cstdio>
#include <string>
#include <vector>

#include "tests/e2e/scenario.h"
#include "tests/encoded_text.h"

namespace e2e {
namespace {

using vantrel::TextEncoding;
using vantrel::test::EncodedText;

constexpr std::chrono::minutes kLongStep{10};

struct Timings {
  std::vector<double> open;
  std::vector<double> save;
};

class EncodedDocument : public EditorTest, public testing::WithParamInterface<int> {};

TEST_P(EncodedDocument, OpenAndSaveAgainstTheSameTextInGbk) {
  const std::wstring text = MixedLines(static_cast<std::size_t>(GetParam()) << 20);
  const struct {
    const char* name;
    Bytes bytes;
  } notes[] = {{"GBK", Gbk(text)},
               {"UTF-8", EncodedText(text, TextEncoding::kUtf8)},
               {"UTF-8 BOM", EncodedText(text, TextEncoding::kUtf8WithMark)},
               {"UTF-16 LE", EncodedText(text, TextEncoding::kUtf16Le)}};
  std::vector<Timings> timings(std::size(notes));
  // Each Open follows a Save, so no save question comes between.
  for (int run = 0; run < BenchRepetitions(); ++run) {
    for (std::size_t i = 0; i < std::size(notes); ++i) {
      const std::wstring source = dir_.File(L"note" + std::to_wstring(i) + L".txt");
      const std::wstring saved = dir_.File(L"saved" + std::to_wstring(i) + L".txt");
      if (run == 0) {
        ASSERT_TRUE(WriteFileBytes(source, notes[i].bytes));
      }
      timings[i].open.push_back(TimeFileCommand(kLongStep, vantrel::kCmdOpen, source));
      timings[i].save.push_back(TimeFileCommand(kLongStep, vantrel::kCmdSave, saved, false));
      ASSERT_TRUE(SameBytes(ReadFileBytes(saved), notes[i].bytes)) << notes[i].name;
      DeleteFileW(saved.c_str());
    }
  }
  std::printf("[ bench ] %d MiB of GBK text (%zu characters), median of %d runs:\n", GetParam(),
              text.size(), BenchRepetitions());
  const double gbkOpen = Median(timings[0].open);
  const double gbkSave = Median(timings[0].save);
  for (std::size_t i = 0; i < std::size(notes); ++i) {
    std::printf("[ bench ]   %-9s %5.1f MiB: Open %6.2f s (%.2fx GBK), Save %5.2f s (%.2fx GBK)\n",
                notes[i].name, static_cast<double>(notes[i].bytes.size()) / (1 << 20),
                Median(timings[i].open), Median(timings[i].open) / gbkOpen, Median(timings[i].save),
                Median(timings[i].save) / gbkSave);
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes,
                         EncodedDocument,
                         testing::ValuesIn(BenchSizesInMiB("16")),
                         BenchSizeName);

}  // namespace
}  // namespace e2e
