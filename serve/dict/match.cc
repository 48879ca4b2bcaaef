/*
 * Gathers the dictionary keys that a word, a regular expression or a list of offered words
 * matches, and ranks them. Start or StartWords comes first and settles the kind of search; Scan
 * then walks EUC-JP dictionary text line by line and hands each line to the routine of that kind.
 * Those routines report what matched to Add, which merges equal keys and counts lines, leaning on
 * the line number and the common mark that Scan sets before each call. Ranked comes last and sorts
 * a copy. Scan resets nothing, so several texts scanned in turn add to one result.
 */
#include "serve/dict/match.h"

#include <algorithm>
#include <cctype>
#include <tuple>
#include <utility>

#include "format/edict_line.h"
#include "query/query.h"
#include "text/encoding.h"
#include "text/kana.h"

namespace serve {

namespace {

// "　？？？" in EUC-JP: the headword of a dictionary's own first line.
constexpr std::string_view kHeaderHeadword = "\xa1\xa1\xa1\xa9\xa1\xa9\xa1\xa9";

// Only A-Z change, whatever the locale; the bytes of a Japanese character in EUC-JP lie above
// ASCII and pass through untouched.
char LowerLetter(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The runs of letters a-z of `text` in lower case, as the English index
// cuts a gloss into words.
std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  std::string w;
  for (const char c : text) {
    const char l = LowerLetter(c);
    if (l >= 'a' && l <= 'z') {
      w += l;
    } else if (!w.empty()) {
      words.push_back(std::move(w));
      // A moved-from string has no promised content, so it is emptied before the next word gathers
      // in it.
      w.clear();
    }
  }
  if (!w.empty()) words.push_back(std::move(w));
  return words;
}

// A gloss as a key, as the ranking tells a whole gloss: the words in
// parentheses before it and its notes after it set aside, and a "to"
// before a verb, its blanks trimmed.
std::string_view Bare(std::string_view text) {
  text = format::TrimField(text);
  // Groups can follow one another, so each pass takes one off and trims again: "(a) (b) to eat
  // (food)" becomes "to eat", and at the end "eat". The result is a view into the caller's text.
  for (std::size_t n; (n = format::GroupAtStart(text)) != 0;)
    text = format::TrimField(text.substr(n));
  // A group that is the whole of the text stays, so this loop cannot leave an empty key.
  for (std::size_t n; (n = format::GroupAtEnd(text)) != 0 && n < text.size();)
    text = format::TrimField(text.substr(0, text.size() - n));
  if (text.starts_with("to ")) text = format::TrimField(text.substr(3));
  return text;
}

// `text` in lower case, each run of blanks one space.
std::string Folded(std::string_view text) {
  std::string f;
  for (const char c : text) {
    if (c == ' ' || c == '\t') {
      // Blanks at the beginning are dropped because nothing has been written yet: "  Ice  Cream "
      // gives "ice cream".
      if (!f.empty() && f.back() != ' ') f += ' ';
    } else {
      f += LowerLetter(c);
    }
  }
  while (!f.empty() && f.back() == ' ') f.pop_back();
  return f;
}

// Whether byte `at` of the EUC-JP text `euc` begins a character.
bool CharacterStart(std::string_view euc, std::size_t at) {
  // The walk starts at the first byte because the second byte of a character can look like a first
  // one. In a4 a2 a4 a4 the bytes a2 a4 are found at 1, but the characters begin at 0 and 2, so
  // that is no match.
  std::size_t i = 0;
  while (i < at) i += lookix::EucCharLength(static_cast<unsigned char>(euc[i]));
  return i == at;
}

// Whether `words` holds `phrase`, word after word.
bool HoldsPhrase(const std::vector<std::string>& words,
                 const std::vector<std::string>& phrase) {
  // std::search finds an empty phrase anywhere, so without this test a query with no letters, such
  // as "123", would match every gloss that has a word.
  if (phrase.empty() || phrase.size() > words.size()) return false;
  return std::search(words.begin(), words.end(), phrase.begin(),
                     phrase.end()) != words.end();
}

std::size_t Characters(std::string_view utf8) {
  // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), thus one for each
  // character.
  return static_cast<std::size_t>(std::count_if(
      utf8.begin(), utf8.end(),
      [](char c) { return (static_cast<unsigned char>(c) & 0xc0) != 0x80; }));
}

// Whether trying `pattern` on a key is sure to take little time: no
// back-reference, and repetition counts ({m,n}) whose product is small,
// for nested counts multiply the states the matcher must keep.
base::Status Tractable(std::string_view pattern) {
  // The counts of the whole pattern are multiplied, nested or not: "(a{2,5}){10}" gives 5 * 10 =
  // 50, and so does "a{5}b{10}".
  std::size_t product = 1;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '\\' && i + 1 < pattern.size() &&
        std::isdigit(static_cast<unsigned char>(pattern[i + 1])))
      return base::Status::Error(
          "a back-reference, which can take too long to try");
    if (pattern[i] != '{') continue;
    std::size_t most = 0;
    for (std::size_t j = i + 1;
         j < pattern.size() &&
         (std::isdigit(static_cast<unsigned char>(pattern[j])) ||
          pattern[j] == ',');
         ++j) {
      if (pattern[j] == ',') continue;
      // Reading stops once n reaches 1000, so a long run of digits cannot overflow; digits left
      // over are read as another number, which cannot lower the maximum.
      std::size_t n = 0;
      while (j < pattern.size() &&
             std::isdigit(static_cast<unsigned char>(pattern[j])) && n < 1000)
        n = n * 10 + static_cast<std::size_t>(pattern[j++] - '0');
      most = std::max(most, n);
      // The inner loop has already passed the last digit; stepping back lets the ++j of the outer
      // loop land on the character after it.
      --j;
    }
    // The product is checked after each count, so it is never above kMostRepeats when the next is
    // multiplied in. A brace without digits, or {0}, counts as 1 and does not wipe out the
    // product.
    product *= std::max<std::size_t>(most, 1);
    if (product > kMostRepeats)
      return base::Status::Error("repetition counts of more than " +
                                 std::to_string(kMostRepeats) +
                                 " in all, which take too long to try");
  }
  return base::Status::Ok();
}

}  // namespace

