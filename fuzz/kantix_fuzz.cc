// A dictionary in, the Japanese index out: no crash, and a file of the
// layout whose Leads, lists and kana runs stay inside the dictionary.
#include <cstdint>

#include "fuzz/fuzz_util.h"
#include "kantix/build.h"
#include "kantix/japanese_index.h"
#include "store/bucket_store.h"
#include "store/coding.h"
#include "store/layout.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  fuzz_util::EnterScratchDirectory();
  fuzz_util::WriteFile("EDICT", data, size);
  store::Status s = kantix::BuildJapaneseIndex(
      "EDICT", "KANTIX.DIC", store::kDefaultStoreBudget, fuzz_util::Silent());
  fuzz_util::Require(s.ok(), "a one-pass build failed");
  std::string file = fuzz_util::ReadFile("KANTIX.DIC");
  auto records = fuzz_util::Records(file, kantix::kJapaneseTableEntries,
                                    kantix::kKanjiRecords, kantix::kLeadBytes);
  for (const auto& r : records) {
    std::uint32_t lead = store::DecodeFixed24(
        reinterpret_cast<const std::uint8_t*>(r.prefix.data()));
    fuzz_util::Require(lead <= size, "Lead past the dictionary");
    for (std::size_t i = 0; i < r.offsets.size(); ++i) {
      fuzz_util::Require(r.offsets[i] < size, "offset past the dictionary");
      fuzz_util::Require(i == 0 || r.offsets[i] > r.offsets[i - 1],
                         "list not ascending");
    }
  }
  fuzz_util::Require(records.back().offsets.empty(), "record 6399 has a list");
  // The kana section: whole records, each range inside the dictionary.
  const auto* p = reinterpret_cast<const std::uint8_t*>(file.data());
  auto entry = [&](int i) {
    return store::UnbiasedOffset(store::DecodeFixed32(p + 4 * i));
  };
  for (int g = 0; g + 1 < kantix::kKanaGroups; ++g) {
    std::uint32_t begin = entry(kantix::kFirstKanaEntry + g);
    std::uint32_t end = entry(kantix::kFirstKanaEntry + g + 1);
    fuzz_util::Require(
        begin <= end && end <= file.size() && (end - begin) % 6 == 0,
        "kana group of a wrong size");
    for (std::uint32_t at = begin; at < end; at += 6) {
      std::uint32_t start = store::DecodeFixed24(p + at),
                    stop = store::DecodeFixed24(p + at + 3);
      fuzz_util::Require(start < stop && start < size,
                         "kana run outside the dictionary");
    }
  }
  fuzz_util::Require(
      file.size() - entry(kantix::kJapaneseTableEntries - 1) == 62,
      "the notice does not follow the last group");
  const std::string notice(kantix::kTrailingNotice,
                           sizeof kantix::kTrailingNotice - 1);
  fuzz_util::Require(
      file.size() >= notice.size() &&
          file.compare(file.size() - notice.size(), notice.size(), notice) == 0,
      "no notice at the end");
  return 0;
}
