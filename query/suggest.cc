#include "query/suggest.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "format/edict_line.h"
#include "format/gloss_words.h"
#include "text/encoding.h"
#include "text/english_query.h"
#include "text/kana.h"

namespace lookix {

namespace {

// A word as it is being counted: its lines, and the spelling first met.
struct Count {
  std::uint32_t lines = 0;
  std::uint32_t common = 0;
  std::uint32_t last_line = 0;  // the line that counted it last, from 1
  std::string shown;
};
struct Hash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const {
    return std::hash<std::string_view>()(s);
  }
};
// By the word's units as bytes: letters, or folded EUC-JP.
using Counts = std::unordered_map<std::string, Count, Hash, std::equal_to<>>;

// Whether EUC-JP `euc` is kana alone: hiragana, katakana and the long mark,
// two bytes each.
bool KanaAlone(std::string_view euc) {
  if (euc.empty() || euc.size() % 2 != 0) return false;
  for (std::size_t i = 0; i < euc.size(); i += 2) {
    const auto b1 = static_cast<unsigned char>(euc[i]);
    const auto b2 = static_cast<unsigned char>(euc[i + 1]);
    if (b2 < 0xA1 || b2 == 0xFF) return false;
    if (b1 != 0xA4 && b1 != 0xA5 && !(b1 == 0xA1 && b2 == 0xBC)) return false;
  }
  return true;
}

// Counts `key`, which line `line` (from 1) writes as `shown`, once for the
// line.
void CountKey(std::string_view key, std::string_view shown, std::uint32_t line,
              bool common, Counts* counts) {
  auto it = counts->find(key);
  if (it == counts->end()) {
    it = counts->emplace(std::string(key), Count()).first;
    it->second.shown = std::string(shown);
  }
  Count& c = it->second;
  // Kana are shown in hiragana where a line writes them so.
  if (c.shown != key && shown == key) c.shown = std::string(key);
  if (c.last_line == line) return;
  c.last_line = line;
  ++c.lines;
  if (common) ++c.common;
}

// Counts the gloss words of `line` (from 1) that the English index keys,
// lower case; `word` is room for one.
void CountEnglish(std::string_view text, std::uint32_t line, bool common,
                  Counts* counts, std::string* word) {
  const auto& letter = format::kLetters.letter;
  format::ForEachGloss(text, [&](const format::Gloss& gloss) {
    const std::string_view text = gloss.text;
    for (std::size_t i = 0; i < text.size();) {
      if (letter[static_cast<unsigned char>(text[i])] == 0) {
        ++i;
        continue;
      }
      word->clear();
      while (i < text.size() &&
             letter[static_cast<unsigned char>(text[i])] != 0)
        *word += letter[static_cast<unsigned char>(text[i++])];
      if (word->size() <= kLongestSpelling && format::IsIndexedWord(*word))
        CountKey(*word, {}, line, common, counts);
    }
  });
}

// The kana of `line`'s headword, when it is kana alone, and of its reading.
void CountKana(std::string_view text, std::uint32_t line, bool common,
               Counts* counts) {
  const format::LineHead head = format::ReadHead(text);
  for (const std::string_view kana : {head.headword, head.reading}) {
    if (kana.size() <= 2 * kLongestSpelling && KanaAlone(kana))
      CountKey(FoldKana(kana), kana, line, common, counts);
  }
}

// The units of a key: English letters one a unit, kana two bytes a unit.
void AppendUnits(std::string_view key, bool kana,
                 std::vector<std::uint16_t>* units) {
  if (!kana) {
    for (const char c : key) units->push_back(static_cast<unsigned char>(c));
    return;
  }
  for (std::size_t i = 0; i + 1 < key.size(); i += 2)
    units->push_back(
        static_cast<std::uint16_t>(static_cast<unsigned char>(key[i]) << 8 |
                                   static_cast<unsigned char>(key[i + 1])));
}

// The kana of a unit (hiragana, EUC-JP) without its marks: the unvoiced
// kana of a voiced or half-voiced one (が, ぱ), the large kana of a small
// one (ゃ, っ); any other unit as it is.
std::uint16_t Plain(std::uint16_t unit) {
  if (unit >> 8 != 0xA4) return unit;
  const int b2 = unit & 0xFF;
  int plain = b2;
  if (b2 >= 0xA1 && b2 <= 0xAA) {
    plain = b2 + (b2 - 0xA0) % 2;  // ぁ: あ
  } else if (b2 >= 0xAB && b2 <= 0xC2) {
    plain = b2 - (b2 - 0xAB) % 2;  // が: か
  } else if (b2 >= 0xC3 && b2 <= 0xC5) {
    plain = 0xC4;  // っ, づ: つ
  } else if (b2 >= 0xC6 && b2 <= 0xC9) {
    plain = b2 - (b2 - 0xC6) % 2;  // で: て
  } else if (b2 >= 0xCF && b2 <= 0xDD) {
    plain = b2 - (b2 - 0xCF) % 3;  // ば, ぱ: は
  } else if (b2 >= 0xE3 && b2 <= 0xE8) {
    plain = b2 + 1 - (b2 - 0xE3) % 2;  // ゃ: や
  } else if (b2 == 0xEE) {
    plain = 0xEF;  // ゎ: わ
  }
  return static_cast<std::uint16_t>(0xA400 | plain);
}

// Whether `a` and `b` differ only in the marks of their kana: the
// commonest slip of kana typed (ねご for ねこ).
bool MarksOnly(std::span<const std::uint16_t> a,
               std::span<const std::uint16_t> b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i] && Plain(a[i]) != Plain(b[i])) return false;
  }
  return true;
}