// The code is a capital letter and three digits, filled up with zeros: "Robert" gives R163 and
// "Lee" L000. Characters other than letters are passed over, and a word without letters gives an
// empty string.
std::string Soundex(std::string_view word) {
  // The digit of each letter a-z; 0 for the vowels, h, w and y.
  static constexpr char kDigit[] = "01230120022455012623010202";
  std::string code;
  char last = 0;
  for (const char raw : word) {
    const char c = LowerLetter(raw);
    if (c < 'a' || c > 'z') continue;
    const char digit = kDigit[c - 'a'];
    if (code.empty()) {
      code += static_cast<char>(c - 'a' + 'A');
    } else if (digit != '0' && digit != last) {
      code += digit;
      if (code.size() == 4) break;
    }
    // h and w do not part two letters of one code; a vowel does.
    if (c != 'h' && c != 'w') last = digit;
  }
  if (!code.empty()) code.resize(4, '0');
  return code;
}

KeyMatcher::KeyMatcher() = default;

KeyMatcher::~KeyMatcher() {
  // regfree releases what regcomp allocated inside the structure. Start stores regex_ only after
  // regcomp succeeded, so no half-made expression gets here.
  if (regex_ != nullptr) ::regfree(regex_.get());
}

// An error is returned only for an expression that is refused. A word the strategy has no use for
// gives Ok and leaves kind_ as it was, and with kNone Scan does nothing.
base::Status KeyMatcher::Start(Strategy strategy, std::string_view word) {
  strategy_ = strategy;
  if (strategy == Strategy::kRegex) {
    if (word.size() > kMaxPattern)
      return base::Status::Error("the expression is longer than " +
                                 std::to_string(kMaxPattern) + " bytes");
    if (base::Status s = Tractable(word); !s.ok()) return s;
    auto regex = std::make_unique<regex_t>();
    // regcomp wants a string ended by a zero byte, which a view does not promise.
    const std::string pattern(word);
    const int error = ::regcomp(regex.get(), pattern.c_str(),
                                REG_EXTENDED | REG_ICASE | REG_NOSUB);
    if (error != 0) {
      char why[128];
      ::regerror(error, regex.get(), why, sizeof why);
      return base::Status::Error(std::string("no regular expression: ") + why);
    }
    regex_ = std::move(regex);
    kind_ = Kind::kPattern;
    return base::Status::Ok();
  }
  const lookix::Query query = lookix::ReadQuery(word);
  if (query.kind == lookix::Query::Kind::kLatin) {
    words_ = Words(query.text);
    // A phrase is compared with whole glosses, a single word with glosses of one word. "Eat" is a
    // word; "ice cream" and "mp3" are phrases, the latter because its letters "mp" are not all of
    // it. The size is tested before words_[0] is read.
    phrase_ = strategy == Strategy::kWord || words_.size() != 1 ||
              Folded(query.text) != words_[0];
    word_ = phrase_ ? Folded(query.text) : words_[0];
    if (strategy == Strategy::kSoundex) {
      if (phrase_) return base::Status::Ok();
      soundex_ = Soundex(word_);
    }
    // An empty word_ would be a prefix, suffix and substring of every key, and Test reads word_[0]
    // for soundex.
    if (!word_.empty()) kind_ = Kind::kEnglish;
  } else if (query.kind == lookix::Query::Kind::kJapanese &&
             strategy != Strategy::kWord && strategy != Strategy::kSoundex) {
    word_ = lookix::FoldKana(query.euc);
    kind_ = Kind::kJapanese;
  }
  return base::Status::Ok();
}

