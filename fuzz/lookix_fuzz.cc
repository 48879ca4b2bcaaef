// LOOKIX on any bytes: a dictionary and two index files cut from the input
// (two 4-byte lengths, then the three files). Every look-up (of inflected
// words and sentences too) and the check must give an answer or a clear
// error, never a crash or a read outside a file. The check reports the
// same on one thread and on several.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/coding.h"
#include "base/mapped_file.h"
#include "check/check.h"
#include "fuzz/fuzz_util.h"
#include "query/query.h"
#include "reader/index_files.h"
#include "reader/lookup.h"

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
  std::size_t dict_len = base::DecodeFixed32(data) % (size - 8 + 1);
  std::size_t rest = size - 8 - dict_len;
  std::size_t english_len = base::DecodeFixed32(data + 4) % (rest + 1);
  const std::uint8_t* p = data + 8;
  fuzz_util::WriteFile("EDICT", p, dict_len);
  fuzz_util::WriteFile("E.DIC", p + dict_len, english_len);
  fuzz_util::WriteFile("J.DIC", p + dict_len + english_len, rest - english_len);

  base::MappedFile dict;
  if (dict.Open("EDICT", "").ok()) {
    lookix::EnglishIndexFile english;
    if (english.Open("E.DIC").ok()) {
      for (const char* w : kEnglish) {
        lookix::LookupResult r;
        (void)lookix::LookUpEnglish(w, dict.bytes(), english.index(), &r);
      }
    }
    lookix::JapaneseIndexFile japanese;
    if (japanese.Open("J.DIC").ok()) {
      for (const char* q : kJapanese) {
        for (bool contains : {false, true}) {
          lookix::LookupResult r;
          (void)lookix::LookUpJapanese(q, {contains, contains}, dict.bytes(),
                                       japanese.index(), &r);
        }
      }
    }
  }
  // Inflected words and sentences: the dictionary forms and words looked
  // up through whatever the files hold.
  {
    const lookix::Deinflector deinflector;
    lookix::QueryOptions options;
    options.romaji = lookix::Romaji::kAlso;
    options.deinflector = &deinflector;
    options.deinflect = lookix::Extra::kAlways;
    options.split = lookix::Extra::kAlways;
    lookix::DictionarySet files(
        lookix::LoneDictionary({"EDICT", "E.DIC", "J.DIC"}));
    for (const char* q :
         {"食べさせられなかった", "私は猫が好きです", "tabeta", "きた", "猫"}) {
      std::vector<lookix::Search> searches;
      (void)lookix::LookUpQuery(lookix::ReadQuery(q), options, files,
                                &searches);
    }
  }
  // The check on one thread and on slices of a line or two: the same
  // report.
  std::string reports[2];
  int statuses[2];
  for (int i = 0; i < 2; ++i) {
    char* text = nullptr;
    std::size_t length = 0;
    std::FILE* out = open_memstream(&text, &length);
    fuzz_util::Require(out != nullptr, "no memory for the report");
    statuses[i] = lookix::Check({"EDICT", "E.DIC", "J.DIC"}, out, out,
                                {i == 0 ? 1 : 3, 16});
    std::fclose(out);
    reports[i].assign(text, length);
    std::free(text);
  }
  fuzz_util::Require(statuses[0] >= 0 && statuses[0] <= 2,
                     "check gave no status");
  fuzz_util::Require(statuses[0] == statuses[1] && reports[0] == reports[1],
                     "the check differs with the number of threads");
  return 0;
}
