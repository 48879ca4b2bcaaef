// A dictionary in, the English index out: no crash, and a file of the
// layout with every list ascending over the dictionary's line starts.
#include <cstdint>

#include "base/coding.h"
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
  const std::string file = fuzz_util::ReadFile("GLOSIX.DIC");
  for (std::size_t k = 0; k < format::kEnglishBuckets; ++k) {
    const std::string_view list =
        fuzz_util::RecordBytes(file, format::kEnglishTableEntries, k, 0);
    std::uint32_t before = 0;
    for (std::size_t at = 0; at < list.size(); at += 3) {
      const std::uint32_t offset = base::DecodeFixed24(list, at);
      fuzz_util::Require(offset < size, "offset past the dictionary");
      fuzz_util::Require(at == 0 || offset > before, "list not ascending");
      before = offset;
    }
  }
  return 0;
}
