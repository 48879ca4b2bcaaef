// The deinflector (on EUC-JP) and the romaji reading on any bytes: no crash,
// chains no longer than the bound, no more forms than the bound, and no form
// empty, whatever rules the text lets combine.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "query/deinflect.h"
#include "text/encoding.h"
#include "text/romaji.h"

namespace {

void Check(const lookix::Deinflector& d, std::string_view text) {
  const auto found = d.Deinflect(text);
  if (found.size() > lookix::Deinflector::kMaxForms) std::abort();
  for (const lookix::Inflection& i : found) {
    if (i.form.empty() ||
        i.via.size() > static_cast<std::size_t>(lookix::Deinflector::kMaxSteps))
      std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  static const lookix::Deinflector* deinflector = new lookix::Deinflector;
  if (!deinflector->table_fault().empty()) std::abort();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Check(*deinflector, text);
  std::string kana, euc, bad;
  if (lookix::RomajiToHiragana(text, &kana) &&
      lookix::Utf8ToEucJp(kana, &euc, &bad))
    Check(*deinflector, euc);
  return 0;
}
