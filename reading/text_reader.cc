/*
 * Cuts a UTF-8 text into words and ties them to dictionary lines, a key and a reading. Cut opens
 * MeCab on first use, joins its morphemes into words and gives each to Link, which tries look-ups
 * in a fixed order until one finds lines. When MeCab cannot be opened, CutByLongestMatch splits
 * the text by the dictionary instead. Look-ups are made in EUC-JP, while text, key and reading are
 * handed back in UTF-8.
 */
#include "reading/text_reader.h"

#include <algorithm>

#include "format/edict_line.h"
#include "query/query.h"
#include "query/rank.h"
#include "reading/hiragana.h"
#include "text/encoding.h"
#include "text/entry.h"

namespace lookix {

namespace {

// The reading of `text` (UTF-8), which inflects the word `key` read
// `reading`: the reading of the part they share, then the rest of the text
// as it stands (食べました of 食べる [たべる]: たべました).
std::string SurfaceReading(std::string_view text, std::string_view key,
                           std::string_view reading) {
  // Bytes are compared, so the match can stop inside a character: ま and る both begin with E3, so
  // 食べました and 食べる agree for 7 bytes, and the step back gives 6, the end of 食べ.
  std::size_t same = 0;
  while (same < text.size() && same < key.size() && text[same] == key[same])
    ++same;
  // Back to a character's start.
  while (same > 0 && (static_cast<unsigned char>(text[same]) & 0xC0) == 0x80)
    --same;
  const std::string_view key_rest = key.substr(same);
  // The key's unshared tail comes off the reading, る off たべる, before ました is added. A reading that
  // does not end in that tail cannot be cut so and is returned whole.
  if (!reading.ends_with(key_rest)) return std::string(reading);
  return std::string(reading.substr(0, reading.size() - key_rest.size())) +
         std::string(text.substr(same));
}

// The first line of MeCab's message: it may name the file and line of its
// own source on more.
std::string FirstLine(std::string message) {
  const std::size_t end = message.find('\n');
  if (end != std::string::npos) message.resize(end);
  return message;
}

}  // namespace

std::string DictionaryReading(const TextWord& word, const DictionarySet& set) {
  if (word.lines.empty()) return {};
  Search search;
  search.as = SearchKind::kWord;
  search.key = word.key;
  search.euc = word.euc;
  // The reading of the word meant, the first line ranked; past a line whose
  // word is usually written in kana, which a kanji spelling seldom is read
  // as (私, あたし).
  constexpr std::size_t kLooked = 4;
  // Ranked on a copy, so word.lines keeps its order. When all the lines looked at are marked uk,
  // the top one stands.
  std::vector<LineRef> lines = word.lines;
  Rank(search, set, &lines, kLooked);
  std::string_view line;
  for (std::size_t i = 0; i < std::min(kLooked, lines.size()); ++i) {
    const std::string_view at = set.Line(lines[i]);
    if (i == 0) line = at;
    const auto codes = LabelCodesOf(at);
    if (std::none_of(codes.begin(), codes.end(),
                     [](const auto& c) { return c.first == "uk"; })) {
      line = at;
      break;
    }
  }
  std::string reading;
  AppendEucJpAsUtf8(format::Reading(line), &reading);
  if (reading.empty()) return {};
  return SurfaceReading(word.text, word.key, reading);
}

TextReader::TextReader(std::string mecab_dictionary,
                       const Deinflector& deinflector)
    : mecab_dictionary_(std::move(mecab_dictionary)),
      deinflector_(deinflector) {}

// Concurrent callers wait for one attempt, and a failed one is not repeated. counts_ is filled
// only along with morphemes_, so Cut may use *counts_ once it has seen that morphemes_ is not
// null.
void TextReader::Open() const {
  std::call_once(open_, [this] {
    const base::Status s = MorphemeReader::Open(mecab_dictionary_, &morphemes_);
    if (!s.ok()) why_not_ = FirstLine(s.message());
    if (morphemes_ != nullptr) counts_.emplace();
  });
}

std::string TextReader::LongestMatchWhy() const {
  Open();
  return why_not_;
}

base::Status TextReader::Link(const JoinedWord& joined, KindWordLines& words,
                              KindWordLines* names, TextWord* word) const {
  // Set before any look-up, so a symbol, or text EUC-JP cannot hold, goes back with status Ok and
  // no key or lines.
  word->text = joined.text;
  word->reading = joined.reading;
  if (joined.kind == JoinedWord::Kind::kSymbol) return base::Status::Ok();
  std::string text_euc, base_euc, bad;
  if (!Utf8ToEucJp(joined.text, &text_euc, &bad)) return base::Status::Ok();
  if (!Utf8ToEucJp(joined.base, &base_euc, &bad)) base_euc = text_euc;
  base::Status s = base::Status::Ok();
  std::vector<LineRef> lines;
  // key, euc and lines must be in place before DictionaryReading, which takes them from the word.
  // A reading the joined word brought is kept.
  const auto found = [&](std::string_view euc, bool name) {
    word->key = EucToUtf8(euc);
    word->euc = std::string(euc);
    word->lines = lines;
    word->name = name;
    if (word->reading.empty() && HoldsKanji(word->text))
      word->reading = DictionaryReading(*word, words.set());
    return base::Status::Ok();
  };
  // One candidate is looked up, so index 0 means found. False may also mean a failure, left in s.
  const auto in = [&](KindWordLines& kind, std::string_view euc,
                      std::uint32_t classes) {
    return FirstWord({Inflection{std::string(euc), classes, {}}}, kind, &lines,
                     &s) == 0;
  };
  const bool person = joined.kind == JoinedWord::Kind::kName;
  if (person && names != nullptr && in(*names, text_euc, 0))
    return found(text_euc, true);
  if (!s.ok()) return s;
  const std::vector<Inflection> inflections =
      joined.inflected ? deinflector_.Deinflect(text_euc)
                       : std::vector<Inflection>();
  if (in(words, base_euc, joined.classes)) {
    // The base was looked up directly, so its steps of inflection come from the first deinflection
    // that reaches the same form in a shared class; with classes 0 the form alone decides.
    for (const Inflection& i : inflections) {
      if (i.form == base_euc &&
          (joined.classes == 0 || (i.classes & joined.classes) != 0)) {
        word->via = i.via;
        break;
      }
    }
    return found(base_euc, false);
  }
  if (!s.ok()) return s;
  const int first = FirstWord(inflections, words, &lines, &s);
  if (!s.ok()) return s;
  if (first >= 0) {
    word->via = inflections[first].via;
    return found(inflections[first].form, false);
  }
  if (in(words, text_euc, 0)) return found(text_euc, false);
  // A counted word with no line of its own, say 三本, is linked through its counter 本: the key is
  // then the counter, while the text stays whole.
  std::string counter_euc;
  if (!joined.counter.empty() &&
      Utf8ToEucJp(joined.counter, &counter_euc, &bad) &&
      in(words, counter_euc, 0))
    return found(counter_euc, false);
  if (names != nullptr && in(*names, text_euc, 0)) return found(text_euc, true);
  return s;
}

base::Status TextReader::CutByLongestMatch(std::string_view text,
                                           KindWordLines& words,
                                           KindWordLines* names,
                                           std::vector<TextWord>* split) const {
  // Runs of what EUC-JP holds are cut into words; a character it lacks
  // stands as it is.
  std::string run;
  std::vector<TextWord> part;
  const auto cut = [&] {
    if (run.empty()) return base::Status::Ok();
    base::Status s = SplitText(run, deinflector_, words, names, &part);
    run.clear();
    for (TextWord& w : part) {
      if (!w.key.empty() && HoldsKanji(w.text))
        w.reading = DictionaryReading(w, words.set());
      split->push_back(std::move(w));
    }
    return s;
  };
  for (std::size_t i = 0; i < text.size();) {
    char32_t cp = 0;
    std::size_t n = DecodeUtf8(text.substr(i), &cp);
    if (n == 0) n = 1;
    std::string euc, bad;
    if (Utf8ToEucJp(text.substr(i, n), &euc, &bad)) {
      run += euc;
    } else {
      // The run so far goes out first, so that the words keep the order of the text.
      base::Status s = cut();
      if (!s.ok()) return s;
      TextWord w;
      w.text = std::string(text.substr(i, n));
      split->push_back(std::move(w));
    }
    i += n;
  }
  return cut();
}

base::Status TextReader::Cut(std::string_view text, KindWordLines& words,
                             KindWordLines* names, std::vector<TextWord>* split,
                             bool* reader_failed) const {
  split->clear();
  *reader_failed = false;
  Open();
  if (morphemes_ == nullptr)
    return CutByLongestMatch(text, words, names, split);
  std::vector<Morpheme> morphemes;
  std::vector<std::string> gaps;
  base::Status s = morphemes_->Read(text, &morphemes, &gaps);
  if (!s.ok()) {
    *reader_failed = true;
    return s;
  }
  const std::vector<JoinedWord> joined =
      JoinMorphemes(morphemes, gaps, *counts_);
  // Each word stands after the blanks before its first morpheme.
  std::size_t morpheme = 0;
  // gaps is indexed by morpheme, not by word: after a first word of two morphemes, the next one
  // looks at gaps[2].
  for (const JoinedWord& j : joined) {
    if (!gaps[morpheme].empty()) {
      TextWord gap;
      gap.text = gaps[morpheme];
      split->push_back(std::move(gap));
    }
    morpheme += j.morphemes;
    TextWord word;
    s = Link(j, words, names, &word);
    if (!s.ok()) return s;
    split->push_back(std::move(word));
  }
  // Read leaves one gap more than there are morphemes, so back() exists even for an empty text.
  if (!gaps.back().empty()) {
    TextWord gap;
    gap.text = gaps.back();
    split->push_back(std::move(gap));
  }
  return base::Status::Ok();
}

}  // namespace lookix
