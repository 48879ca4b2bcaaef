/*
 * Turns look-up, text and kanji requests into JSON answers with an HTTP status. AnswerLookup
 * checks the values through ReadAsked, runs LookUpQuery and writes each search with SearchJson and
 * Results; AnswerText cuts a text into words through RunWords; AnswerKanji gives the details of
 * single characters. A bad request ends in a 400 before any look-up. The files may change while
 * they are read, so AfterRead is asked once the results are written, and on a fault the JSON built
 * so far is dropped for a 503. The fault's own message goes into the answer's third field, not
 * into the body.
 */
#include "serve/api.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

#include "base/number.h"
#include "format/edict_line.h"
#include "format/line_pieces.h"
#include "query/query.h"
#include "query/rank.h"
#include "query/split.h"
#include "reader/word_lines.h"
#include "serve/json_text.h"
#include "text/encoding.h"
#include "answer/entry.h"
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

ApiAnswer Bad(std::string_view why) { return {400, ErrorJson(why), {}}; }

// The results [start, start + limit) of `lines`, lines of `set`.
void Results(const std::vector<LineRef>& lines, const DictionarySet& set,
             std::size_t start, std::size_t limit, JsonText& j) {
  j.BeginArray();
  Entry e;
  for (std::size_t i = start; i < lines.size() && i - start < limit; ++i) {
    const LineRef ref = lines[i];
    const DictionarySet::Part& part = set.part(ref.part);
    lookix::ParseLine(set.Line(ref), &e);
    j.BeginObject()
        .Key("common")
        .Bool(e.common)
        .Key("dictionary")
        .String(lookix::KindName(part.kind))
        .Key("glosses")
        .BeginArray();
    // The conversion gives UTF-8 whatever the line holds.
    for (const std::string& gloss : e.fields) j.Utf8String(gloss);
    j.EndArray()
        .Key("headword")
        .Utf8String(e.headword)
        .Key("labels")
        .BeginObject();
    // The codes of its labels in words, as the page shows them.
    for (const lookix::Label& l : lookix::LabelsOf(e))
      j.Key(l.code).String(l.words);
    j.EndObject().Key("offset").Number(ref.offset);
    if (!set.lone()) j.Key("part").String(part.name);
    j.Key("reading").Utf8String(e.reading).EndObject();
  }
  j.EndArray();
}

// A search's answer; its keys, as all the answers' keys, in alphabetical
// order.
void SearchJson(const Search& search, const DictionarySet& set, bool ranked,
                std::size_t start, std::size_t limit, JsonText& j) {
  // A copy, because Rank reorders the lines and the search is const. Rank is given the end of the
  // page as its count: for start 20 and limit 10 that is 30, the lines before the page included,
  // as they decide which ones fall on it.
  std::vector<LineRef> lines = search.lines;
  if (ranked) Rank(search, set, &lines, start + limit);
  const bool english = search.as == SearchKind::kEnglish;
  j.BeginObject().Key("as").String(SearchKindName(search.as));
  j.Key("key").String(search.key);
  // A split has words in place of results, so start and limit play no part here and the object
  // ends without "results", "start" or "total". A word without a key is plain text between the
  // words found.
  if (search.as == SearchKind::kSplit) {
    j.Key("words").BeginArray();
    for (const lookix::TextWord& w : search.split) {
      j.BeginObject();
      if (!w.key.empty()) j.Key("key").String(w.key);
      j.Key("text").String(w.text);
      if (!w.via.empty()) j.Key("via").Strings(w.via);
      j.EndObject();
    }
    j.EndArray().EndObject();
    return;
  }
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
  j.Key("results");
  Results(lines, set, start, limit, j);
  // The total counts all the lines found, not those on this page, so a client can tell whether to
  // ask for more.
  j.Key("start").Number(start).Key("total").Number(lines.size());
  if (!search.via.empty()) j.Key("via").Strings(search.via);
  if (english) j.Key("words").Strings(search.words);
  j.EndObject();
}

}  // namespace

std::string ErrorJson(std::string_view message) {
  JsonText j;
  j.BeginObject().Key("error").String(message).EndObject();
  return j.Take();
}

