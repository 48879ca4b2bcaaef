// KANJIDIC on any bytes: each line read or skipped, never a crash or a
// read outside the file; a kanji found is one of the file's.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/fuzz_util.h"
#include "kanjidic/kanjidic.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  fuzz_util::EnterScratchDirectory();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (std::size_t at = 0; at <= bytes.size();) {
    std::size_t lf = bytes.find('\n', at);
    if (lf == std::string_view::npos) lf = bytes.size();
    lookix::KanjiDetails details;
    (void)lookix::ParseKanjiLine(bytes.substr(at, lf - at), &details);
    at = lf + 1;
  }
  fuzz_util::WriteFile("KANJIDIC", data, size);
  lookix::Kanjidic kanjidic;
  if (kanjidic.Open("KANJIDIC").ok()) {
    // 本, 亜, a supplementary kanji, a lone lead byte, the first bytes.
    for (const std::string& k :
         {std::string("\xcb\xdc"), std::string("\xb0\xa1"),
          std::string("\x8f\xb0\xa1"), std::string("\xcb"),
          std::string(bytes.substr(0, 2))}) {
      lookix::KanjiDetails details;
      if (kanjidic.Find(k, &details) && details.literal.empty()) std::abort();
    }
  }
  return 0;
}