// Whether `a` ranks before `b`: fewer edits; kana that differ from the
// query only in their marks; more common lines; more lines; then by its
// units.
struct Ranked {
  Suggestion s;
  bool marks = false;  // differs from the query only in its marks
  std::span<const std::uint16_t> units;
  std::uint32_t word = 0;  // its place in its table
};
bool RanksBefore(const Ranked& a, const Ranked& b) {
  if (a.s.edits != b.s.edits) return a.s.edits < b.s.edits;
  if (a.marks != b.marks) return a.marks;
  if (a.s.common != b.s.common) return a.s.common > b.s.common;
  if (a.s.lines != b.s.lines) return a.s.lines > b.s.lines;
  return std::lexicographical_compare(a.units.begin(), a.units.end(),
                                      b.units.begin(), b.units.end());
}

// The most edits a word of `size` units may be away from a suggestion:
// `short_size` units or fewer bear one.
int EditsFor(std::size_t size, std::size_t short_size, int most_edits) {
  return std::min(most_edits, size <= short_size ? 1 : kMostEdits);
}

// Counts the words of every line of the set's dictionaries but names,
// the English words and the kana apart.
base::Status CountWords(DictionarySet& set, Counts* english, Counts* kana) {
  std::string word;
  std::uint32_t number = 0;  // of the line, from 1, across the parts
  base::Status s = base::Status::Ok();
  for (std::size_t i = 0; s.ok() && i < set.size(); ++i) {
    if (set.part(i).kind == DictionaryKind::kNames) continue;
    std::string_view dict;
    if (!set.Use(i, &s,
                 [&](IndexSet& files) { return files.Dictionary(&dict); }))
      continue;
    // A later part begins with a copy of its dictionary's first line.
    std::size_t begin = 0;
    if (!set.part(i).first) begin = std::min(dict.find('\n'), dict.size());
    for (; begin < dict.size(); ++begin) {
      const std::size_t end = std::min(dict.find('\n', begin), dict.size());
      const std::string_view line = dict.substr(begin, end - begin);
      const bool common = format::IsCommon(line);
      CountEnglish(line, ++number, common, english, &word);
      CountKana(line, number, common, kana);
      begin = end;
    }
  }
  if (s.ok()) s = set.AfterRead();
  return s;
}

}  // namespace

