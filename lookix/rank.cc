#include "lookix/rank.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <tuple>

#include "format/gloss_words.h"
#include "format/line_pieces.h"
#include "lookix/index_files.h"

namespace lookix {

namespace {

// The labels that restrict a sense to a register, an age, a field or an
// irregular spelling: a sense without them is of general use. Sorted, to
// be searched.
constexpr std::string_view kRestricting[] = {
    "Buddh", "Christn", "MA",      "Shinto", "X",      "agric",  "anat",
    "arch",  "archeol", "archit",  "art",    "astron", "audvid", "aviat",
    "baseb", "biochem", "biol",    "bot",    "bus",    "cards",  "chem",
    "chn",   "col",     "comp",    "cryst",  "dated",  "derog",  "ecol",
    "econ",  "elec",    "electr",  "embryo", "engr",   "ent",    "fam",
    "fem",   "finc",    "fish",    "food",   "gardn",  "genet",  "geogr",
    "geol",  "geom",    "gikun",   "go",     "golf",   "gramm",  "grmyth",
    "hanaf", "hist",    "hon",     "horse",  "hum",    "iK",     "ik",
    "io",    "joc",     "kabuki",  "law",    "ling",   "litf",   "logic",
    "m-sl",  "mahj",    "male",    "math",   "mech",   "med",    "met",
    "mil",   "mining",  "music",   "net-sl", "noh",    "oK",     "obs",
    "obsc",  "ok",      "ornith",  "paleo",  "pathol", "pharm",  "phil",
    "photo", "physics", "physiol", "poet",   "pol",    "print",  "psy",
    "psych", "rail",    "rare",    "sens",   "shogi",  "sl",     "sports",
    "stat",  "sumo",    "telec",   "tradem", "vidg",   "vulg",   "zool"};

// The parts of speech of a bound form, never a word alone.
constexpr std::string_view kBound[] = {"pref", "suf", "ctr", "n-pref", "n-suf"};

// Calls f(code) for each code of a label: "(n,vs)" lists two.
template <typename F>
void ForEachCode(std::string_view label, F&& f) {
  while (!label.empty()) {
    const std::size_t comma = label.find(',');
    f(label.substr(0, comma));
    if (comma == std::string_view::npos) break;
    label.remove_prefix(comma + 1);
  }
}

// Whether a label restricts its sense: to a register, an age, a field or an
// irregular spelling, or to a bound form (a prefix, a suffix, a counter,
// when it is not a word of its own too).
bool Restricting(std::string_view label) {
  bool restricting = false, bound = false, free = false;
  ForEachCode(label, [&](std::string_view code) {
    if (std::binary_search(std::begin(kRestricting), std::end(kRestricting),
                           code)) {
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

std::string_view Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() &&
         (s.back() == ' ' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

// The length of the group in parentheses (nested ones within it) that
// begins `s`, or 0 when `s` does not begin with a whole one.
std::size_t GroupAtStart(std::string_view s) {
  if (s.empty() || s.front() != '(') return 0;
  int depth = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '(') ++depth;
    if (s[i] == ')' && --depth == 0) return i + 1;
  }
  return 0;
}

// The same for the group that ends `s`.
std::size_t GroupAtEnd(std::string_view s) {
  if (s.empty() || s.back() != ')') return 0;
  int depth = 0;
  for (std::size_t i = s.size(); i-- > 0;) {
    if (s[i] == ')') ++depth;
    if (s[i] == '(' && --depth == 0) return s.size() - i;
  }
  return 0;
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

// Whether the words of `text` are `query`, "to" before them aside unless
// the query begins so too.
bool IsPhrase(std::string_view text, const std::vector<std::string>& query) {
  Words words(text);
  std::string_view w;
  if (!words.Next(&w)) return query.empty();
  if (Is(w, "to") && !query.empty() && query[0] != "to" && !words.Next(&w))
    return false;
  for (std::size_t i = 0; i < query.size(); ++i) {
    if (!Is(w, query[i])) return false;
    if (!words.Next(&w)) return i + 1 == query.size();
  }
  return false;
}

// Whether `query` stands in `text` as consecutive words; marks in *seen
// the query's words it holds (bit i for word i). `words` is room for the
// words of a text of several.
bool HoldsPhrase(std::string_view text, const std::vector<std::string>& query,
                 std::uint32_t* seen, std::vector<std::string_view>& words) {
  Words cut(text);
  std::string_view w;
  if (query.size() == 1) {
    bool holds = false;
    while (!holds && cut.Next(&w)) holds = Is(w, query[0]);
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
  for (std::size_t i = 0; i < euc.size(); ++characters) {
    const auto b1 = static_cast<unsigned char>(euc[i]);
    i += b1 == 0x8F ? 3 : b1 >= 0x80 ? 2 : 1;
  }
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

// What the keys of a line read of it.
struct Key {
  int match = 0;
  bool uncommon = false;
  bool restricted = false;
  int sense = 0;
  bool katakana = false;
  int compounds = 0;  // counted as a negative: more come first
  int gloss_in_sense = 0;
  int senses = 0;  // the same
  int headword_characters = 0;
  int glosses = 0;
  std::uint32_t offset = 0;
  std::string_view headword;

  auto Tie() const {
    return std::tie(match, uncommon, restricted, sense, katakana, compounds,
                    gloss_in_sense, senses, headword_characters, glosses,
                    offset);
  }
  bool operator<(const Key& other) const { return Tie() < other.Tie(); }
};

constexpr int kOnlyInLabels = 3;

// The glosses of `line`: calls f(gloss, sense, gloss_in_sense, restricted)
// for each, its labels taken off. Returns the number of senses.
template <typename F>
int ForEachGloss(std::string_view line, F&& f) {
  const std::size_t slash = line.find('/');
  if (slash == std::string_view::npos) return 0;
  std::string_view rest = line.substr(slash + 1);
  int sense = 1, in_sense = 0, senses = 0;
  bool sense_restricted = false;
  while (!rest.empty()) {
    const std::size_t end = rest.find('/');
    std::string_view gloss = Trim(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view()
                                         : rest.substr(end + 1);
    if (gloss.empty() || gloss == "(P)") continue;
    // The labels before it: a sense number, codes, notes.
    bool restricted = false;
    for (std::size_t n; (n = GroupAtStart(gloss)) != 0;) {
      const std::string_view label = gloss.substr(1, n - 2);
      if (!label.empty() && label.size() < 5 &&
          label.find_first_not_of("0123456789") == std::string_view::npos) {
        sense = 0;
        for (const char c : label) sense = sense * 10 + (c - '0');
        in_sense = 0;
      } else if (Restricting(label)) {
        restricted = true;
      }
      gloss = Trim(gloss.substr(n));
    }
    // The labels of a sense's first gloss are the sense's.
    if (in_sense == 0) {
      sense_restricted = restricted;
      ++senses;
    }
    f(gloss, sense, in_sense, restricted || sense_restricted);
    ++in_sense;
  }
  return senses;
}

// How the English words `query` stand in the glosses of `line`.
Key EnglishKey(std::string_view line, std::string_view headword,
               const std::vector<std::string>& query,
               std::vector<std::string_view>& words) {
  Key k;
  k.headword = headword;
  k.katakana = AllKatakana(headword);
  k.match = kOnlyInLabels;
  k.sense = 1 << 20;
  std::uint32_t seen = 0;
  k.senses = -ForEachGloss(line, [&](std::string_view gloss, int sense,
                                     int in_sense, bool restricted) {
    ++k.glosses;
    // The gloss itself: its notes after it aside.
    std::string_view core = gloss;
    for (std::size_t n; (n = GroupAtEnd(core)) != 0;)
      core = Trim(core.substr(0, core.size() - n));
    const bool holds = HoldsPhrase(gloss, query, &seen, words);
    const int match = !holds ? kOnlyInLabels : IsPhrase(core, query) ? 0 : 1;
    if (std::tie(match, restricted, sense, in_sense) <
        std::tie(k.match, k.restricted, k.sense, k.gloss_in_sense)) {
      k.match = match;
      k.restricted = restricted;
      k.sense = sense;
      k.gloss_in_sense = in_sense;
    }
  });
  const std::uint32_t all = query.size() >= 32
                                ? ~std::uint32_t{0}
                                : (std::uint32_t{1} << query.size()) - 1;
  if (k.match == kOnlyInLabels && query.size() > 1 && seen == all) k.match = 2;
  return k;
}

// How the Japanese query stands in the headword and reading of `line`.
Key JapaneseKey(std::string_view line, std::string_view headword,
                const Search& search, std::string_view folded) {
  Key k;
  k.headword = headword;
  const std::string_view query = search.euc;
  if (search.as == SearchKind::kKana) {
    const bool loose = search.match.loose_long_vowels;
    k.match =
        CompareKana(headword, folded, loose) == KanaCompare::kEqual ||
                CompareKana(Reading(line), folded, loose) == KanaCompare::kEqual
            ? 0
            : 1;
  } else {
    k.match = k.headword == query                           ? 0
              : k.headword.substr(0, query.size()) == query ? 1
                                                            : 2;
  }
  k.senses = -ForEachGloss(line, [](std::string_view, int, int, bool) {});
  return k;
}

// For each English line that the query matches whole, how many of the
// lines found build on its headword: a word many compounds are made of is
// a word much used. Compounds in katakana alone are left out: they spell
// the query's own compounds, borrowed.
void CountCompounds(std::vector<Key>& keys) {
  for (Key& k : keys) {
    if (k.match != 0) continue;
    for (const Key& other : keys) {
      if (other.headword.size() > k.headword.size() && !other.katakana &&
          other.headword.find(k.headword) != std::string_view::npos)
        --k.compounds;
    }
  }
}

}  // namespace

void Rank(const Search& search, std::string_view dict,
          std::vector<std::uint32_t>* offsets) {
  std::vector<Key> keys;
  keys.reserve(offsets->size());
  const bool english = search.as == SearchKind::kEnglish;
  std::vector<std::string_view> words;
  const std::string folded = search.match.loose_long_vowels
                                 ? LooseKana(search.euc)
                                 : FoldKana(search.euc);
  for (const std::uint32_t off : *offsets) {
    const std::string_view line = format::LineAt(dict, off);
    const std::string_view headword = Headword(line);
    Key k = english ? EnglishKey(line, headword, search.words, words)
                    : JapaneseKey(line, headword, search, folded);
    k.uncommon = line.find("/(P)/") == std::string_view::npos;
    k.headword_characters = CountCharacters(headword);
    k.offset = off;
    keys.push_back(k);
  }
  if (english) CountCompounds(keys);
  std::sort(keys.begin(), keys.end());
  for (std::size_t i = 0; i < keys.size(); ++i) (*offsets)[i] = keys[i].offset;
}

}  // namespace lookix