// The index of a word is its rank in the results, so the list must come best first; of words that
// fold alike the first keeps its place. Words read as neither Latin nor Japanese are dropped.
void KeyMatcher::StartWords(const std::vector<std::string>& words) {
  strategy_ = Strategy::kExact;
  for (std::uint32_t i = 0; i < words.size(); ++i) {
    const lookix::Query q = lookix::ReadQuery(words[i]);
    if (q.kind == lookix::Query::Kind::kLatin) {
      const std::vector<std::string> each = Words(q.text);
      const std::string folded = Folded(q.text);
      // A single word is looked for among all the words of a gloss, anything else against the
      // whole bare gloss.
      auto& to = each.size() == 1 && each[0] == folded ? english_ : phrases_;
      to.try_emplace(folded, i);
    } else if (q.kind == lookix::Query::Kind::kJapanese) {
      kana_.try_emplace(lookix::FoldKana(q.euc), i);
    }
  }
  kind_ = Kind::kWords;
}

void KeyMatcher::OfWords(std::string_view line) {
  if (!kana_.empty()) {
    const format::LineHead head = format::ReadHead(line);
    auto it = kana_.find(lookix::FoldKana(head.headword));
    if (it == kana_.end() && !head.reading.empty())
      it = kana_.find(lookix::FoldKana(head.reading));
    if (it != kana_.end()) {
      std::string shown;
      lookix::AppendEucJpAsUtf8(head.headword, &shown);
      // The key is the headword even when the reading matched, so the client is shown the
      // dictionary's own spelling.
      Add(std::string(head.headword), shown, false, it->second);
    }
  }
  if (english_.empty() && phrases_.empty()) return;
  format::ForEachGloss(line, [&](const format::Gloss& g) {
    for (const std::string& w : Words(g.text))
      if (const auto it = english_.find(w); it != english_.end())
        Add(w, w, false, it->second);
    if (phrases_.empty()) return;
    const std::string_view bare = Bare(g.text);
    const std::string folded = Folded(bare);
    if (const auto it = phrases_.find(folded); it != phrases_.end()) {
      std::string shown;
      lookix::AppendEucJpAsUtf8(bare, &shown);
      Add(folded, shown, false, it->second);
    }
  });
}

void KeyMatcher::Scan(std::string_view dict, bool header) {
  if (kind_ == Kind::kNone) return;
  for (std::size_t at = 0; at < dict.size() && !cut();) {
    std::size_t lf = dict.find('\n', at);
    // A last line without a line feed runs to the end of the text.
    if (lf == std::string_view::npos) lf = dict.size() - 1;
    const std::string_view line = dict.substr(at, lf + 1 - at);
    const bool first = at == 0;
    at = lf + 1;
    if ((first && header) || format::Headword(line) == kHeaderHeadword)
      continue;
    // Add compares this number to count a key once a line, so it must rise before the line is
    // handed on. It runs on over later scans, which keeps lines of different texts apart.
    ++tried_;
    common_ = format::IsCommon(line);
    switch (kind_) {
      case Kind::kEnglish:
        English(line);
        break;
      case Kind::kJapanese:
        Japanese(line);
        break;
      case Kind::kPattern:
        Pattern(line);
        break;
      case Kind::kWords:
        OfWords(line);
        break;
      case Kind::kNone:
        break;
    }
  }
}

// The key must be folded as word_ was. Word and regex searches are decided in English and Matches,
// and get false here.
bool KeyMatcher::Test(std::string_view key) const {
  switch (strategy_) {
    case Strategy::kExact:
      return key == word_;
    case Strategy::kPrefix:
      return key.starts_with(word_);
    case Strategy::kSuffix:
      return key.ends_with(word_) &&
             (kind_ != Kind::kJapanese ||
              CharacterStart(key, key.size() - word_.size()));
    case Strategy::kSubstring:
      // The search goes on one byte further, since a hit across two characters may come before a
      // true one.
      for (std::size_t at = key.find(word_); at != std::string_view::npos;
           at = key.find(word_, at + 1))
        if (kind_ != Kind::kJapanese || CharacterStart(key, at)) return true;
      return false;
    case Strategy::kSoundex:
      return !key.empty() && key[0] == word_[0] && Soundex(key) == soundex_;
    case Strategy::kWord:
    case Strategy::kRegex:
      break;
  }
  return false;
}