int EditDistance(std::span<const std::uint16_t> a,
                 std::span<const std::uint16_t> b, int bound) {
  const int n = static_cast<int>(a.size()), m = static_cast<int>(b.size());
  if (bound < 0 || std::abs(n - m) > bound) return bound + 1;
  if (a.size() > kLongestSpelling || b.size() > kLongestSpelling)
    return bound + 1;
  // Three rows of the table: i - 2, i - 1 and i.
  std::array<int, kLongestSpelling + 1> rows[3];
  for (int j = 0; j <= m; ++j) rows[1][j] = j;
  for (int i = 1; i <= n; ++i) {
    int* const cur = rows[(i + 1) % 3].data();
    const int* const prev = rows[i % 3].data();
    const int* const before = rows[(i + 2) % 3].data();
    cur[0] = i;
    int least = i;
    for (int j = 1; j <= m; ++j) {
      int v = std::min({prev[j] + 1, cur[j - 1] + 1,
                        prev[j - 1] + (a[i - 1] != b[j - 1] ? 1 : 0)});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        v = std::min(v, before[j - 2] + 1);
      cur[j] = v;
      least = std::min(least, v);
    }
    // No later row can come back under the bound: each cell of a row is at
    // least the least of the row before it, or of the one before that plus
    // one.
    if (least > bound) return bound + 1;
  }
  return std::min(rows[(n + 1) % 3][m], bound + 1);
}

base::Status Suggester::Build(DictionarySet& set) {
  Counts english, kana;
  english.reserve(1 << 17);
  kana.reserve(1 << 18);
  base::Status s = CountWords(set, &english, &kana);
  if (!s.ok()) return s;
  const auto fill = [](Counts& counts, bool is_kana, Table* table) {
    std::vector<std::pair<std::string, Count>> all(
        std::make_move_iterator(counts.begin()),
        std::make_move_iterator(counts.end()));
    counts.clear();
    const std::size_t unit = is_kana ? 2 : 1;
    std::sort(all.begin(), all.end(), [&](const auto& x, const auto& y) {
      return std::pair(x.first.size(), std::string_view(x.first)) <
             std::pair(y.first.size(), std::string_view(y.first));
    });
    *table = Table();
    table->words.reserve(all.size());
    table->first.assign(kLongestSpelling + 2, 0);
    for (const auto& [key, count] : all) {
      Word w;
      w.at = static_cast<std::uint32_t>(table->units.size());
      w.size = static_cast<std::uint16_t>(key.size() / unit);
      w.shown = static_cast<std::uint32_t>(table->spellings.size());
      w.shown_size = static_cast<std::uint16_t>(count.shown.size());
      w.lines = count.lines;
      w.common = count.common;
      AppendUnits(key, is_kana, &table->units);
      table->spellings += count.shown;
      table->words.push_back(w);
      ++table->first[w.size + 1];
    }
    for (std::size_t n = 1; n < table->first.size(); ++n)
      table->first[n] += table->first[n - 1];
  };
  fill(english, false, &english_);
  fill(kana, true, &kana_);
  // Kept as long as the files are open: no room to spare.
  for (Table* t : {&english_, &kana_}) {
    t->units.shrink_to_fit();
    t->spellings.shrink_to_fit();
  }
  return base::Status::Ok();
}

std::size_t Suggester::bytes() const {
  std::size_t n = 0;
  for (const Table* t : {&english_, &kana_}) {
    n += t->units.capacity() * sizeof(std::uint16_t) + t->spellings.capacity() +
         t->words.capacity() * sizeof(Word) +
         t->first.capacity() * sizeof(std::uint32_t);
  }
  return n;
}

std::vector<Suggestion> Suggester::Nearest(const Table& table,
                                           std::span<const std::uint16_t> query,
                                           int most_edits, std::size_t most,
                                           bool kana) const {
  std::vector<Ranked> found;
  if (table.words.empty() || query.empty() || query.size() > kLongestSpelling)
    return {};
  const std::size_t edits = static_cast<std::size_t>(most_edits);
  const std::size_t low = query.size() > edits ? query.size() - edits : 1;
  const std::size_t high = std::min(query.size() + edits, kLongestSpelling);
  for (std::size_t n = low; n <= high; ++n) {
    for (std::uint32_t i = table.first[n]; i < table.first[n + 1]; ++i) {
      const Word& w = table.words[i];
      const std::span<const std::uint16_t> units(table.units.data() + w.at,
                                                 w.size);
      const int d = EditDistance(query, units, most_edits);
      if (d == 0 || d > most_edits) continue;
      Ranked r;
      r.s.edits = d;
      r.s.lines = w.lines;
      r.s.common = w.common;
      r.word = i;
      r.marks = kana && MarksOnly(query, units);
      r.units = units;
      found.push_back(std::move(r));
    }
  }
  const std::size_t keep = std::min(most, found.size());
  std::partial_sort(found.begin(), found.begin() + keep, found.end(),
                    RanksBefore);
  std::vector<Suggestion> out;
  for (std::size_t i = 0; i < keep; ++i) {
    Suggestion s = std::move(found[i].s);
    const Word& w = table.words[found[i].word];
    if (kana) {
      s.text = EucToUtf8(
          std::string_view(table.spellings).substr(w.shown, w.shown_size));
    } else {
      for (const std::uint16_t u : found[i].units)
        s.text += static_cast<char>(u);
    }
    out.push_back(std::move(s));
  }
  return out;
}

