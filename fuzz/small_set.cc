/*
 * Prepares one sample dictionary, its two indexes and a KANJIDIC file on first use, then hands out
 * the same set for the rest of the process.
 */
#include "fuzz/small_set.h"

#include <unistd.h>

#include "fuzz/fuzz_util.h"
#include "glosix/english_builder.h"
#include "kantix/japanese_builder.h"

namespace fuzz_util {

namespace {

void Copy(const char* from, const std::string& to) {
  const std::string bytes = ReadFile(from);
  // ReadFile gives an empty string for a missing file, so this catches both a missing and an empty
  // one.
  Require(!bytes.empty(), "a file of the small set is missing");
  WriteFile(to, reinterpret_cast<const std::uint8_t*>(bytes.data()),
            bytes.size());
}

}  // namespace

const SmallSet& BuildSmallSet() {
  static const SmallSet* set = [] {
    EnterScratchDirectory();
    char here[4096];
    Require(::getcwd(here, sizeof here) != nullptr, "no scratch directory");
    const std::string dir = std::string(here) + "/";
    auto* s =
        new SmallSet{{dir + "EDICT", dir + "GLOSIX.DIC", dir + "KANTIX.DIC"},
                     dir + "KANJIDIC"};
    // The directory has already changed, so a relative sample path would be looked up in the
    // scratch directory. Both builds below read this copy as EDICT.
    Copy(SAMPLE_DICTIONARY, s->files.dictionary);
    Copy(SAMPLE_KANJIDIC, s->kanjidic);
    Require(
        glosix::BuildEnglishIndex(Request("GLOSIX.DIC"), false, Silent()).ok(),
        "the sample's English index");
    Require(kantix::BuildJapaneseIndex(Request("KANTIX.DIC"), Silent()).ok(),
            "the sample's Japanese index");
    return s;
  }();
  return *set;
}

}  // namespace fuzz_util
