// A dictionary in, the Japanese index out: no crash, and a file of the
// layout whose Leads, lists and kana runs stay inside the dictionary.
#include <cstdint>

#include "base/coding.h"
#include "format/japanese_index.h"
#include "format/layout.h"
#include "fuzz/fuzz_util.h"
#include "kantix/japanese_builder.h"

// Builds a Japanese index from the input and walks the resulting file from front to back: kanji
// records, then kana groups, then the closing notice. A build that fails is itself a finding,
// whatever the bytes. The record loop comes first for a reason: RecordBytes proves that the whole
// offset table is present, and the kana part then decodes table entries without a length check of
// its own.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  fuzz_util::EnterScratchDirectory();
  fuzz_util::WriteFile("EDICT", data, size);
  base::Status s = kantix::BuildJapaneseIndex(fuzz_util::Request("KANTIX.DIC"),
                                              fuzz_util::Silent());
  fuzz_util::Require(s.ok(), "a one-pass build failed");
  const std::string file = fuzz_util::ReadFile("KANTIX.DIC");
  for (std::size_t k = 0; k < format::kKanjiRecords; ++k) {
    const std::string_view record = fuzz_util::RecordBytes(
        file, format::kJapaneseTableEntries, k, format::kLeadBytes);
    // A Lead may equal the dictionary's size, while a list offset must stay below it.
    fuzz_util::Require(base::DecodeFixed24(record, 0) <= size,
                       "Lead past the dictionary");
    std::uint32_t before = 0;
    for (std::size_t at = format::kLeadBytes; at < record.size(); at += 3) {
      const std::uint32_t offset = base::DecodeFixed24(record, at);
      fuzz_util::Require(offset < size, "offset past the dictionary");
      // The first offset has nothing before it and may be 0; each later one must be strictly
      // greater, so a repeat is a finding too.
      fuzz_util::Require(at == format::kLeadBytes || offset > before,
                         "list not ascending");
      before = offset;
    }
    // Only the last record is held to this: it must consist of its Lead alone.
    fuzz_util::Require(
        k + 1 < format::kKanjiRecords || record.size() == format::kLeadBytes,
        "record 6399 has a list");
  }
  // The kana section: whole records, each range inside the dictionary.
  const auto* p = reinterpret_cast<const std::uint8_t*>(file.data());
  auto entry = [&](int i) {
    return format::UnbiasedOffset(base::DecodeFixed32(p + 4 * i));
  };
  // Group g lies between entries g and g + 1 of the kana part, so the loop stops one short of the
  // entry count.
  for (int g = 0; g + 1 < format::kKanaGroups; ++g) {
    std::uint32_t begin = entry(format::kFirstKanaEntry + g);
    std::uint32_t end = entry(format::kFirstKanaEntry + g + 1);
    fuzz_util::Require(
        begin <= end && end <= file.size() && (end - begin) % 6 == 0,
        "kana group of a wrong size");
    // Each record is two 3-byte offsets, start then stop; a group of 12 bytes holds two. The check
    // on whole sixes above keeps these reads inside the group.
    for (std::uint32_t at = begin; at < end; at += 6) {
      std::uint32_t start = base::DecodeFixed24(p + at),
                    stop = base::DecodeFixed24(p + at + 3);
      fuzz_util::Require(start < stop && start < size,
                         "kana run outside the dictionary");
    }
  }
  // The last table entry marks where the kana groups end, and exactly 62 bytes must follow it.
  fuzz_util::Require(
      file.size() - entry(format::kJapaneseTableEntries - 1) == 62,
      "the notice does not follow the last group");
  // The size less one leaves out the terminating NUL, which is not part of the file.
  const std::string notice(format::kTrailingNotice,
                           sizeof format::kTrailingNotice - 1);
  fuzz_util::Require(
      file.size() >= notice.size() &&
          file.compare(file.size() - notice.size(), notice.size(), notice) == 0,
      "no notice at the end");
  return 0;
}