std::vector<Suggestion> Suggester::English(std::string_view word,
                                           int most_edits,
                                           std::size_t most) const {
  std::vector<std::uint16_t> units;
  for (const char c : word) {
    const char l = format::kLetters.letter[static_cast<unsigned char>(c)];
    if (l == 0) return {};
    units.push_back(static_cast<unsigned char>(l));
  }
  return Nearest(english_, units, EditsFor(units.size(), 4, most_edits), most,
                 false);
}

std::vector<Suggestion> Suggester::Kana(std::string_view euc, int most_edits,
                                        std::size_t most) const {
  if (!KanaAlone(euc)) return {};
  std::vector<std::uint16_t> units;
  AppendUnits(FoldKana(euc), true, &units);
  return Nearest(kana_, units, EditsFor(units.size(), 3, most_edits), most,
                 true);
}

bool Suggester::Holds(std::string_view word) const {
  if (word.empty() || word.size() > kLongestSpelling) return false;
  std::vector<std::uint16_t> units;
  AppendUnits(word, false, &units);
  const auto begin = english_.words.begin() + english_.first[word.size()];
  const auto end = english_.words.begin() + english_.first[word.size() + 1];
  const auto at =
      std::lower_bound(begin, end, units, [&](const Word& w, const auto& u) {
        const std::uint16_t* p = english_.units.data() + w.at;
        return std::lexicographical_compare(p, p + w.size, u.begin(), u.end());
      });
  return at != end &&
         std::equal(units.begin(), units.end(), english_.units.data() + at->at);
}

std::vector<Suggestion> Suggester::ForQuery(const Query& query, Romaji romaji,
                                            int most_edits,
                                            std::size_t most) const {
  std::vector<Suggestion> out;
  if (query.kind == Query::Kind::kJapanese)
    return Kana(query.euc, most_edits, most);
  if (query.kind != Query::Kind::kLatin) return out;
  const EnglishWords words =
      romaji == Romaji::kOnly ? EnglishWords() : ParseEnglishWords(query.text);
  if (words.all.size() == 1) {
    out = English(words.all[0], most_edits, most);
  } else if (words.all.size() > 1) {
    // A phrase: each word no line holds changed to its nearest.
    Suggestion phrase;
    bool changed = false, whole = true;
    for (const std::string& w : words.all) {
      std::vector<Suggestion> near;
      if (format::IsIndexedWord(w) && !Holds(w)) {
        near = English(w, most_edits, 1);
        whole = whole && !near.empty();
      }
      phrase.text +=
          (phrase.text.empty() ? "" : " ") + (near.empty() ? w : near[0].text);
      if (!near.empty()) {
        changed = true;
        phrase.edits += near[0].edits;
      }
    }
    if (changed && whole && phrase.edits <= most_edits) out.push_back(phrase);
  }
  if (romaji != Romaji::kNever && query.romaji && !query.kana_euc.empty()) {
    std::vector<Suggestion> kana = Kana(query.kana_euc, most_edits, most);
    out.insert(out.end(), std::make_move_iterator(kana.begin()),
               std::make_move_iterator(kana.end()));
    std::stable_sort(out.begin(), out.end(),
                     [](const Suggestion& a, const Suggestion& b) {
                       return std::tie(a.edits, b.common, b.lines) <
                              std::tie(b.edits, a.common, a.lines);
                     });
    if (out.size() > most) out.resize(most);
  }
  return out;
}

const Suggester* SuggesterOnce::Get(DictionarySet& set, base::Status* status) {
  std::call_once(once_, [&] { status_ = suggester_.Build(set); });
  *status = status_;
  return status_.ok() ? &suggester_ : nullptr;
}

}  // namespace lookix