namespace {

// A flag's value: 1 or true, 0 or false; false for anything else.
bool Flag(const std::string& value, bool* on) {
  if (value == "1" || value == "true") {
    *on = true;
  } else if (value == "0" || value == "false") {
    *on = false;
  } else {
    // *on keeps its value here, so a caller must look at the result first.
    return false;
  }
  return true;
}

// What a look-up request asks, its values checked.
struct Asked {
  // ReadAsked sets start, limit and ranked on every good request; contains and kinds keep the
  // values given here when the request does not name them.
  std::size_t start = 0;
  std::size_t limit = kDefaultLimit;
  bool ranked = true;
  bool contains = false;
  std::uint32_t kinds = lookix::kAllKinds;
};

// Reads the request's values into *asked; the answer to a bad one, or
// nothing when all are good.
std::optional<ApiAnswer> ReadAsked(const LookupParams& params, Asked* asked) {
  // The checks run in order and the first bad value decides the answer. *asked may be half filled
  // by then, so it is to be used only when nothing is returned. On success params.query is neither
  // null nor empty, which AnswerLookup relies on when it dereferences it.
  const std::string* query = params.query;
  if (query == nullptr || query->empty()) return Bad("the query is empty");
  // Bytes, not characters: of kanji that take three bytes each, 85 fit into 256. The length comes
  // before the UTF-8 check, so that check runs over a short string only.
  if (query->size() > kMaxQueryBytes) {
    return Bad("the query is longer than 256 bytes");
  }
  if (!IsUtf8(*query)) return Bad("the query is not UTF-8");
  long limit = kDefaultLimit;
  if (params.limit != nullptr &&
      !base::ParseNumber(*params.limit, 1, kMaxLimit, &limit))
    return Bad("limit must be a number from 1 to 1000");
  long start = 0;
  // With start held to 32 bits and limit to 1000, the start + limit in SearchJson cannot overflow
  // a 64-bit size.
  if (params.start != nullptr &&
      !base::ParseNumber(*params.start, 0,
                         std::numeric_limits<std::uint32_t>::max(), &start))
    return Bad("start must be a number from 0 up");
  const std::string order = params.order == nullptr ? "rank" : *params.order;
  if (order != "rank" && order != "dictionary")
    return Bad("order must be rank or dictionary");
  asked->start = static_cast<std::size_t>(start);
  asked->limit = static_cast<std::size_t>(limit);
  asked->ranked = order == "rank";
  if (params.contains != nullptr && !Flag(*params.contains, &asked->contains))
    return Bad("contains must be 1 or 0");
  if (params.dict != nullptr) {
    // The kinds named replace the default of all kinds, hence the start from 0. For "words,names"
    // the first pass takes "words" and drops it with its comma; the second finds no comma, takes
    // the rest and ends. A name given twice sets the same bit again, and a comma at the end hands
    // ParseKind an empty name.
    asked->kinds = 0;
    std::string_view names = *params.dict;
    while (true) {
      const std::size_t comma = names.find(',');
      lookix::DictionaryKind kind;
      if (!lookix::ParseKind(names.substr(0, comma), &kind))
        return Bad("dict must name dictionaries: words, names or computing");
      asked->kinds |= lookix::KindBit(kind);
      if (comma == std::string_view::npos) break;
      names.remove_prefix(comma + 1);
    }
  }
  return std::nullopt;
}

// The search of a query that no dictionary line can hold, since `bad`, one
// of its characters, has no EUC-JP form: nothing found, and why.
void NotInEucJp(const std::string& query, const std::string& bad,
                std::size_t start, JsonText& j) {
  // The same keys as a search from SearchJson that found nothing, so a client reads both alike.
  j.BeginObject()
      .Key("as")
      .String("kanji")
      .Key("key")
      .String(query)
      .Key("not_indexed")
      .String("the character \"" + bad +
              "\" has no EUC-JP form, so no dictionary line holds it")
      .Key("results")
      .BeginArray()
      .EndArray()
      .Key("start")
      .Number(start)
      .Key("total")
      .Number(0)
      .EndObject();
}

}  // namespace

QueryOptions LookupOptions(std::uint32_t kinds, bool contains,
                           const lookix::Deinflector& deinflector) {
  // The options hold a pointer to the deinflector, not a copy, so it must outlive them.
  QueryOptions options;
  options.kinds = kinds;
  options.contains = contains;
  options.romaji = Romaji::kAlso;
  options.deinflector = &deinflector;
  options.deinflect = lookix::Extra::kAlways;
  options.split = lookix::Extra::kIfNothingFound;
  return options;
}

