// The keys DICT's MATCH lists: what a database holds that a word matches
// by a strategy, each a key that DEFINE looks up as the word itself.
//
// A database's keys are, for a Japanese word (kanji or kana), the
// headwords of its lines, each line matched by its headword or by its
// reading (katakana and hiragana alike), listed by its headword, never by
// a bare reading, which DEFINE would give other words for; and for an
// English word, its glosses of one word (runs of the letters a-z, in any
// case), or for several words, or for the strategy "word", its glosses:
// each as the ranking tells a whole gloss, with the words in parentheses
// before it, its notes after it and a "to" before a verb set aside, so
// that DEFINE finds a key as the word itself. "re" tries headwords,
// readings and glosses alike.
//
// The strategies, as SHOW STRAT lists them:
//   exact      the key is the word
//   prefix     the key begins with the word
//   substring  the key holds the word anywhere (in kanji and kana alike)
//   suffix     the key ends with the word
//   word       a gloss that holds the word (or words) as whole English words
//   soundex    an English word of the same Soundex code (Robert Russell's
//              code of how a name sounds: W360 for water and wader)
//   re         a POSIX extended regular expression, any case, tried on
//              each key's first kMaxKeyTried bytes, in at most
//              kMaxLinesTried lines: one of at most kMaxPattern bytes, with
//              no back-reference and repetition counts ({m,n}) of at most
//              kMostRepeats multiplied together, so that a MATCH ends soon
// ("." and "lev", the spelling strategies, are the suggestions'
// (query/suggest.h); DictService answers them.)
//
// Keys are ranked (after the words offered, for StartWords): the word
// itself first, then a key of a common line, then the shorter, then the
// key of more common lines, of more lines, then the one the dictionary
// gives first: what begins with "wat" is watch and water before watershed.
#ifndef SERVE_DICT_MATCH_H_
#define SERVE_DICT_MATCH_H_

#include <regex.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/status.h"

namespace serve {

enum class Strategy {
  kExact,
  kPrefix,
  kSubstring,
  kSuffix,
  kWord,
  kSoundex,
  kRegex
};

inline constexpr std::size_t kMaxPattern = 256;
inline constexpr std::size_t kMaxLinesTried = 400000;
inline constexpr std::size_t kMaxKeyTried = 512;
inline constexpr std::size_t kMostRepeats = 100;

// The Soundex code of the letters of `word` ("W360"), empty for a word
// with no letter a-z.
std::string Soundex(std::string_view word);

struct MatchedKey {
  std::string key;           // UTF-8
  bool whole = false;        // the word itself
  std::uint32_t lines = 0;   // the lines that gave it
  std::uint32_t common = 0;  // of those, the common ones
  std::uint32_t first = 0;   // the order in which the keys were met
  // For StartWords: the place of the word it is among those given.
  std::uint32_t word = 0;
};

// One MATCH in one database: the word read once, then the database's
// dictionaries scanned, then the keys ranked. Not safe on many threads;
// one per command.
class KeyMatcher {
 public:
  KeyMatcher();
  ~KeyMatcher();
  KeyMatcher(const KeyMatcher&) = delete;
  KeyMatcher& operator=(const KeyMatcher&) = delete;

  // Reads `word` (UTF-8) for `strategy`. Fails, saying why in words, for a
  // regular expression that is too long or no regular expression; a word
  // no key can match (kanji for soundex, a character EUC-JP lacks) is no
  // failure: it matches nothing.
  base::Status Start(Strategy strategy, std::string_view word);

  // Reads `words` (UTF-8: English words or phrases, or kana, best first),
  // the words a spelling strategy offers, for their keys: each English
  // word or gloss that is one of them, each line whose headword or reading
  // is one of the kana; ranked by the word they are first.
  void StartWords(const std::vector<std::string>& words);

  // Adds the keys of the lines of `dict` (EUC-JP), one dictionary of the
  // database, to those found; its first line when `header` is true (a
  // dictionary's own first line, or its copy) is no line.
  void Scan(std::string_view dict, bool header);

  // Whether a cap (kMaxLinesTried) cut the scan short: a regular
  // expression's alone, whose cost per line has no bound the others'
  // has; every other strategy tries every line.
  bool cut() const {
    return kind_ == Kind::kPattern && tried_ > kMaxLinesTried;
  }

  // The keys found, ranked, at most `most`.
  std::vector<MatchedKey> Ranked(std::size_t most) const;

 private:
  struct Found {
    MatchedKey key;
    std::size_t line = 0;  // the last line that gave it
  };
  // Counts the line being scanned for the key `folded` (as compared),
  // shown as `shown`, once however often the line holds it.
  void Add(const std::string& folded, std::string_view shown, bool whole,
           std::uint32_t word = 0);
  void OfWords(std::string_view line);
  void English(std::string_view line);
  void Japanese(std::string_view line);
  void Pattern(std::string_view line);
  // Whether `key`, in the form the word was read in, matches it.
  bool Test(std::string_view key) const;
  bool Matches(std::string text) const;

  Strategy strategy_ = Strategy::kExact;
  enum class Kind {
    kNone,
    kEnglish,
    kJapanese,
    kPattern,
    kWords
  } kind_ = Kind::kNone;
  // StartWords: the words by their form as compared, with their places.
  std::unordered_map<std::string, std::uint32_t> english_, phrases_, kana_;
  std::string word_;  // English: lower case; Japanese: EUC-JP, kana folded
  std::vector<std::string> words_;  // English: the letters' words
  bool phrase_ = false;             // English keys are glosses
  std::string soundex_;
  std::unique_ptr<regex_t> regex_;
  std::size_t tried_ = 0;
  bool common_ = false;  // the line being scanned is common
  std::unordered_map<std::string, Found> keys_;
};

}  // namespace serve

#endif  // SERVE_DICT_MATCH_H_
