// One dictionary built in one pass and through run files with a small
// budget (from the first input byte): both indexes must agree, but for an
// offset repeated side by side where a spill fell between two adds. And
// built with one thread and with many, in slices of a few bytes, in one
// pass and spilled (all from the first byte too): the same files and the
// same console bytes.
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
  auto a = fuzz_util::Records(one_pass, entries, records, prefix);
  auto b = fuzz_util::Records(spilled, entries, records, prefix);
  for (std::size_t k = 0; k < records; ++k) {
    fuzz_util::Require(a[k].prefix == b[k].prefix, "prefixes differ");
    fuzz_util::Require(a[k].offsets == fuzz_util::WithoutRepeats(b[k].offsets),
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  fuzz_util::EnterScratchDirectory();
  if (size == 0) return 0;
  const std::size_t budget = 3 + 3 * static_cast<std::size_t>(data[0]);
  fuzz_util::WriteFile("EDICT", data + 1, size - 1);
  base::Console& console = fuzz_util::Silent();
  CompareThreads(2 + data[0] % 15, 1 + data[0] / 15, fuzz_util::kStoreBudget);
  CompareThreads(2 + data[0] % 15, 1 + data[0] / 15, budget);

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
  return 0;
}