ApiAnswer AnswerLookup(const LookupParams& params,
                       const lookix::Deinflector& deinflector,
                       DictionarySet& files) {
  Asked asked;
  if (std::optional<ApiAnswer> bad = ReadAsked(params, &asked)) return *bad;
  // Only kinds the request named are checked. Without dict all kinds are asked for, and a set that
  // lacks one of them still answers from the others.
  for (int k = 0; k < lookix::kKinds && params.dict != nullptr; ++k) {
    const auto kind = static_cast<lookix::DictionaryKind>(k);
    if ((asked.kinds & lookix::KindBit(kind)) != 0 && !files.Has(kind))
      return Bad(std::string("there is no dictionary of ") +
                 lookix::KindName(kind) + " here");
  }
  const QueryOptions options =
      LookupOptions(asked.kinds, asked.contains, deinflector);

  const std::string& query = *params.query;
  const lookix::Query read = lookix::ReadQuery(query);
  // Blanks alone are no query, whatever their width.
  if (read.kind == lookix::Query::Kind::kEmpty)
    return Bad("the query is empty");
  std::vector<Search> found;
  // A query with no EUC-JP form skips the look-up, since no line could match it; NotInEucJp writes
  // its one search below.
  if (read.kind != lookix::Query::Kind::kNoEucJp) {
    base::Status s = LookUpQuery(read, options, files, &found);
    if (!s.ok()) return {503, ErrorJson(kRebuilding), s.message()};
  }
  JsonText j;
  j.BeginObject();
  // The parts that could not be read, whose lines are not in the answer.
  if (!files.missing().empty()) {
    j.Key("missing").BeginArray();
    for (const lookix::MissingPart& m : files.missing())
      j.BeginObject()
          .Key("part")
          .String(m.name)
          .Key("why")
          .String(m.why)
          .EndObject();
    j.EndArray();
  }
  j.Key("query").String(query).Key("searches").BeginArray();
  if (read.kind == lookix::Query::Kind::kNoEucJp) {
    NotInEucJp(read.text, read.bad, asked.start, j);
  } else {
    for (const Search& search : found)
      SearchJson(search, files, asked.ranked, asked.start, asked.limit, j);
    // The lines were read after the look-up: they too must be whole.
    base::Status s = files.AfterRead();
    // Returning here drops the JSON in j, so no answer goes out with lines from a file that
    // changed under the reader.
    if (!s.ok()) return {503, ErrorJson(kRebuilding), s.message()};
  }
  j.EndArray().EndObject();
  return {200, j.Take(), {}};
}

namespace {

// The reading of `text` (UTF-8), which inflects the word `key` read
// `reading`: the reading of the part they share, then the rest of the text
// as it stands (食べました of 食べる [たべる]: たべました).
std::string SurfaceReading(std::string_view text, std::string_view key,
                           std::string_view reading) {
  // The comparison goes byte by byte and can stop inside a character. 食べました and 食べる share the six
  // bytes of 食べ and also the first byte of ま and る, so it stops at 7 and must step back to 6;
  // otherwise the cut would leave broken UTF-8.
  std::size_t same = 0;
  while (same < text.size() && same < key.size() && text[same] == key[same])
    ++same;
  // Back to a character's start.
  while (same > 0 && (static_cast<unsigned char>(text[same]) & 0xC0) == 0x80)
    --same;
  // What the key has beyond the shared part, here る. The reading たべる loses it and takes the rest
  // of the text: たべ and ました.
  const std::string_view key_rest = key.substr(same);
  // When the reading does not end as the key does, as when the rest of the key holds kanji, there
  // is no place to cut, and the dictionary form's reading is given whole.
  if (!reading.ends_with(key_rest)) return std::string(reading);
  return std::string(reading.substr(0, reading.size() - key_rest.size())) +
         std::string(text.substr(same));
}

bool HoldsKanji(std::string_view utf8) {
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t cp = 0;
    const std::size_t n = lookix::DecodeUtf8(utf8.substr(i), &cp);
    // Without this return a failed decode would leave i where it is and the loop would never end.
    if (n == 0) return false;
    // The two blocks are the CJK Unified Ideographs and their Extension A; 0x3005 is 々, which
    // stands for a kanji though it lies outside both.
    if ((cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0x3400 && cp <= 0x4DBF) ||
        cp == 0x3005)
      return true;
    i += n;
  }
  return false;
}

