// A dictionary in, the English index out: no crash, and a file of the
// layout with every list ascending over the dictionary's line starts.
#include <cstdint>

#include "format/english_index.h"
#include "fuzz/fuzz_util.h"
#include "glosix/english_builder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  fuzz_util::EnterScratchDirectory();
  fuzz_util::WriteFile("EDICT", data, size);
  base::Status s = glosix::BuildEnglishIndex(
      fuzz_util::Request("GLOSIX.DIC"), size % 2 == 1, fuzz_util::Silent());
  fuzz_util::Require(s.ok(), "a one-pass build failed");
  std::string file = fuzz_util::ReadFile("GLOSIX.DIC");
  auto records = fuzz_util::Records(file, format::kEnglishTableEntries,
                                    format::kEnglishBuckets, 0);
  for (const auto& r : records) {
    for (std::size_t i = 0; i < r.offsets.size(); ++i) {
      fuzz_util::Require(r.offsets[i] < size, "offset past the dictionary");
      fuzz_util::Require(i == 0 || r.offsets[i] > r.offsets[i - 1],
                         "list not ascending");
    }
  }
  return 0;
}
