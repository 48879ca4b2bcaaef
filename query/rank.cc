#include "query/rank.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <tuple>

#include "format/edict_codes.h"
#include "format/edict_line.h"
#include "format/gloss_words.h"
#include "format/kana_runs.h"
#include "format/line_pieces.h"
#include "reader/index_files.h"
#include "reader/scan.h"
#include "text/encoding.h"

namespace lookix {

namespace {

// The parts of speech of a bound form, never a word alone.
constexpr std::string_view kBound[] = {"pref", "suf", "ctr", "n-pref",
                                       "n-suf"};

// Whether a label restricts its sense: to a register, an age, a field or an
// irregular spelling, or to a bound form (a prefix, a suffix, a counter,
// when it is not a word of its own too). A label with a blank in it is a
// note, not codes.
bool Restricting(std::string_view label) {
  if (label.find(' ') != std::string_view::npos) return false;
  bool restricting = false, bound = false, free = false;
  format::ForEachCode(label, [&](std::string_view code) {
    if (restricting) return;
    // A field, a register or an age; not how the word is written.
    const format::Code* c = format::FindCode(code);
    if (c != nullptr && (c->kind == format::CodeKind::kField ||
                         c->kind == format::CodeKind::kUsage)) {
      restricting = true;
    } else if (std::find(std::begin(kBound), std::end(kBound), code) !=
               std::end(kBound)) {
      bound = true;
    } else if (code == "n" || code.starts_with("v") ||
               code.starts_with("adj") || code.starts_with("adv") ||
               code == "exp" || code == "int" || code == "pn" ||
               code == "conj" || code == "num" || code == "n-adv" ||
               code == "n-t") {
      free = true;
    }
  });
  return restricting || (bound && !free);
}

// The words of a text as the index cuts them: runs of letters, one after
// the other.
class Words {
 public:
  explicit Words(std::string_view text) : text_(text) {}
  bool Next(std::string_view* word) {
    const auto& letter = format::kLetters.letter;
    while (at_ < text_.size() &&
           letter[static_cast<unsigned char>(text_[at_])] == 0)
      ++at_;
    if (at_ == text_.size()) return false;
    const std::size_t begin = at_;
    while (at_ < text_.size() &&
           letter[static_cast<unsigned char>(text_[at_])] != 0)
      ++at_;
    *word = text_.substr(begin, at_ - begin);
    return true;
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

// Whether a word of a gloss is `lower`, case aside.
bool Is(std::string_view word, std::string_view lower) {
  if (word.size() != lower.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (format::kLetters.letter[static_cast<unsigned char>(word[i])] !=
        lower[i])
      return false;
  }
  return true;
}

// Whether the words of `text` are `query` (or, with `prefix`, begin with
// it), "to" before them aside unless the query begins so too.
bool IsPhrase(std::string_view text, const std::vector<std::string>& query,
              bool prefix = false) {
  Words words(text);
  std::string_view w;
  if (!words.Next(&w)) return query.empty();
  if (Is(w, "to") && !query.empty() && query[0] != "to" && !words.Next(&w))
    return false;
  for (std::size_t i = 0; i < query.size(); ++i) {
    if (!Is(w, query[i])) return false;
    if (!words.Next(&w)) return i + 1 == query.size();
  }
  return prefix;
}

// Whether `query` stands in `text` as consecutive words; marks in *seen
// the query's words it holds (bit i for word i). `words` is room for the
// words of a text of several.
bool HoldsPhrase(std::string_view text, const std::vector<std::string>& query,
                 std::uint32_t* seen, std::vector<std::string_view>& words) {
  Words cut(text);
  std::string_view w;
  if (query.size() == 1) {
    const bool holds = format::HoldsWord(text, query[0]);
    if (holds) *seen |= 1;
    return holds;
  }
  words.clear();
  while (cut.Next(&w)) {
    words.push_back(w);
    for (std::size_t i = 0; i < query.size() && i < 32; ++i) {
      if (Is(w, query[i])) *seen |= std::uint32_t{1} << i;
    }
  }
  return std::search(words.begin(), words.end(), query.begin(), query.end(),
                     [](std::string_view a, const std::string& b) {
                       return Is(a, b);
                     }) != words.end();
}

int CountCharacters(std::string_view euc) {
  int characters = 0;
  for (std::size_t i = 0; i < euc.size(); ++characters)
    i += EucCharLength(static_cast<unsigned char>(euc[i]));
  return characters;
}

// Katakana alone, with the long mark and the middle dot loanwords use.
bool AllKatakana(std::string_view euc) {
  if (euc.empty() || euc.size() % 2 != 0) return false;
  for (std::size_t i = 0; i < euc.size(); i += 2) {
    const auto b1 = static_cast<unsigned char>(euc[i]);
    const auto b2 = static_cast<unsigned char>(euc[i + 1]);
    if (b1 != 0xA5 && !(b1 == 0xA1 && (b2 == 0xBC || b2 == 0xA6))) return false;
  }
  return true;
}

// How an English query stands in a line, best first.
enum Match : int {
  kWhole,          // a whole gloss: "station"
  kWholeWithNote,  // a whole gloss a note narrows: "station (sheep or cattle)"
  kHead,           // the head of a gloss of one word more: "railway station"
  kWithin,         // among the words of a longer gloss: "station master"
  kEveryWord,      // several words, each in some gloss
  kOnlyInLabels,   // no gloss text holds it
};

// Whether a match is the query itself, or all but: a word's own meaning.
bool Whole(int match) { return match <= kWholeWithNote; }

// What the ranking reads of a line.
struct Facts {
  int match = 0;
  bool not_particle = false;  // Japanese: a query of one kana, no particle
  bool uncommon = false;
  bool restricted = false;
  bool loose_only = false;        // romaji: the query itself only loosely
  bool length_lost = false;       // and its long vowel typed not kept
  bool katakana_unasked = false;  // in katakana alone, the query not
  int sense = 0;
  int gloss_in_sense = 0;
  bool katakana = false;
  int compounds = 0;
  int senses = 0;
  int headword_characters = 0;
  int glosses = 0;
  std::uint32_t offset = 0;
  std::uint32_t part = 0;
  // The place of its dictionary among those of the lines found.
  int kind_place = 0;
  std::string_view headword;
  std::string_view reading;  // the headword when the line has none
};

// The facts as one key that compares in the order of the ranking: fields
// from the most significant bits down, each capped to its width, counted
// down where more come first.
struct Order {
  std::uint64_t high = 0;
  std::uint64_t low = 0;
  std::uint32_t at = 0;  // the line's place among those ranked, not compared
  bool operator<(const Order& o) const {
    return high != o.high ? high < o.high : low < o.low;
  }
  LineRef ref() const {
    return {static_cast<std::uint32_t>(low >> 32 & 0xFF),
            static_cast<std::uint32_t>(low)};
  }
};

class Packer {
 public:
  // Adds `value`, capped to `bits`; counted down when `more_first`.
  Packer& Add(int value, int bits, bool more_first = false) {
    const std::uint64_t top = (std::uint64_t{1} << bits) - 1;
    std::uint64_t v = value < 0 ? 0 : static_cast<std::uint64_t>(value);
    if (v > top) v = top;
    n_ = n_ << bits | (more_first ? top - v : v);
    return *this;
  }
  std::uint64_t value() const { return n_; }

 private:
  std::uint64_t n_ = 0;
};

// The line's place in the set, its part's (at most 255 of them) then its
// own: the order of the dictionary, last to break ties.
std::uint64_t SetOrder(const Facts& f) {
  return std::uint64_t{f.part & 0xFF} << 32 | f.offset;
}

// A gloss that is the query, or the head of a gloss of two words, is a
// meaning of the word: such lines rank by how near the front it stands,
// and only then by how close it is.
int Tier(int match) { return match <= kHead ? 0 : match - kHead; }

Order EnglishOrder(const Facts& f) {
  Order o;
  o.high = Packer()
               .Add(f.kind_place, 2)
               .Add(Tier(f.match), 2)
               .Add(f.uncommon, 1)
               .Add(f.restricted, 1)
               .Add(f.sense, 8)
               .Add(f.gloss_in_sense + (f.match == kHead), 8)
               .Add(f.match == kHead, 1)
               .Add(f.katakana, 1)
               .Add(f.compounds, 16, true)
               .Add(f.senses, 8, true)
               .Add(f.match, 3)
               .Add(f.headword_characters, 8)
               .value();
  o.low = Packer().Add(f.glosses, 16).value() << 40 | SetOrder(f);
  return o;
}

Order JapaneseOrder(const Facts& f) {
  Order o;
  o.high = Packer()
               .Add(f.kind_place, 2)
               .Add(f.match, 2)
               .Add(f.not_particle, 1)
               .Add(f.length_lost, 1)
               .Add(f.uncommon, 1)
               .Add(f.restricted, 1)
               .Add(f.loose_only, 1)
               .Add(f.katakana_unasked, 1)
               .Add(f.compounds, 16, true)
               .Add(f.senses, 8, true)
               .Add(f.headword_characters, 8)
               .value();
  o.low = SetOrder(f);
  return o;
}

// Whether the words of `text` are one word, then `query`: the phrase as
// the head of a compound noun ("railway station", "train station").
bool IsHead(std::string_view text, const std::vector<std::string>& query) {
  Words words(text);
  std::string_view w;
  std::size_t count = 0;
  while (words.Next(&w)) ++count;
  if (count != query.size() + 1) return false;
  Words again(text);
  again.Next(&w);
  if (Is(w, "to")) return false;
  for (const std::string& q : query) {
    if (!again.Next(&w) || !Is(w, q)) return false;
  }
  return true;
}

// Whether a gloss's labels, or those of its sense, restrict it. Worked out
// only for a gloss that holds the query: most glosses of a search's lines
// do not.
bool Restricted(const format::Gloss& gloss) {
  return format::AnyLabel(gloss.labels, Restricting) ||
         format::AnyLabel(gloss.sense_labels, Restricting);
}

// Whether a gloss is a noun's: its labels, or its sense's, say so.
bool Noun(const format::Gloss& gloss) {
  const auto noun = [](std::string_view label) {
    bool is = false;
    format::ForEachCode(label, [&](std::string_view code) {
      is |= code == "n" || code == "n-adv" || code == "n-t";
    });
    return is;
  };
  return format::AnyLabel(gloss.labels, noun) ||
         format::AnyLabel(gloss.sense_labels, noun);
}

// How the English words `query` stand in the glosses of `line`.
Facts EnglishFacts(std::string_view line, const std::vector<std::string>& query,
                   std::vector<std::string_view>& words) {
  Facts f;
  f.match = kOnlyInLabels;
  f.sense = 1 << 20;
  std::uint32_t seen = 0;
  const format::Glosses g =
      format::ForEachGloss(line, [&](const format::Gloss& each) {
        const std::string_view gloss = each.text;
        const int sense = each.sense, in_sense = each.in_sense;
        // Only a gloss that holds the phrase is a match; the others count
        // toward the words of several a line holds.
        if (!HoldsPhrase(gloss, query, &seen, words)) return;
        // The gloss itself: the words in parentheses before it, which it
        // may go without ("(cow's) milk"), and its notes after it aside; a
        // note that narrows it keeps it from being the query alone.
        std::string_view core = gloss;
        for (std::size_t n; (n = format::GroupAtStart(core)) != 0;)
          core = format::TrimField(core.substr(n));
        bool noted = false;
        for (std::size_t n; (n = format::GroupAtEnd(core)) != 0; noted = true)
          core = format::TrimField(core.substr(0, core.size() - n));
        const int match = IsPhrase(core, query)
                              ? (noted ? kWholeWithNote : kWhole)
                          : IsHead(core, query) && Noun(each) ? kHead
                                                              : kWithin;
        if (match > f.match) return;
        // A later gloss as good as the best so far, which is of general
        // use, cannot be better: its labels need no reading.
        if (match == f.match && !f.restricted &&
            std::tie(sense, in_sense) >= std::tie(f.sense, f.gloss_in_sense))
          return;
        const bool restricted = Restricted(each);
        if (std::tie(match, restricted, sense, in_sense) <
            std::tie(f.match, f.restricted, f.sense, f.gloss_in_sense)) {
          f.match = match;
          f.restricted = restricted;
          f.sense = sense;
          f.gloss_in_sense = in_sense;
        }
      });
  const std::uint32_t all = query.size() >= 32
                                ? ~std::uint32_t{0}
                                : (std::uint32_t{1} << query.size()) - 1;
  if (f.match == kOnlyInLabels && query.size() > 1 && seen == all)
    f.match = kEveryWord;
  f.glosses = g.glosses;
  f.senses = g.senses;
  f.uncommon = !g.common;
  return f;
}

// Whether a label's codes mark a word as out of the way: a register, an
// age or a spelling out of use (fem, arch, col, rare, iK), or, for a query
// in kanji, a word usually written in kana (uk), whose kanji are not what
// it is read from. Politeness (pol, hon, hum) is how the usual word is
// said, no mark against it.
bool MarksOutOfTheWay(std::string_view label, bool kanji) {
  bool marks = false;
  format::ForEachCode(label, [&](std::string_view code) {
    const format::Code* c = format::FindCode(code);
    marks |= (c != nullptr && c->kind == format::CodeKind::kUsage &&
              code != "pol" && code != "hon" && code != "hum") ||
             (kanji && code == "uk");
  });
  return marks;
}

bool HasCode(std::string_view labels, std::string_view code) {
  return format::AnyLabel(labels, [&](std::string_view label) {
    bool has = false;
    format::ForEachCode(label, [&](std::string_view c) { has |= c == code; });
    return has;
  });
}

// A Japanese query as the ranking compares lines with it.
struct JapaneseQuery {
  std::string folded;  // as the search matches: loosely for romaji
  std::string strict;  // katakana as hiragana, every vowel as it stands
  // Romaji that writes a vowel long (koohii, tōkyō): the length was meant.
  std::string lengths;  // LengthKana, when it does
  bool one_kana = false;
  bool kanji = false;     // holds a kanji
  bool katakana = false;  // in katakana alone
};

JapaneseQuery ReadJapanese(const Search& search) {
  JapaneseQuery q;
  const std::string_view euc = search.euc;
  q.strict = FoldKana(euc);
  q.folded = search.match.loose_long_vowels ? LooseKana(euc) : q.strict;
  if (search.match.loose_long_vowels) {
    q.lengths = LengthKana(euc);
    if (q.lengths.find("\xa1\xbc") == std::string::npos) q.lengths.clear();
  }
  q.one_kana = euc.size() == 2 &&
               format::KanaGroup(static_cast<unsigned char>(euc[0]),
                                 static_cast<unsigned char>(euc[1])) >= 0;
  for (std::size_t i = 0; i < euc.size();
       i += EucCharLength(static_cast<unsigned char>(euc[i])))
    q.kanji |= static_cast<unsigned char>(euc[i]) >= 0xB0;
  q.katakana = AllKatakana(euc);
  return q;
}

// How the Japanese query stands in the headword and reading of `line`, and
// what its first sense is.
Facts JapaneseFacts(std::string_view line, const Facts& read,
                    const Search& search, const JapaneseQuery& q) {
  Facts f;
  const std::string_view query = search.euc;
  // The lines of a word or of a dictionary form hold it whole, as their
  // headword, or, when it is kana, as their reading.
  const bool kana =
      search.as == SearchKind::kKana ||
      (search.as != SearchKind::kKanji && query.size() >= 2 &&
       format::KanaGroup(static_cast<unsigned char>(query[0]),
                         static_cast<unsigned char>(query[1])) >= 0);
  if (kana) {
    const bool loose = search.match.loose_long_vowels;
    const auto equal = [&](std::string_view folded, bool loosely) {
      return CompareKana(read.headword, folded, loosely) ==
                 KanaCompare::kEqual ||
             CompareKana(read.reading, folded, loosely) == KanaCompare::kEqual;
    };
    f.match = equal(q.folded, loose) ? 0 : 1;
    f.loose_only = f.match == 0 && loose && !equal(q.strict, false);
    f.length_lost =
        f.loose_only && !q.lengths.empty() &&
        CompareKana(read.headword, q.lengths, KanaFold::kLengths) !=
            KanaCompare::kEqual &&
        CompareKana(read.reading, q.lengths, KanaFold::kLengths) !=
            KanaCompare::kEqual;
  } else if (search.as == SearchKind::kHeadword) {
    // Compared as they were found: ＴＶ is tv.
    const std::string headword = FoldHeadword(read.headword);
    f.match = headword == query ? 0 : headword.starts_with(query) ? 1 : 2;
  } else {
    f.match = read.headword == query                           ? 0
              : read.headword.substr(0, query.size()) == query ? 1
                                                               : 2;
  }
  bool first = true, particle = false;
  const format::Glosses g =
      format::ForEachGloss(line, [&](const format::Gloss& gloss) {
        if (!first) return;
        first = false;
        const auto marks = [&](std::string_view label) {
          return MarksOutOfTheWay(label, q.kanji);
        };
        f.restricted = format::AnyLabel(gloss.labels, marks) ||
                       format::AnyLabel(gloss.sense_labels, marks);
        particle =
            HasCode(gloss.labels, "prt") || HasCode(gloss.sense_labels, "prt");
      });
  f.not_particle = q.one_kana && !particle;
  f.senses = g.senses;
  f.uncommon = !g.common;
  return f;
}

// For each line of a kanji search that is the query itself, how many of
// the other lines found of its dictionary build on it in reading as in
// writing: their headword is longer and their reading begins with its
// reading (新宿 [しんじゅく] in 新宿駅 [しんじゅくえき]). The reading a
// word's compounds keep is its usual one.
void CountJapaneseCompounds(std::vector<Facts>& lines) {
  for (Facts& f : lines) {
    if (f.match != 0) continue;
    for (const Facts& other : lines) {
      if (other.headword.size() > f.headword.size() &&
          other.reading.starts_with(f.reading))
        ++f.compounds;
    }
  }
}

// A verb's or an adjective's headword less its kana ending (飲む: 飲,
// 小さい: 小), the part its compounds hold; other headwords whole.
std::string_view Stem(std::string_view headword) {
  std::string_view stem = headword;
  while (stem.size() >= 2 &&
         static_cast<unsigned char>(stem[stem.size() - 2]) == 0xA4)
    stem.remove_suffix(2);
  // Kanji are the rows from 0xB0 on.
  for (std::size_t i = 0; i + 1 < stem.size();
       i += EucCharLength(static_cast<unsigned char>(stem[i]))) {
    if (static_cast<unsigned char>(stem[i]) >= 0xB0) return stem;
  }
  return headword;
}

// Whether EUC-JP `text` holds `part` at a character boundary.
bool HoldsAtBoundary(std::string_view text, std::string_view part) {
  for (std::size_t at = text.find(part); at != std::string_view::npos;
       at = text.find(part, at + 1)) {
    std::size_t i = 0;
    while (i < at) i += EucCharLength(static_cast<unsigned char>(text[i]));
    if (i == at) return true;
  }
  return false;
}

// For each English line that the query matches whole, how many of the
// other lines found build on its word, in writing and in reading: their
// headword holds its stem and their reading the stem's reading (水 [みず]
// in 水着 [みずぎ], not in 水道 [すいどう]). A word many compounds are
// made of is a word much used; a single kanji read otherwise in them is
// only a part of those words. Compounds in katakana alone are left out:
// they spell the query's own compounds, borrowed.
void CountCompounds(std::vector<Facts>& lines) {
  // The lines whose headword holds a character, by the character, for the
  // characters that begin a stem: a compound of a word holds the first
  // character of its stem.
  const auto packed = [](std::string_view text, std::size_t at) {
    std::uint32_t n = 0;
    const std::size_t end = std::min(
        text.size(), at + EucCharLength(static_cast<unsigned char>(text[at])));
    for (std::size_t i = at; i < end; ++i)
      n = n << 8 | static_cast<unsigned char>(text[i]);
    return n;
  };
  // Only the first characters of the stems to count compounds of.
  std::vector<std::uint32_t> firsts;
  for (const Facts& f : lines) {
    if (Whole(f.match) && !f.headword.empty())
      firsts.push_back(packed(Stem(f.headword), 0));
  }
  if (firsts.empty()) return;
  std::sort(firsts.begin(), firsts.end());
  firsts.erase(std::unique(firsts.begin(), firsts.end()), firsts.end());
  std::vector<std::pair<std::uint32_t, std::uint32_t>> holding;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view h = lines[i].headword;
    if (lines[i].katakana) continue;
    for (std::size_t at = 0; at < h.size();
         at += EucCharLength(static_cast<unsigned char>(h[at]))) {
      const std::uint32_t c = packed(h, at);
      if (std::binary_search(firsts.begin(), firsts.end(), c))
        holding.emplace_back(c, static_cast<std::uint32_t>(i));
    }
  }
  std::sort(holding.begin(), holding.end());
  holding.erase(std::unique(holding.begin(), holding.end()), holding.end());
  for (Facts& f : lines) {
    if (!Whole(f.match) || f.headword.empty()) continue;
    const std::string_view stem = Stem(f.headword);
    const std::string_view ending = f.headword.substr(stem.size());
    std::string_view reading = f.reading;
    if (reading.ends_with(ending)) reading.remove_suffix(ending.size());
    const std::uint32_t first = packed(stem, 0);
    auto it =
        std::lower_bound(holding.begin(), holding.end(),
                         std::pair<std::uint32_t, std::uint32_t>(first, 0));
    for (; it != holding.end() && it->first == first; ++it) {
      Facts& other = lines[it->second];
      if (other.headword.size() <= stem.size() ||
          other.headword == f.headword ||
          other.headword.find(stem) == std::string_view::npos)
        continue;
      // "chicken meat" for 鶏肉 is a compound of 肉, not the word.
      if (other.match == kHead) other.match = kWithin;
      if (HoldsAtBoundary(other.reading, reading)) ++f.compounds;
    }
  }
}

// The first `first` lines of `order` with what the ranking read of them:
// the match as HowMatches tells it, from the facts, an English gloss that
// only begins with the query alone read again.
void HandOn(const Search& search, const DictionarySet& set,
            const std::vector<Facts>& lines, const std::vector<Order>& order,
            std::size_t first, std::vector<RankedLine>* ranked) {
  ranked->clear();
  const bool english = search.as == SearchKind::kEnglish;
  for (std::size_t i = 0; i < order.size() && i < first; ++i) {
    const Facts& f = lines[order[i].at];
    RankedLine r;
    r.ref = order[i].ref();
    r.common = !f.uncommon;
    r.key = {order[i].high, order[i].low};
    if (english ? Whole(f.match) : f.match == 0) {
      r.match = LineMatch::kWhole;
    } else if (!english) {
      r.match = f.match == 1 ? LineMatch::kPrefix : LineMatch::kWithin;
    } else {
      bool begins = false;
      format::ForEachGloss(set.Line(r.ref), [&](const format::Gloss& g) {
        begins = begins || IsPhrase(g.text, search.words, true);
      });
      r.match = begins ? LineMatch::kPrefix : LineMatch::kWithin;
    }
    ranked->push_back(r);
  }
}

}  // namespace

LineMatch HowMatches(const Search& search, std::string_view line) {
  const format::LineHead head = format::ReadHead(line);
  if (search.as == SearchKind::kEnglish) {
    std::vector<std::string_view> words;
    if (Whole(EnglishFacts(line, search.words, words).match))
      return LineMatch::kWhole;
    bool begins = false;
    format::ForEachGloss(line, [&](const format::Gloss& g) {
      begins = begins || IsPhrase(g.text, search.words, true);
    });
    return begins ? LineMatch::kPrefix : LineMatch::kWithin;
  }
  Facts read;
  read.headword = head.headword;
  read.reading = head.reading.empty() ? head.headword : head.reading;
  const int match =
      JapaneseFacts(line, read, search, ReadJapanese(search)).match;
  return match == 0   ? LineMatch::kWhole
         : match == 1 ? LineMatch::kPrefix
                      : LineMatch::kWithin;
}

// The facts of each line a search found, in the order found.
std::vector<Facts> ReadFacts(const Search& search, const DictionarySet& set,
                             const std::vector<LineRef>& refs,
                             const JapaneseQuery& japanese) {
  const bool english = search.as == SearchKind::kEnglish;
  std::vector<Facts> lines;
  lines.reserve(refs.size());
  std::vector<std::string_view> words;
  for (const LineRef ref : refs) {
    const std::string_view line = set.Line(ref);
    Facts read;
    const format::LineHead head = format::ReadHead(line);
    read.headword = head.headword;
    read.reading = head.reading;
    Facts f = english ? EnglishFacts(line, search.words, words)
                      : JapaneseFacts(line, read, search, japanese);
    f.headword = read.headword;
    f.reading = read.reading;
    if (f.reading.empty()) f.reading = f.headword;
    f.katakana = AllKatakana(f.headword);
    f.katakana_unasked = !english && f.katakana && !japanese.katakana;
    f.headword_characters = CountCharacters(f.headword);
    f.offset = ref.offset;
    f.part = ref.part;
    lines.push_back(f);
  }
  return lines;
}

// Each dictionary by its own rule: the lines of one kind, its parts one
// after the other, stand together in the set's order. Counts the compounds
// among each kind's lines, and notes in exact[] the kinds that hold the
// query itself.
void CountCompoundsByKind(const Search& search, const DictionarySet& set,
                          std::vector<Facts>& lines, bool exact[kKinds]) {
  const bool english = search.as == SearchKind::kEnglish;
  for (std::size_t begin = 0; begin < lines.size();) {
    const DictionaryKind kind = set.part(lines[begin].part).kind;
    std::size_t end = begin;
    while (end < lines.size() && set.part(lines[end].part).kind == kind) {
      const int match = lines[end].match;
      exact[static_cast<int>(kind)] |= english ? Whole(match) : match == 0;
      ++end;
    }
    if (english || search.as == SearchKind::kKanji) {
      std::vector<Facts> of_kind(lines.begin() + begin, lines.begin() + end);
      if (english) {
        CountCompounds(of_kind);
      } else {
        CountJapaneseCompounds(of_kind);
      }
      std::copy(of_kind.begin(), of_kind.end(), lines.begin() + begin);
    }
    begin = end;
  }
}

void Rank(const Search& search, const DictionarySet& set,
          std::vector<LineRef>* refs, std::size_t first,
          std::vector<RankedLine>* ranked) {
  const bool english = search.as == SearchKind::kEnglish;
  const JapaneseQuery japanese =
      english ? JapaneseQuery() : ReadJapanese(search);
  std::vector<Facts> lines = ReadFacts(search, set, *refs, japanese);
  bool exact[kKinds] = {};
  CountCompoundsByKind(search, set, lines, exact);
  // The dictionaries that hold the query itself first, then the others,
  // each in the order of its kind.
  int place[kKinds];
  int next = 0;
  for (const bool first_exact : {true, false}) {
    for (int k = 0; k < kKinds; ++k)
      if (exact[k] == first_exact) place[k] = next++;
  }
  std::vector<Order> order;
  order.reserve(lines.size());
  for (Facts& f : lines) {
    f.kind_place = place[static_cast<int>(set.part(f.part).kind)];
    order.push_back(english ? EnglishOrder(f) : JapaneseOrder(f));
    order.back().at = static_cast<std::uint32_t>(order.size() - 1);
  }
  // Only the first lines asked for need their place among all.
  if (first < order.size()) {
    std::nth_element(order.begin(), order.begin() + first, order.end());
    std::sort(order.begin(), order.begin() + first);
  } else {
    std::sort(order.begin(), order.end());
  }
  for (std::size_t i = 0; i < order.size(); ++i) (*refs)[i] = order[i].ref();
  if (ranked != nullptr) HandOn(search, set, lines, order, first, ranked);
}

}  // namespace lookix