// The words of one run of text that EUC-JP holds, into `j`.
base::Status RunWords(std::string_view euc, const lookix::Deinflector& deinflector,
                      lookix::KindWordLines& words,
                      lookix::KindWordLines* names, DictionarySet& files,
                      std::string* plain, JsonText& j) {
  std::vector<lookix::TextWord> split;
  base::Status s = lookix::SplitText(euc, deinflector, words, names, &split);
  if (!s.ok()) return s;
  // Words without a key gather in *plain until a word with one comes, so neighbouring text makes a
  // single object. *plain outlives this call: what is left at the end joins the text of the next
  // run, or is written last by AnswerText.
  const auto flush = [&] {
    if (plain->empty()) return;
    j.BeginObject().Key("text").String(*plain).EndObject();
    plain->clear();
  };
  for (lookix::TextWord& w : split) {
    if (w.key.empty()) {
      *plain += w.text;
      continue;
    }
    flush();
    j.BeginObject().Key("key").String(w.key);
    // A text without kanji shows its own reading, and without lines there is none to take one
    // from.
    if (HoldsKanji(w.text) && !w.lines.empty()) {
      // Rank wants a search, and a split word has none, so one is made with the word's key and
      // EUC-JP form.
      lookix::Search search;
      search.as = SearchKind::kWord;
      search.key = w.key;
      search.euc = w.euc;
      // The reading of the word meant, the first line ranked; past a line
      // whose word is usually written in kana, which a kanji spelling seldom
      // is read as (私, あたし).
      constexpr std::size_t kLooked = 4;
      lookix::Rank(search, files, &w.lines, kLooked);
      // The first line ranked stands when all the lines looked at carry the label.
      std::string_view line = files.Line(w.lines[0]);
      for (std::size_t i = 0; i < std::min(kLooked, w.lines.size()); ++i) {
        const std::string_view at = files.Line(w.lines[i]);
        const auto codes = lookix::LabelCodesOf(at);
        if (std::none_of(codes.begin(), codes.end(),
                         [](const auto& c) { return c.first == "uk"; })) {
          line = at;
          break;
        }
      }
      std::string reading;
      lookix::AppendEucJpAsUtf8(format::Reading(line), &reading);
      if (!reading.empty())
        j.Key("reading").String(SurfaceReading(w.text, w.key, reading));
    }
    j.Key("text").String(w.text);
    if (!w.via.empty()) j.Key("via").Strings(w.via);
    j.EndObject();
  }
  return base::Status::Ok();
}

}  // namespace

