/*
 * Turns look-up, text and kanji requests into JSON answers with an HTTP status. Each of the three
 * entry points checks the request's values first and answers 400 to a bad one, then has the answer
 * library do the search, tests its fault, and only then hands the result to small writers that
 * append to one JsonText. Those writers keep no state but the JsonText they are given, so the
 * order of the calls is the order of the output, and the keys are put in alphabetical order by
 * hand. A failure leaves as an ApiAnswer whose body is meant for the client and whose fault is
 * meant for the server.
 */
#include "serve/api/api.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

#include "answer/answer.h"
#include "answer/entry.h"
#include "base/number.h"
#include "format/edict_line.h"
#include "format/line_pieces.h"
#include "query/query.h"
#include "query/rank.h"
#include "query/split.h"
#include "reader/word_lines.h"
#include "serve/api/json_text.h"
#include "text/encoding.h"
#include "answer/text_answer.h"
#include "reading/hiragana.h"
#include "text/entry.h"

namespace serve {

using lookix::AppendEucJpAsUtf8;
using lookix::DictionarySet;
using lookix::Entry;
using lookix::IndexSet;
using lookix::IsUtf8;
using lookix::LeftOut;
using lookix::LineRef;
using lookix::LookUpQuery;
using lookix::LookupResult;
using lookix::QueryOptions;
using lookix::Rank;
using lookix::Romaji;
using lookix::Search;
using lookix::SearchKind;
using lookix::SearchKindName;
using lookix::Utf8ToEucJp;

namespace {

// Leaves the answer's fault at its default, Ok, so a request refused here gives the server nothing
// to log or act on.
ApiAnswer Bad(std::string_view why) { return {400, ErrorJson(why)}; }

// Writes a value only: the caller must have written the key before it. With no labels it is an
// empty array, so the key never stands without a value.
void LabelsJson(const std::vector<lookix::Label>& labels, JsonText& j) {
  j.BeginArray();
  for (const lookix::Label& l : labels)
    j.BeginObject()
        .Key("code")
        .String(l.code)
        .Key("words")
        .String(l.words)
        .EndObject();
  j.EndArray();
}

// An entry's senses: [{"glosses": [{"labels": [...], "text": "..."}],
// "labels": [{"code": "n", "words": "noun"}]}, ...].
void SensesJson(const lookix::Entry& e, JsonText& j) {
  // Labels appear at two levels: those of a gloss inside its own object, those of the whole sense
  // after the glosses array is closed.
  j.BeginArray();
  for (const lookix::Sense& sense : e.senses) {
    j.BeginObject().Key("glosses").BeginArray();
    for (const lookix::EntryGloss& g : sense.glosses) {
      j.BeginObject().Key("labels");
      LabelsJson(g.labels, j);
      // The conversion gives UTF-8 whatever the line holds.
      j.Key("text").Utf8String(g.text).EndObject();
    }
    j.EndArray().Key("labels");
    LabelsJson(sense.labels, j);
    j.EndObject();
  }
  j.EndArray();
}

// The entries of a search's answer.
void Results(const std::vector<lookix::Entry>& entries,
             const DictionarySet& set, JsonText& j) {
  j.BeginArray();
  for (const lookix::Entry& e : entries) {
    // The calls from here to the end of the object follow the alphabet (common, dictionary,
    // glosses, headword, labels, offset, part, reading, senses), so a new key has to go in at its
    // place, not at the end.
    j.BeginObject()
        .Key("common")
        .Bool(e.common)
        .Key("dictionary")
        .String(lookix::KindName(e.dictionary))
        .Key("glosses")
        .BeginArray();
    for (const std::string& gloss : e.fields) j.Utf8String(gloss);
    j.EndArray()
        .Key("headword")
        .Utf8String(e.headword)
        .Key("labels")
        .BeginObject();
    // The codes of its labels in words, as the page showed them before
    // the senses: kept for callers that read them.
    for (const lookix::Label& l : lookix::LabelsOf(e))
      j.Key(l.code).String(l.words);
    j.EndObject().Key("offset").Number(e.ref.offset);
    // The part is told only in a set of several, where an offset alone would not say which part's
    // file it counts in.
    if (!set.lone()) j.Key("part").String(e.part);
    j.Key("reading").Utf8String(e.reading).Key("senses");
    SensesJson(e, j);
    j.EndObject();
  }
  j.EndArray();
}

// A search's answer; its keys, as all the answers' keys, in alphabetical
// order.
void SearchJson(const lookix::SearchAnswer& answer, const DictionarySet& set,
                JsonText& j) {
  const Search& search = answer.search;
  const bool english = search.as == SearchKind::kEnglish;
  j.BeginObject().Key("as").String(SearchKindName(search.as));
  j.Key("key").String(search.key);
  // An English search has left_out and words even when they are empty; the other optional keys
  // below are written only when they have something to say. The English keys are written in two
  // places because the alphabet puts the results between them.
  if (english) {
    j.Key("left_out").BeginArray();
    for (const LeftOut& l : search.left_out)
      j.BeginObject()
          .Key("why")
          .String(l.why)
          .Key("word")
          .String(l.word)
          .EndObject();
    j.EndArray();
  }
  if (!search.not_indexed.empty())
    j.Key("not_indexed").String(search.not_indexed);
  if (search.rest) j.Key("rest").Bool(true);
  j.Key("results");
  Results(answer.entries, set, j);
  j.Key("start").Number(answer.start).Key("total").Number(answer.total);
  if (!search.via.empty()) j.Key("via").Strings(search.via);
  if (english) j.Key("words").Strings(search.words);
  j.EndObject();
}

// The sentence's words, as the search "split" that the API has always
// given them in.
void WordsJson(const lookix::Answer& a, JsonText& j) {
  j.BeginObject().Key("as").String("split").Key("key").String(a.sentence);
  j.Key("words").BeginArray();
  for (const lookix::TextWord& w : a.words) {
    j.BeginObject();
    // A piece without a key is one that no dictionary form was given for; it keeps its text, so
    // the sentence can still be put together from the list.
    if (!w.key.empty()) j.Key("key").String(w.key);
    j.Key("text").String(w.text);
    if (!w.via.empty()) j.Key("via").Strings(w.via);
    j.EndObject();
  }
  j.EndArray().EndObject();
}

}  // namespace

// Call it only with a failed status, as both callers do after testing ok(): whatever the cases do
// not name falls to the default and is told as damage, 500.
ApiAnswer FaultAnswer(const base::Status& fault) {
  ApiAnswer a;
  a.fault = fault;
  switch (fault.fault()) {
    case base::Fault::kInvalid:
      // The one case where the fault's own message reaches the client. The others send a fixed
      // text, and the detail stays in the fault.
      return {400, ErrorJson(fault.message()), fault};
    case base::Fault::kOutdated:
    case base::Fault::kMissing:
      a.status = 503;
      a.body = ErrorJson(kRebuilding);
      break;
    case base::Fault::kShortOfMemory:
      a.status = 503;
      a.body = ErrorJson(kShortOfMemory);
      break;
    case base::Fault::kTooMuchWork:
      a.status = 503;
      a.body = ErrorJson(kTooMuchWork);
      break;
    default:
      a.status = 500;
      a.body = ErrorJson(kDamaged);
      break;
  }
  return a;
}

// Every body in this file with a status other than 200 is made here, so a client can read all
// errors in one way.
std::string ErrorJson(std::string_view message) {
  JsonText j;
  j.BeginObject().Key("error").String(message).EndObject();
  return j.Take();
}

std::string MissingPartWords(std::string_view part) {
  return "the part " + std::string(part) +
         " of the set is missing or cannot be read: build the set again";
}

namespace {

// A flag's value: 1 or true, 0 or false; false for anything else.
bool Flag(const std::string& value, bool* on) {
  // The match is exact, so "TRUE" or an empty value is refused. *on is left as it was when the
  // result is false.
  if (value == "1" || value == "true") {
    *on = true;
  } else if (value == "0" || value == "false") {
    *on = false;
  } else {
    return false;
  }
  return true;
}

// What a look-up request asks, its values checked.
struct Asked {
  // The initial values are what an absent parameter means: the first 100 results, ranked, from all
  // the dictionaries.
  std::size_t start = 0;
  std::size_t limit = kDefaultLimit;
  bool ranked = true;
  bool contains = false;
  std::uint32_t kinds = lookix::kAllKinds;
};

// Reads the request's values into *asked; the answer to a bad one, or
// nothing when all are good.
std::optional<ApiAnswer> ReadAsked(const LookupParams& params, Asked* asked) {
  // Stops at the first bad value, when *asked may be filled in part; the caller must not use it
  // then.
  const std::string* query = params.query;
  if (query == nullptr || query->empty()) return Bad("the query is empty");
  // The limit counts bytes, not characters: at three bytes a kana, 85 kana (255 bytes) pass and 86
  // (258) do not. The literal 256 in the message must change with kMaxQueryBytes.
  if (query->size() > kMaxQueryBytes) {
    return Bad("the query is longer than 256 bytes");
  }
  if (!IsUtf8(*query)) return Bad("the query is not UTF-8");
  long limit = kDefaultLimit;
  if (params.limit != nullptr &&
      !base::ParseNumber(*params.limit, 1, kMaxLimit, &limit))
    return Bad("limit must be a number from 1 to 1000");
  // The upper bound is 4294967295. A start beyond the lines found is not refused here, as the
  // total is not yet known.
  long start = 0;
  if (params.start != nullptr &&
      !base::ParseNumber(*params.start, 0,
                         std::numeric_limits<std::uint32_t>::max(), &start))
    return Bad("start must be a number from 0 up");
  const std::string order = params.order == nullptr ? "rank" : *params.order;
  if (order != "rank" && order != "dictionary")
    return Bad("order must be rank or dictionary");
  // Both numbers have been held to ranges without negatives, so the casts to an unsigned type keep
  // their values.
  asked->start = static_cast<std::size_t>(start);
  asked->limit = static_cast<std::size_t>(limit);
  asked->ranked = order == "rank";
  if (params.contains != nullptr && !Flag(*params.contains, &asked->contains))
    return Bad("contains must be 1 or 0");
  if (params.dict != nullptr) {
    // The default has the bits of all kinds; without clearing it first, adding the named ones
    // would narrow nothing.
    asked->kinds = 0;
    std::string_view names = *params.dict;
    // Takes one name a turn. For "words,names" the comma is at 5: "words" is read, six characters
    // are dropped, and "names" is read as the rest, since substr up to npos takes all that is
    // left. A name given twice sets the same bit again; a comma at the end leaves an empty name
    // for ParseKind to judge.
    while (true) {
      const std::size_t comma = names.find(',');
      lookix::DictionaryKind kind;
      if (!lookix::ParseKind(names.substr(0, comma), &kind))
        return Bad("dict must name dictionaries: words, names or computing");
      asked->kinds |= lookix::KindBit(kind);
      // Must come before the prefix is removed: npos + 1 wraps round to 0, so nothing would be
      // dropped and the last name would be read for ever.
      if (comma == std::string_view::npos) break;
      names.remove_prefix(comma + 1);
    }
  }
  return std::nullopt;
}

}  // namespace

QueryOptions LookupOptions(std::uint32_t kinds, bool contains,
                           const lookix::Deinflector& deinflector) {
  QueryOptions options;
  options.kinds = kinds;
  options.contains = contains;
  options.romaji = Romaji::kAlso;
  // Only the address is kept, so the deinflector must outlive the options and every look-up made
  // with them.
  options.deinflector = &deinflector;
  // Dictionary forms are sought for every query, but the split into words is tried only when
  // nothing else is found.
  options.deinflect = lookix::Extra::kAlways;
  options.split = lookix::Extra::kIfNothingFound;
  return options;
}

ApiAnswer AnswerLookup(const LookupParams& params,
                       const lookix::Deinflector& deinflector,
                       DictionarySet& set,
                       lookix::SuggesterOnce* suggestions) {
  Asked asked;
  if (std::optional<ApiAnswer> bad = ReadAsked(params, &asked)) return *bad;
  // Runs only when the request names dictionaries. Without dict all the bits are set, and a set
  // that lacks one kind would otherwise refuse every plain query.
  for (int k = 0; k < lookix::kKinds && params.dict != nullptr; ++k) {
    const auto kind = static_cast<lookix::DictionaryKind>(k);
    if ((asked.kinds & lookix::KindBit(kind)) != 0 && !set.Has(kind))
      return Bad(std::string("there is no dictionary of ") +
                 lookix::KindName(kind) + " here");
  }
  const QueryOptions look =
      LookupOptions(asked.kinds, asked.contains, deinflector);
  lookix::AnswerOptions options;
  lookix::CopyLookUpOptions(look, &options);
  options.ranked = asked.ranked;
  options.start = asked.start;
  options.limit = asked.limit;
  options.suggestions = suggestions;
  // Bounds what one request may cost: 200000 lines and 4194304 bytes of entries. A query that
  // spends it comes back as a fault, which FaultAnswer tells as 503.
  options.budget = kServerBudget;
  const lookix::Answer a = lookix::AnswerQuery(*params.query, options, set);
  // Tested before any JSON is written, so a failed look-up never sends half an answer. Parts that
  // could not be read are no fault in this sense: they are listed below and the status stays 200.
  if (!a.fault.ok()) return FaultAnswer(a.fault);
  JsonText j;
  j.BeginObject();
  // The parts that could not be read, whose lines are not in the answer.
  if (!a.missing.empty()) {
    j.Key("missing").BeginArray();
    for (const lookix::MissingPart& m : a.missing)
      j.BeginObject()
          .Key("part")
          .String(m.name)
          .Key("why")
          .String(MissingPartWords(m.name))
          .EndObject();
    j.EndArray();
  }
  j.Key("query").String(*params.query).Key("searches").BeginArray();
  // Goes one step past the last search, so that the split can also stand at the end. With three
  // searches and words_at 1 the order is search 0, split, search 1, search 2; with words_at 3 the
  // split comes last, and the second test keeps the index within the vector.
  for (std::size_t i = 0; i <= a.searches.size(); ++i) {
    if (i == a.words_at && !a.words.empty()) WordsJson(a, j);
    if (i < a.searches.size()) SearchJson(a.searches[i], set, j);
  }
  j.EndArray();
  if (!a.suggestions.empty()) {
    j.Key("suggestions").BeginArray();
    for (const lookix::Suggestion& n : a.suggestions) j.String(n.text);
    j.EndArray();
  }
  j.EndObject();
  return {200, j.Take()};
}

namespace {

// The words of a text's answer into `j`: a word the dictionaries have with
// its key, its reading where its text holds a kanji, how it inflects; the
// pieces between in one {"text"} each.
void TextWords(const std::vector<lookix::TextWord>& words, JsonText& j) {
  // Collects neighbouring pieces that have neither key nor reading to show, so that "、" followed
  // by "「" comes out as the one object {"text": "、「"}.
  std::string plain;
  const auto flush = [&] {
    // Two words side by side have nothing between them; this keeps an empty text object from being
    // written there.
    if (plain.empty()) return;
    j.BeginObject().Key("text").String(plain).EndObject();
    plain.clear();
  };
  for (const lookix::TextWord& w : words) {
    // A word all in kana is its own reading, so its reading is left out. A piece with kanji and a
    // reading but no key still gets an object of its own, without "key".
    const bool read = !w.reading.empty() && lookix::HoldsKanji(w.text);
    if (w.key.empty() && !read) {
      plain += w.text;
      continue;
    }
    // The pieces gathered so far stand before this word in the text and must be written before it,
    // or the order of the text would be lost.
    flush();
    j.BeginObject();
    if (!w.key.empty()) j.Key("key").String(w.key);
    if (read) j.Key("reading").String(w.reading);
    j.Key("text").String(w.text);
    if (!w.via.empty()) j.Key("via").Strings(w.via);
    j.EndObject();
  }
  // Writes what follows the last word, such as a closing "。", which no later word would flush.
  flush();
}

}  // namespace

ApiAnswer AnswerText(std::string_view text, const lookix::TextCutter& texts,
                     DictionarySet& set) {
  if (!IsUtf8(text)) return Bad("the text is not UTF-8");
  std::size_t characters = 0;
  // Counts the bytes that are not UTF-8 continuation bytes (binary 10xxxxxx), which is one for
  // each character: "食べ" is E9 A3 9F E3 81 B9, of which E9 and E3 count, giving 2. It relies on
  // the UTF-8 check above. The mask keeps only the top two bits of the byte, so a signed char does
  // no harm.
  for (const char c : text) characters += (c & 0xC0) != 0x80;
  if (characters > kMaxTextCharacters)
    return Bad("the text is longer than 2000 characters");
  lookix::AnswerOptions options;
  options.texts = &texts;
  const lookix::Answer a = lookix::AnswerText(text, options, set);
  // MeCab failed on this text alone: the files are well, and no fault of
  // theirs is to be told.
  if (a.text_unread)
    return {500,
            ErrorJson("the text could not be read: " + a.fault.message()),
            base::Status::Ok()};
  // Must stay after the test of text_unread, which takes its message from the same fault: the
  // other way round, a text MeCab failed on would be told as a failure of the files.
  if (!a.fault.ok()) return FaultAnswer(a.fault);
  JsonText j;
  j.BeginObject();
  // The answer is still a 200: the words are there, and this key only warns that they were cut in
  // the simpler way.
  if (!a.longest_match_why.empty())
    j.Key("longest_match").String(
        "the words are the dictionary's longest matches, not read by MeCab: " +
        a.longest_match_why);
  j.Key("words").BeginArray();
  TextWords(a.words, j);
  j.EndArray().EndObject();
  return {200, j.Take()};
}

ApiAnswer AnswerKanji(const std::string* chars,
                      const lookix::Kanjidic* kanjidic,
                      const std::string& kanjidic_fault) {
  if (chars == nullptr || chars->empty()) return Bad("c is empty");
  if (!IsUtf8(*chars)) return Bad("c is not UTF-8");
  std::size_t characters = 0;
  for (const char c : *chars) characters += (c & 0xC0) != 0x80;
  if (characters > kMaxKanji) return Bad("c holds more than 32 characters");
  // Comes after the checks of c, so a bad request gets its 400 even where there is no KANJIDIC.
  // The client hears which package is needed; kanjidic_fault goes only into the status for the
  // server.
  if (kanjidic == nullptr) {
    return {503,
            ErrorJson("kanji details need KANJIDIC (the kanjidic package)"),
            base::Status::Missing(kanjidic_fault)};
  }
  std::vector<lookix::KanjiAnswer> found;
  base::Status s =
      lookix::AnswerKanji(*chars, *kanjidic, kMaxKanji, false, &found);
  JsonText j;
  j.BeginObject().Key("kanji").BeginArray();
  bool any = false;
  for (const lookix::KanjiAnswer& each : found) {
    if (!each.found) continue;
    any = true;
    const lookix::KanjiDetails& k = each.details;
    j.BeginObject();
    // Zero stands for a field the line does not have, so the key is left out rather than sent as
    // 0. The two helpers below do the same for an empty list and an empty text.
    const auto number = [&](const char* key, int n) {
      if (n != 0) j.Key(key).Number(static_cast<std::uint64_t>(n));
    };
    const auto list = [&](const char* key,
                          const std::vector<std::string>& all) {
      if (!all.empty()) j.Key(key).Strings(all);
    };
    // Each number with its words, as LOOKIX kanji says them.
    const auto words = [&](const char* key, const std::string& text) {
      if (!text.empty()) j.Key(key).String(text);
    };
    number("frequency", k.frequency);
    words("frequency_words", lookix::FrequencyWords(k.frequency));
    number("grade", k.grade);
    words("grade_words", lookix::GradeWords(k.grade));
    number("jlpt", k.jlpt);
    words("jlpt_words", lookix::JlptWords(k.jlpt));
    list("kun", k.kun);
    // The one key written without a test, so each record can be matched to its character whatever
    // else it lacks.
    j.Key("literal").String(k.literal);
    list("meanings", k.meanings);
    list("nanori", k.nanori);
    list("on", k.on);
    number("radical", k.radical);
    words("radical_words", lookix::RadicalWords(k.radical));
    number("strokes", k.strokes);
    j.EndObject();
  }
  j.EndArray().EndObject();
  if (!any) return {404, ErrorJson("KANJIDIC has none of these characters")};
  // Records may have been found before the read failed; the JSON built from them is dropped, since
  // the list could lack some characters without saying so.
  if (!s.ok()) return {503, ErrorJson("KANJIDIC changed while it was read"), s};
  return {200, j.Take()};
}

}  // namespace serve