void KeyMatcher::Add(const std::string& folded, std::string_view shown,
                     bool whole, std::uint32_t word) {
  auto [it, added] = keys_.try_emplace(folded);
  Found& f = it->second;
  if (added) {
    f.key.key = shown;
    // The size just after the insertion numbers the keys from 1 in the order they were found,
    // which Ranked uses to break ties.
    f.key.first = static_cast<std::uint32_t>(keys_.size());
    f.key.word = word;
  } else if (f.line == tried_) {
    return;
  }
  f.line = tried_;
  f.key.whole = f.key.whole || whole;
  ++f.key.lines;
  if (common_) ++f.key.common;
}

void KeyMatcher::English(std::string_view line) {
  format::ForEachGloss(line, [&](const format::Gloss& g) {
    if (!phrase_) {
      // A word that is a gloss of its own: what DEFINE finds as the word.
      const std::vector<std::string> words = Words(Bare(g.text));
      if (words.size() == 1 && Test(words[0]))
        Add(words[0], words[0], words[0] == word_);
      return;
    }
    const std::string_view bare = Bare(g.text);
    const std::string folded = Folded(bare);
    // The word strategy compares words in a row, so "ice cream" also finds "ice-cream"; the others
    // compare the folded text, where the hyphen counts.
    const bool match = strategy_ == Strategy::kWord
                           ? HoldsPhrase(Words(folded), words_)
                           : Test(folded);
    if (match) {
      std::string shown;
      lookix::AppendEucJpAsUtf8(bare, &shown);
      Add(folded, shown, folded == word_);
    }
  });
}

void KeyMatcher::Japanese(std::string_view line) {
  const format::LineHead head = format::ReadHead(line);
  const std::string headword = lookix::FoldKana(head.headword);
  const std::string reading = lookix::FoldKana(head.reading);
  const bool by_headword = Test(headword);
  if (!by_headword && (reading.empty() || !Test(reading))) return;
  std::string shown;
  lookix::AppendEucJpAsUtf8(head.headword, &shown);
  // Keys are merged by the headword as written, not as folded, so two spellings that fold alike
  // stay two keys.
  Add(std::string(head.headword), shown,
      headword == word_ || (!reading.empty() && reading == word_));
}

bool KeyMatcher::Matches(std::string text) const {
  // A key is short; a long one is tried on its beginning, which bounds the
  // time one key can take.
  if (text.size() > kMaxKeyTried) text.resize(kMaxKeyTried);
  return ::regexec(regex_.get(), text.c_str(), 0, nullptr, 0) == 0;
}

void KeyMatcher::Pattern(std::string_view line) {
  const format::LineHead head = format::ReadHead(line);
  // The expression was compiled from the word as it was given, so the keys are turned into UTF-8
  // before they are tried.
  std::string headword, reading;
  lookix::AppendEucJpAsUtf8(head.headword, &headword);
  lookix::AppendEucJpAsUtf8(head.reading, &reading);
  if (Matches(headword) || (!reading.empty() && Matches(reading)))
    Add(headword, headword, false);
  format::ForEachGloss(line, [&](const format::Gloss& g) {
    std::string gloss;
    lookix::AppendEucJpAsUtf8(Bare(g.text), &gloss);
    if (!gloss.empty() && Matches(gloss)) Add(Folded(gloss), gloss, false);
  });
}

std::vector<MatchedKey> KeyMatcher::Ranked(std::size_t most) const {
  std::vector<MatchedKey> keys;
  keys.reserve(keys_.size());
  for (const auto& [folded, f] : keys_) keys.push_back(f.key);
  // Smaller sorts first, hence the negated flag and counts: the offered word's rank, whole
  // matches, keys with a common line, shorter keys, then more common lines, more lines, and the
  // earliest found. For the prefix "eat", a common "eating" comes before an "eaten" with no common
  // line, though it is longer. The last field differs for each key, so the order does not hang on
  // how keys_ is walked.
  const auto order = [](const MatchedKey& k) {
    return std::make_tuple(k.word, !k.whole, k.common == 0, Characters(k.key),
                           -static_cast<std::int64_t>(k.common),
                           -static_cast<std::int64_t>(k.lines), k.first);
  };
  const std::size_t n = std::min(most, keys.size());
  std::partial_sort(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(n),
                    keys.end(), [&](const MatchedKey& a, const MatchedKey& b) {
                      return order(a) < order(b);
                    });
  keys.resize(n);
  return keys;
}

}  // namespace serve
