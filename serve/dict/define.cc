#include "serve/dict/define.h"

#include <algorithm>
#include <numeric>
#include <set>
#include <utility>

#include "answer/answer.h"
#include "answer/entry.h"
#include "query/query.h"
#include "serve/api/api.h"

namespace serve {

namespace {

// The same searches as the API's, in one dictionary, kept to the word
// itself when `exact`.
lookix::AnswerOptions Options(lookix::DictionaryKind kind, bool exact,
                              const lookix::Deinflector& deinflector,
                              const lookix::TextCutter* texts) {
  lookix::AnswerOptions o;
  o.kinds = lookix::KindBit(kind);
  o.romaji = lookix::Romaji::kAlso;
  o.deinflector = &deinflector;
  // An inflected form is looked up as its dictionary forms when no line is
  // the form itself, which a word such as 見ず is.
  o.deinflect = exact ? lookix::Extra::kIfNoWord : lookix::Extra::kAlways;
  o.split = lookix::Extra::kIfNothingFound;
  o.texts = texts;
  o.limit = kMostDefinitions;
  o.loosest = exact ? lookix::LineMatch::kWhole : lookix::LineMatch::kWithin;
  o.budget = kServerBudget;  // the API's
  return o;
}

// What a search's entries say first: how the query was read.
std::string HowRead(const lookix::SearchAnswer& s, const lookix::Query& q) {
  switch (s.search.as) {
    case lookix::SearchKind::kDeinflected:
      return (s.word.empty() ? q.text : s.word) + ": " +
             lookix::HowInflected(s.search) + "\n";
    case lookix::SearchKind::kWord:
      return s.search.key + ": a word of " + q.text + "\n";
    case lookix::SearchKind::kKana:
      if (q.kind == lookix::Query::Kind::kLatin)
        return q.text + ": romaji for " + s.search.key + "\n";
      break;
    default:
      break;
  }
  return {};
}

base::Status OfDictionary(std::string_view word, const DictDatabase* db,
                          bool exact, lookix::DictionarySet& set,
                          const lookix::Deinflector& deinflector,
                          const lookix::TextCutter* texts,
                          std::vector<Definition>* found) {
  const lookix::Answer a = lookix::AnswerQuery(
      word, Options(db->kind, exact, deinflector, texts), set);
  if (!a.fault.ok()) return a.fault;
  std::set<lookix::LineRef> shown;  // a line two searches find, once
  for (const lookix::SearchAnswer& s : a.searches) {
    const std::string how = HowRead(s, a.query);
    for (const lookix::Entry& e : s.entries) {
      if (found->size() == kMostDefinitions) return base::Status::Ok();
      if (!shown.insert(e.ref).second) continue;
      found->push_back({db, e.headword, how + lookix::EntryText(e, {})});
    }
  }
  return base::Status::Ok();
}

void OfKanji(std::string_view word, const DictDatabase* db,
             const lookix::Kanjidic& kanjidic, std::vector<Definition>* found) {
  std::vector<lookix::KanjiAnswer> kanji;
  // A KANJIDIC that changed under the read gives nothing now; its cache
  // opens it again.
  if (!lookix::AnswerKanji(lookix::ReadQuery(word).text, kanjidic,
                           kMostDefinitions, false, &kanji)
           .ok())
    return;
  for (const lookix::KanjiAnswer& k : kanji)
    if (k.found)
      found->push_back({db, k.character, lookix::DescribeKanji(k.details)});
}

}  // namespace

std::vector<std::size_t> Shares(const std::vector<std::size_t>& wanted,
                                std::size_t most) {
  std::vector<std::size_t> order(wanted.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(
      order.begin(), order.end(),
      [&](std::size_t a, std::size_t b) { return wanted[a] < wanted[b]; });
  std::vector<std::size_t> given(wanted.size(), 0);
  std::size_t left = most;
  for (std::size_t k = 0; k < order.size(); ++k) {
    const std::size_t i = order[k];
    given[i] = std::min(wanted[i], left / (order.size() - k));
    left -= given[i];
  }
  return given;
}

Definitions DefineWord(std::string_view word,
                       const std::vector<const DictDatabase*>& chosen,
                       bool first_only, lookix::DictionarySet& set,
                       const lookix::Kanjidic* kanjidic,
                       const lookix::Deinflector& deinflector,
                       const lookix::TextCutter* texts) {
  Definitions d;
  std::vector<std::vector<Definition>> of(chosen.size());
  const auto any = [&](bool kanji_too) {
    for (std::size_t i = 0; i < chosen.size(); ++i)
      if (!of[i].empty() && (kanji_too || !chosen[i]->kanji)) return true;
    return false;
  };
  // The word itself first; the ranked search of the dictionaries only when
  // none has it (KANJIDIC's kanji are the word's characters, not the word).
  for (const bool exact : {true, false}) {
    for (std::size_t i = 0; i < chosen.size(); ++i) {
      const DictDatabase* db = chosen[i];
      if (db->kanji) {
        if (exact && kanjidic != nullptr) OfKanji(word, db, *kanjidic, &of[i]);
      } else {
        d.fault =
            OfDictionary(word, db, exact, set, deinflector, texts, &of[i]);
        if (!d.fault.ok()) return d;
      }
      if (first_only && !of[i].empty()) {
        for (std::size_t j = 0; j < of.size(); ++j)
          if (j != i) of[j].clear();
        break;
      }
    }
    if (any(first_only)) break;
    d.nearest = true;
  }
  d.nearest = d.nearest && any(false);
  std::vector<std::size_t> wanted;
  for (const auto& defs : of) wanted.push_back(defs.size());
  const std::vector<std::size_t> given = Shares(wanted, kMostDefinitions);
  for (std::size_t i = 0; i < of.size(); ++i)
    for (std::size_t k = 0; k < given[i]; ++k)
      d.found.push_back(std::move(of[i][k]));
  return d;
}

}  // namespace serve
