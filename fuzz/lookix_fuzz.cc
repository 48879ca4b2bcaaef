// LOOKIX on any bytes: a dictionary and two index files cut from the input
// (two 4-byte lengths, then the three files). Every look-up and the check
// must give an answer or a clear error, never a crash or a read outside a
// file.
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/fuzz_util.h"
#include "lookix/check.h"
#include "lookix/index_files.h"
#include "lookix/lookup.h"
#include "store/coding.h"

namespace {

const char* const kEnglish[] = {"water", "cat", "japan", "zzz", "Sake"};
// 水, 日本, ねこ, ネコ, が, に, 熙, ａ (no index), a lone lead byte
const char* const kJapanese[] = {
    "\xbf\xe5",         "\xc6\xfc\xcb\xdc", "\xa4\xcd\xa4\xb3",
    "\xa5\xcd\xa5\xb3", "\xa4\xac",         "\xa4\xcb",
    "\xf4\xa6",         "\xa3\xe1",         "\xc6"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  fuzz_util::EnterScratchDirectory();
  if (size < 8) return 0;
  std::size_t dict_len = store::DecodeFixed32(data) % (size - 8 + 1);
  std::size_t rest = size - 8 - dict_len;
  std::size_t english_len = store::DecodeFixed32(data + 4) % (rest + 1);
  const std::uint8_t* p = data + 8;
  fuzz_util::WriteFile("EDICT", p, dict_len);
  fuzz_util::WriteFile("E.DIC", p + dict_len, english_len);
  fuzz_util::WriteFile("J.DIC", p + dict_len + english_len, rest - english_len);

  lookix::MappedFile dict;
  if (dict.Open("EDICT").ok()) {
    lookix::EnglishIndexFile english;
    if (english.Open("E.DIC").ok()) {
      for (const char* w : kEnglish) {
        lookix::LookupResult r;
        (void)lookix::LookUpEnglish(w, dict.bytes(), english, &r);
      }
    }
    lookix::JapaneseIndexFile japanese;
    if (japanese.Open("J.DIC").ok()) {
      for (const char* q : kJapanese) {
        for (bool contains : {false, true}) {
          lookix::LookupResult r;
          (void)lookix::LookUpJapanese(q, contains, dict.bytes(), japanese, &r);
        }
      }
    }
  }
  static std::FILE* null = std::fopen("/dev/null", "w");
  int status = lookix::Check({"EDICT", "E.DIC", "J.DIC"}, null, null);
  fuzz_util::Require(status >= 0 && status <= 2, "check gave no status");
  return 0;
}
