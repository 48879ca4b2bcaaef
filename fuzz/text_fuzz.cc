// The text reader (POST /api/text) on any bytes, over the sample
// dictionary: 200 with JSON whose pieces, one after the other, are the text
// itself, or 400 for a text it refuses; never a crash, and never a fault of
// the files (503), which do not change.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "fuzz/fuzz_util.h"
#include "fuzz/small_set.h"
#include "query/deinflect.h"
#include "reader/dictionary_set.h"
#include "reading/text_reader.h"
#include "serve/api/api.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  static const lookix::Deinflector* deinflector = new lookix::Deinflector;
  // MeCab with its own configuration's dictionary, as the server reads.
  static const lookix::TextReader* texts =
      new lookix::TextReader(std::string(), *deinflector);
  static lookix::DictionarySet* files = new lookix::DictionarySet(
      lookix::LoneDictionary(fuzz_util::BuildSmallSet().files));
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const serve::ApiAnswer a = serve::AnswerText(text, *texts, *files);
  fuzz_util::Require(a.status == 200 || a.status == 400,
                     "a text answered neither 200 nor 400");
  const nlohmann::json j = nlohmann::json::parse(a.body, nullptr, false);
  fuzz_util::Require(!j.is_discarded() && j.is_object(),
                     "an answer that is no JSON object");
  if (a.status != 200 || !j.contains("words") || !j["words"].is_array())
    return 0;
  std::string pieces;
  for (const nlohmann::json& w : j["words"]) {
    fuzz_util::Require(
        w.is_object() && w.contains("text") && w["text"].is_string(),
        "a piece of the text without its text");
    pieces += w["text"].get<std::string>();
  }
  fuzz_util::Require(pieces == text, "the pieces are not the text");
  return 0;
}
