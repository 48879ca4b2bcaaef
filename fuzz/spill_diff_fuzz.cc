// One dictionary built in one pass and through run files with a small
// budget (from the first input byte): both indexes must agree, but for an
// offset repeated side by side where a spill fell between two adds. Or
// built with one thread and with many, in slices of a few bytes (an
// eighth of the input at least), in one pass or spilled (all from the
// first byte too): the same files and the same console bytes. The input's
// length chooses which.
#include <algorithm>
#include <cstdint>
#include <string>

#include "base/coding.h"
#include "format/english_index.h"
#include "format/japanese_index.h"
#include "format/layout.h"
#include "fuzz/fuzz_util.h"
#include "glosix/english_builder.h"
#include "kantix/japanese_builder.h"

namespace {

bool TooManyRuns(const base::Status& s) {
  return s.message() == "Too many temporary files!";
}

void Compare(const std::string& one_pass, const std::string& spilled,
             std::size_t entries, std::size_t records, std::size_t prefix) {
  for (std::size_t k = 0; k < records; ++k) {
    const std::string_view a =
        fuzz_util::RecordBytes(one_pass, entries, k, prefix);
    const std::string_view b =
        fuzz_util::RecordBytes(spilled, entries, k, prefix);
    if (a == b) continue;
    fuzz_util::Require(a.substr(0, prefix) == b.substr(0, prefix),
                       "prefixes differ");
    fuzz_util::Require(
        fuzz_util::Offsets(a.substr(prefix)) ==
            fuzz_util::WithoutRepeats(fuzz_util::Offsets(b.substr(prefix))),
        "lists differ by more than repeats");
  }
}

// One thread against many, with a store of `budget`: the files and the
// console bytes are equal.
void CompareThreads(int threads, std::size_t slice, std::size_t budget) {
  std::string files[2], console[2];
  for (int i = 0; i < 2; ++i) {
    const int n = i == 0 ? 1 : threads;
    console[i] = fuzz_util::Captured([&](base::Console& c) {
      base::Status s = glosix::BuildEnglishIndex(
          fuzz_util::Request("t.e", budget, n, slice), false, c);
      if (s.ok()) {
        s = kantix::BuildJapaneseIndex(
            fuzz_util::Request("t.j", budget, n, slice), c);
      }
      if (!s.ok()) c.Write(s.message());
    });
    files[i] = fuzz_util::ReadFile("t.e") + fuzz_util::ReadFile("t.j");
  }
  fuzz_util::Require(files[0] == files[1], "threads change the index files");
  fuzz_util::Require(console[0] == console[1],
                     "threads change the console bytes");
}

// One pass against run files of `budget` bytes: the same lists but for
// repeats, the same kana section.
void CompareSpilled(std::size_t budget) {
  base::Console& console = fuzz_util::Silent();
  base::Status s =
      glosix::BuildEnglishIndex(fuzz_util::Request("one.e"), false, console);
  fuzz_util::Require(s.ok(), "one-pass English build failed");
  s = glosix::BuildEnglishIndex(fuzz_util::Request("spilled.e", budget), false,
                                console);
  if (s.ok()) {
    Compare(fuzz_util::ReadFile("one.e"), fuzz_util::ReadFile("spilled.e"),
            format::kEnglishTableEntries, format::kEnglishBuckets, 0);
  } else {
    fuzz_util::Require(TooManyRuns(s), "spilled English build failed");
  }

  s = kantix::BuildJapaneseIndex(fuzz_util::Request("one.j"), console);
  fuzz_util::Require(s.ok(), "one-pass Japanese build failed");
  s = kantix::BuildJapaneseIndex(fuzz_util::Request("spilled.j", budget),
                                 console);
  if (s.ok()) {
    std::string a = fuzz_util::ReadFile("one.j"),
                b = fuzz_util::ReadFile("spilled.j");
    Compare(a, b, format::kJapaneseTableEntries, format::kKanjiRecords,
            format::kLeadBytes);
    // Past the kanji records the two files hold the same kana section and
    // notice.
    auto kana_section = [](const std::string& f) {
      const auto* p = reinterpret_cast<const std::uint8_t*>(f.data());
      return f.substr(format::UnbiasedOffset(
          base::DecodeFixed32(p + 4 * format::kFirstKanaEntry)));
    };
    fuzz_util::Require(kana_section(a) == kana_section(b),
                       "kana sections differ");
  } else {
    fuzz_util::Require(TooManyRuns(s), "spilled Japanese build failed");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  fuzz_util::EnterScratchDirectory();
  if (size == 0) return 0;
  const std::size_t budget = 3 + 3 * static_cast<std::size_t>(data[0]);
  fuzz_util::WriteFile("EDICT", data + 1, size - 1);
  // A slice keeps a store of every bucket: a few of them, at places that
  // move with the input's length and first byte, cut a small dictionary
  // as finely as many.
  const std::size_t slice = std::max<std::size_t>(1 + data[0] / 15, size / 8);
  const int threads = 2 + data[0] % 3;
  // Each input makes one of the three comparisons, by its length: four
  // builds an input, and each comparison as often as the others.
  switch (size % 3) {
    case 0:
      CompareThreads(threads, slice, fuzz_util::kStoreBudget);
      break;
    case 1:
      CompareThreads(threads, slice, budget);
      break;
    default:
      CompareSpilled(budget);
  }
  return 0;
}
