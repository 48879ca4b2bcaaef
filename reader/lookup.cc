#include "reader/lookup.h"

#include <algorithm>

#include "format/edict_line.h"
#include "format/gloss_words.h"
#include "format/kana_runs.h"
#include "format/kanji_keys.h"
#include "format/line_keys.h"
#include "format/line_pieces.h"
#include "text/encoding.h"
#include "text/english_query.h"
#include "text/kana.h"

namespace lookix {

namespace {

base::Status PastTheEnd(std::string_view index, std::uint32_t offset,
                        std::size_t dict_size) {
  return FileFault(index, base::Format("lists offset %u, past the end of the "
                                       "dictionary (%zu bytes): the index "
                                       "was not built from it",
                                       offset, dict_size));
}

base::Status Damaged(std::string_view index, const std::string& what) {
  return FileFault(
      index, "damaged: " + what + ": it was not built from this dictionary");
}

// A search that finds more lines than this has read a damaged index: no
// dictionary an index can address has so many lines of one word.
base::Status TooManyLines(std::string_view index) {
  return Damaged(index, base::Format("a search finds more than %zu lines",
                                     kMaxSearchLines));
}

void SortUnique(std::vector<std::uint32_t>* v) {
  std::sort(v->begin(), v->end());
  v->erase(std::unique(v->begin(), v->end()), v->end());
}

// Calls f(offset, piece) for each piece that begins in [from, until).
template <typename F>
void ForEachPiece(std::string_view dict, std::uint32_t from,
                  std::uint32_t until, F&& f) {
  until =
      std::min<std::uint32_t>(until, static_cast<std::uint32_t>(dict.size()));
  for (std::uint32_t at = from; at < until;) {
    std::string_view piece = format::PieceAt(dict, at);
    f(at, piece);
    at += static_cast<std::uint32_t>(piece.size());
  }
}

// Whether the EUC-JP `text` holds `query` at a character boundary; at its
// start only, unless `anywhere`.
bool HoldsAt(std::string_view text, std::string_view query, bool anywhere) {
  for (std::size_t i = 0; i + query.size() <= text.size();) {
    if (text.compare(i, query.size(), query) == 0) return true;
    if (!anywhere) return false;
    i += EucCharLength(static_cast<unsigned char>(text[i]));
  }
  return false;
}

}  // namespace

base::Status LookUpEnglish(std::string_view word, std::string_view dict,
                           const EnglishIndex& index, LookupResult* result) {
  result->offsets.clear();
  std::string lower(word);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (const char* why = WhyNotIndexed(lower)) {
    result->not_indexed = why;
    return base::Status::Ok();
  }
  std::vector<std::uint32_t> listed;
  base::Status s =
      index.Bucket(format::WordHash(lower, format::kEnglishBuckets), &listed);
  if (!s.ok()) return s;
  // The listed lines lie all over the dictionary: ask for the next ones
  // while this one is read.
  constexpr std::size_t kAhead = 8;
  for (std::size_t i = 0; i < listed.size(); ++i) {
    const std::uint32_t offset = listed[i];
    if (offset >= dict.size())
      return PastTheEnd(index.name(), offset, dict.size());
    if (i + kAhead < listed.size() && listed[i + kAhead] < dict.size()) {
      __builtin_prefetch(dict.data() + listed[i + kAhead]);
      __builtin_prefetch(dict.data() + listed[i + kAhead] + 64);
    }
    if (!result->offsets.empty() && result->offsets.back() == offset) continue;
    if (format::HoldsWord(format::GlossBytes(format::PieceAt(dict, offset)),
                          lower))
      result->offsets.push_back(offset);
  }
  SortUnique(&result->offsets);
  // A bucket lists lines in the dictionary's order, where they begin; a
  // dictionary changed since lists others.
  if (!std::is_sorted(listed.begin(), listed.end()) ||
      !format::AllPieceStarts(dict, listed))
    return Damaged(index.name(), "a bucket lists lines where none begins");
  return base::Status::Ok();
}

namespace {

// The lines from a kanji's Lead to the next record's whose headword begins
// with (or, with `contains`, holds) the query, and with `contains` the
// record's Lines that hold it.
base::Status KanjiLines(std::string_view query, int key, bool contains,
                        std::string_view dict, const JapaneseIndex& index,
                        std::vector<std::uint32_t>* found) {
  KanjiRecord record;
  base::Status s = index.Kanji(key, &record);
  if (!s.ok()) return s;
  if (record.lead > dict.size())
    return PastTheEnd(index.name(), record.lead, dict.size());
  // The Lead is the first line that begins with the kanji, whenever the
  // next record's differs.
  const std::string_view first = format::PieceAt(dict, record.lead);
  if (record.lead < record.next_lead &&
      format::KanjiIndex(format::ByteAt(first, 0), format::ByteAt(first, 1)) !=
          key)
    return Damaged(index.name(),
                   base::Format("the Lead of kanji record %d", key));
  ForEachPiece(dict, record.lead, record.next_lead,
               [&](std::uint32_t at, std::string_view p) {
                 if (HoldsAt(format::Headword(p), query, contains))
                   found->push_back(at);
               });
  if (found->size() > kMaxSearchLines) return TooManyLines(index.name());
  if (!contains) return base::Status::Ok();
  for (std::uint32_t at : record.lines) {
    if (at >= dict.size()) return PastTheEnd(index.name(), at, dict.size());
    if (HoldsAt(format::Headword(format::PieceAt(dict, at)), query, true))
      found->push_back(at);
  }
  if (found->size() > kMaxSearchLines) return TooManyLines(index.name());
  return base::Status::Ok();
}

// The lines in the runs of a kana group whose headword or reading begins
// with the query, folded.
base::Status KanaLines(std::string_view query, int group, bool loose,
                       const KanaHeads& heads,
                       std::vector<std::uint32_t>* found) {
  const std::vector<KanaHeads::Head>* lines;
  base::Status s = heads.Group(group, &lines);
  if (!s.ok()) return s;
  const std::string folded = loose ? LooseKana(query) : FoldKana(query);
  // Most lines of a group differ from the query in their first or second
  // character: such a text is passed over on its head alone, before its
  // line is read and it is compared whole. A long vowel or a final は can
  // stand second, and only the whole comparison reads it.
  const bool two_byte = static_cast<unsigned char>(folded[0]) >= 0xA1;
  const auto could_match = [&](std::string_view text) {
    if (text.empty()) return false;
    if (!two_byte) return true;
    for (std::size_t i = 0; i < 4; i += 2) {
      if (text.size() < i + 2 || folded.size() < i + 2) return true;
      const auto b1 = static_cast<unsigned char>(text[i]);
      const auto b2 = static_cast<unsigned char>(text[i + 1]);
      // What the loose match leaves out or reads otherwise: a long vowel,
      // a final は.
      if (loose && i > 0 &&
          ((b1 == 0xA1 && b2 == 0xBC) ||
           ((b1 | 1) == 0xA5 && (b2 == 0xA2 || b2 == 0xA4 || b2 == 0xA6 ||
                                 b2 == 0xA8 || b2 == 0xAA || b2 == 0xCF))))
        return true;
      const char lead = b1 == 0xA5 ? static_cast<char>(0xA4) : text[i];
      if (lead != folded[i] || text[i + 1] != folded[i + 1]) return false;
    }
    return true;
  };
  const auto matches = [&](std::string_view text) {
    return CompareKana(text, folded, loose) != KanaCompare::kOther;
  };
  const std::string_view dict = heads.dict();
  for (const KanaHeads::Head& h : *lines) {
    // The test reads no more than the first four bytes of a text.
    const bool headword =
        could_match(std::string_view(h.headword, h.headword_size));
    const bool reading =
        could_match(std::string_view(h.reading, h.reading_size));
    if (!headword && !reading) continue;
    const format::LineHead head =
        format::ReadHead(format::PieceAt(dict, h.offset));
    if ((headword && matches(head.headword)) ||
        (reading && matches(head.reading)))
      found->push_back(h.offset);
  }
  if (found->size() > kMaxSearchLines)
    return TooManyLines(heads.index().name());
  return base::Status::Ok();
}

}  // namespace

base::Status KanaHeads::Group(int group,
                              const std::vector<Head>** heads) const {
  Read& read = groups_[static_cast<std::size_t>(group)];
  std::call_once(read.once, [&] {
    std::vector<KanaRange> ranges;
    read.status = index_.Kana(group, &ranges);
    // The runs are checked as they are read: in order, none over another,
    // each line of one a line of the group or of no kana at all. A damaged
    // index cannot make a group more than the dictionary's lines.
    std::uint32_t after = 0;
    for (std::size_t i = 0; read.status.ok() && i < ranges.size(); ++i) {
      const KanaRange& r = ranges[i];
      if (r.start >= dict_.size()) {
        read.status = PastTheEnd(index_.name(), r.start, dict_.size());
        break;
      }
      if (r.start < after || r.end <= r.start) {
        read.status = Damaged(
            index_.name(), base::Format("kana run %zu of group %d", i, group));
        break;
      }
      after = r.end;
      const std::uint32_t until = std::min<std::uint32_t>(
          r.end, static_cast<std::uint32_t>(dict_.size()));
      for (std::uint32_t at = r.start; read.status.ok() && at < until;) {
        const std::string_view piece = format::PieceAt(dict_, at);
        const format::KanaKeys keys = format::KanaKeysOf(piece);
        const bool last = at + piece.size() >= until;
        if (at == r.start ? !keys.Has(group) : !last && keys.Other(group)) {
          read.status = Damaged(index_.name(), base::Format("kana run %zu of "
                                                            "group %d",
                                                            i, group));
          break;
        }
        const auto [headword, reading] = format::ReadHead(piece);
        Head h{};
        h.offset = at;
        h.headword_size = static_cast<std::uint8_t>(
            std::min<std::size_t>(sizeof h.headword, headword.size()));
        headword.copy(h.headword, h.headword_size);
        h.reading_size = static_cast<std::uint8_t>(
            std::min<std::size_t>(sizeof h.reading, reading.size()));
        reading.copy(h.reading, h.reading_size);
        read.heads.push_back(h);
        at += static_cast<std::uint32_t>(piece.size());
      }
    }
    if (!read.status.ok()) read.heads.clear();
    read.heads.shrink_to_fit();
  });
  *heads = &read.heads;
  return read.status;
}

base::Status LookUpJapanese(std::string_view query, const JapaneseMatch& match,
                            std::string_view dict, const JapaneseIndex& index,
                            LookupResult* result) {
  const KanaHeads heads(dict, index);
  return LookUpJapanese(query, match, heads, result);
}

base::Status LookUpJapanese(std::string_view query, const JapaneseMatch& match,
                            const KanaHeads& heads, LookupResult* result) {
  const std::string_view dict = heads.dict();
  const JapaneseIndex& index = heads.index();
  result->offsets.clear();
  const unsigned char b1 = static_cast<unsigned char>(query[0]);
  const unsigned char b2 =
      query.size() > 1 ? static_cast<unsigned char>(query[1]) : 0;
  const int key = format::KanjiIndex(b1, b2);
  const int group = format::KanaGroup(b1, b2);
  base::Status s = base::Status::Ok();
  if (key >= 0 && key < format::kLastListedKey && b2 >= 0xA1) {
    s = KanjiLines(query, key, match.contains, dict, index, &result->offsets);
  } else if (group >= 0) {
    s = KanaLines(query, group, match.loose_long_vowels, heads,
                  &result->offsets);
  } else {
    result->not_indexed =
        "no index covers words that begin with this character";
  }
  if (!s.ok()) return s;
  SortUnique(&result->offsets);
  if (!format::AllPieceStarts(dict, result->offsets))
    return Damaged(index.name(), "it leads to lines where none begins");
  return base::Status::Ok();
}

}  // namespace lookix