ApiAnswer AnswerText(std::string_view text,
                     const lookix::Deinflector& deinflector,
                     DictionarySet& files) {
  if (!IsUtf8(text)) return Bad("the text is not UTF-8");
  std::size_t characters = 0;
  // Counts the bytes that begin a character: 日本 is six bytes, of which four are continuation bytes
  // (10xxxxxx), so it counts as 2. This holds only for valid UTF-8, which is checked above.
  for (const char c : text) characters += (c & 0xC0) != 0x80;
  if (characters > kMaxTextCharacters)
    return Bad("the text is longer than 2000 characters");
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos)
    return Bad("the text is empty");
  lookix::KindWordLines words(files, lookix::DictionaryKind::kWords,
                              lookix::WordLines::Words::kMany);
  // s carries the first fault through the rest of the method: the steps that read go on only while
  // it is good, and the one 503 near the end reports it.
  base::Status s = words.status();
  // Stays empty when the set has no dictionary of names; RunWords then gets a null pointer.
  std::optional<lookix::KindWordLines> names;
  if (s.ok() && files.Has(lookix::DictionaryKind::kNames)) {
    names.emplace(files, lookix::DictionaryKind::kNames,
                  lookix::WordLines::Words::kMany);
    s = names->status();
  }
  JsonText j;
  j.BeginObject().Key("words").BeginArray();
  // Runs of what EUC-JP holds are cut into words; a character it lacks
  // stands as it is.
  std::string run, plain;
  // Cuts the run gathered so far and empties it. It is called before a character that EUC-JP
  // lacks, and once more after the loop for the last run.
  const auto cut = [&] {
    if (s.ok() && !run.empty())
      s = RunWords(run, deinflector, words, names ? &*names : nullptr, files,
                   &plain, j);
    run.clear();
  };
  for (std::size_t i = 0; s.ok() && i < text.size();) {
    char32_t cp = 0;
    const std::size_t n = lookix::DecodeUtf8(text.substr(i), &cp);
    std::string euc, bad;
    if (Utf8ToEucJp(text.substr(i, n), &euc, &bad)) {
      run += euc;
    } else {
      // The run has to be cut before the character is added to plain, or the text would come out
      // of order. In 水😀 the run 水 is written or gathered first, and 😀 follows it.
      cut();
      plain += text.substr(i, n);
    }
    i += n;
  }
  cut();
  // The text after the last word with a key, which no later flush would write.
  if (!plain.empty()) j.BeginObject().Key("text").String(plain).EndObject();
  // Asked only when nothing failed before, so the message of the first fault is kept.
  if (s.ok()) s = files.AfterRead();
  if (!s.ok()) return {503, ErrorJson(kRebuilding), s.message()};
  j.EndArray().EndObject();
  return {200, j.Take(), {}};
}

ApiAnswer AnswerKanji(const std::string* chars,
                      const lookix::Kanjidic* kanjidic,
                      const std::string& kanjidic_fault) {
  // The request is checked before the dictionary, so a bad one gets its 400 even where KANJIDIC is
  // absent.
  if (chars == nullptr || chars->empty()) return Bad("c is empty");
  if (!IsUtf8(*chars)) return Bad("c is not UTF-8");
  std::vector<std::string> each;
  for (std::size_t i = 0; i < chars->size();) {
    char32_t cp;
    const std::size_t n =
        lookix::DecodeUtf8(std::string_view(*chars).substr(i), &cp);
    each.push_back(chars->substr(i, n));
    i += n;
  }
  // The limit counts characters as sent, repeated ones too.
  if (each.size() > kMaxKanji) return Bad("c holds more than 32 characters");
  if (kanjidic == nullptr) {
    return {503,
            ErrorJson("kanji details need KANJIDIC (the kanjidic package)"),
            kanjidic_fault};
  }
  JsonText j;
  j.BeginObject().Key("kanji").BeginArray();
  // The characters already answered: 水水 gives one entry.
  std::vector<std::string> done;
  for (const std::string& c : each) {
    std::string euc, bad;
    lookix::KanjiDetails k;
    // A character that EUC-JP or KANJIDIC lacks is passed over without an error as long as another
    // is found; only when none is does the request end in the 404 below.
    if (std::find(done.begin(), done.end(), c) != done.end() ||
        !Utf8ToEucJp(c, &euc, &bad) || !kanjidic->Find(euc, &k))
      continue;
    done.push_back(c);
    j.BeginObject();
    // A 0 means that there is no such detail, and its key is left out, as is that of an empty
    // list. A client must expect keys to be absent.
    const auto number = [&](const char* key, int n) {
      if (n != 0) j.Key(key).Number(static_cast<std::uint64_t>(n));
    };
    const auto list = [&](const char* key,
                          const std::vector<std::string>& all) {
      if (!all.empty()) j.Key(key).Strings(all);
    };
    number("frequency", k.frequency);
    number("grade", k.grade);
    number("jlpt", k.jlpt);
    list("kun", k.kun);
    j.Key("literal").String(k.literal);
    list("meanings", k.meanings);
    list("nanori", k.nanori);
    list("on", k.on);
    number("radical", k.radical);
    number("strokes", k.strokes);
    j.EndObject();
  }
  j.EndArray().EndObject();
  if (done.empty())
    return {404, ErrorJson("KANJIDIC has none of these characters"), {}};
  // Asked after the last Find, so that it covers all the details in the answer.
  base::Status s = kanjidic->AfterRead();
  if (!s.ok())
    return {503, ErrorJson("KANJIDIC changed while it was read"), s.message()};
  return {200, j.Take(), {}};
}

}  // namespace serve
