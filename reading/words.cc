#include "reading/words.h"

#include <optional>
#include <string_view>

#include "query/deinflect.h"
#include "reading/hiragana.h"

namespace lookix {

namespace {

namespace wc = word_class;

// What the word so far is, which decides what may join it.
enum class State {
  kVerbal,    // a verb or an adjective with its endings so far
  kTe,        // the same, ending in its て or で
  kCopula,    // だ or です, with its endings so far
  kNoun,      // a noun, which a suffix may join
  kSuruNoun,  // a noun that takes する
  kNumber,    // digits
  kCounted,   // a number with its counter
  kPrefix,    // a prefix that waits for its noun
  kSurname,   // a surname that a given name may join
  kAlone,     // nothing joins it
};

bool IsCopula(const Morpheme& m) {
  return m.pos == "助動詞" &&
         (m.conjugation == "特殊・ダ" || m.conjugation == "特殊・デス");
}

// The verbs of giving after a て, which a learner looks up as words.
bool IsGiving(const Morpheme& m) {
  static constexpr std::string_view kGiving[] = {
      "くださる", "下さる",     "くれる",    "呉れる",   "もらう",
      "貰う",     "あげる",     "上げる",    "いただく", "頂く",
      "やる",     "さしあげる", "差し上げる"};
  for (const std::string_view g : kGiving)
    if (m.base == g) return true;
  return false;
}

bool IsNoun(const Morpheme& m) { return m.pos == "名詞"; }
bool IsNumber(const Morpheme& m) { return m.pos == "名詞" && m.pos1 == "数"; }

// The state a word begins in with its first morpheme.
State Begin(const Morpheme& m) {
  if (m.pos == "動詞" || m.pos == "形容詞") return State::kVerbal;
  if (IsCopula(m)) return State::kCopula;
  if (m.pos == "助動詞") return State::kVerbal;
  if (IsNumber(m)) return State::kNumber;
  if (m.pos == "接頭詞" && m.pos1 == "名詞接続") return State::kPrefix;
  if (IsNoun(m) && m.pos2 == "人名" && m.pos3 == "姓") return State::kSurname;
  if (IsNoun(m) && m.pos1 == "サ変接続") return State::kSuruNoun;
  if (IsNoun(m) && m.pos1 != "接尾" && m.pos1 != "非自立") return State::kNoun;
  return State::kAlone;
}

// The state after `m` joins a word in `state`; nothing when it does not.
std::optional<State> Join(State state, const Morpheme& m,
                          std::string_view last_surface) {
  const bool ending = (m.pos == "助動詞" && !IsCopula(m)) ||
                      (m.pos == "動詞" && m.pos1 == "接尾");
  const bool te = m.pos == "助詞" && m.pos1 == "接続助詞" &&
                  (m.surface == "て" || m.surface == "で");
  const bool noun_suffix = IsNoun(m) && m.pos1 == "接尾" &&
                           (m.pos2 == "一般" || m.pos2 == "地域" ||
                            m.pos2 == "サ変接続" || m.pos2 == "形容動詞語幹");
  if (m.surface == "々" && HoldsKanji(last_surface)) return state;
  switch (state) {
    case State::kVerbal:
    case State::kCopula:
      if (ending) return state;
      if (state == State::kVerbal && te) return State::kTe;
      if (state == State::kVerbal && m.pos == "助詞" && m.surface == "ば")
        return State::kAlone;
      return std::nullopt;
    case State::kTe:
      if (m.pos == "動詞" && m.pos1 == "非自立" && !IsGiving(m))
        return State::kVerbal;
      return std::nullopt;
    case State::kSuruNoun:
      if (m.pos == "動詞" && m.base == "する") return State::kVerbal;
      [[fallthrough]];
    case State::kNoun:
      if (noun_suffix) return State::kNoun;
      return std::nullopt;
    case State::kNumber:
      if (IsNumber(m)) return State::kNumber;
      if (IsNoun(m) && m.pos1 == "接尾" && m.pos2 == "助数詞")
        return State::kCounted;
      return std::nullopt;
    case State::kCounted:
      if (IsNoun(m) && m.pos1 == "接尾" && m.pos2 == "助数詞")
        return State::kCounted;
      return std::nullopt;
    case State::kPrefix:
      if (IsNoun(m) && m.pos1 != "数" && m.pos1 != "接尾") {
        const State s = Begin(m);
        return s == State::kSuruNoun ? s : State::kNoun;
      }
      return std::nullopt;
    case State::kSurname:
      if (IsNoun(m) && m.pos2 == "人名" && m.pos3 == "名") return State::kAlone;
      if (noun_suffix) return State::kNoun;
      return std::nullopt;
    case State::kAlone:
      return std::nullopt;
  }
  return std::nullopt;
}

// Whether a word is a month (四月, 4月), before which a day is a date.
bool IsMonth(const JoinedWord& w, const CountReader& counts) {
  constexpr std::string_view kMonth = "月";
  const std::string_view text = w.text;
  return text.ends_with(kMonth) &&
         counts.IsNumber(text.substr(0, text.size() - kMonth.size()));
}

// The reading of a number's morphemes [from, to) with its counter, if any.
std::string NumberReading(const std::vector<Morpheme>& morphemes,
                          std::size_t from, std::size_t to, bool date,
                          const CountReader& counts) {
  std::string number, counter, counter_reading;
  for (std::size_t i = from; i < to; ++i) {
    const Morpheme& m = morphemes[i];
    if (IsNumber(m) && counter.empty()) {
      number += m.surface;
    } else {
      counter += m.surface;
      counter_reading += ToHiragana(m.reading);
    }
  }
  return counts.Read(number, counter, counter_reading, date);
}

// The word of the morphemes [from, to), which began in `first` and ended in
// `last`.
JoinedWord WordOf(const std::vector<Morpheme>& morphemes, std::size_t from,
                  std::size_t to, State first, State last,
                  const CountReader& counts, const JoinedWord* before) {
  const Morpheme& head = morphemes[from];
  JoinedWord w;
  w.morphemes = to - from;
  bool all_read = true;
  for (std::size_t i = from; i < to; ++i) {
    const Morpheme& m = morphemes[i];
    w.text += m.surface;
    // 々 says the kanji before it again.
    const std::string& reading =
        m.surface == "々" && i > from ? morphemes[i - 1].reading : m.reading;
    if (reading.empty()) all_read = false;
    w.reading += ToHiragana(reading);
  }
  if (!all_read) w.reading.clear();
  if (head.pos == "記号") {
    w.kind = JoinedWord::Kind::kSymbol;
  } else if (!head.known) {
    w.kind = JoinedWord::Kind::kUnknown;
  } else if (first == State::kNumber) {
    w.kind = JoinedWord::Kind::kNumber;
    const bool date = before != nullptr && IsMonth(*before, counts);
    const std::string reading =
        NumberReading(morphemes, from, to, date, counts);
    if (!reading.empty()) w.reading = reading;
    if (last == State::kCounted) w.counter = morphemes[to - 1].surface;
  } else if (head.pos2 == "人名") {
    w.kind = JoinedWord::Kind::kName;
  }
  bool takes_suru = false;
  for (std::size_t i = from + 1; i < to; ++i)
    takes_suru = takes_suru ||
                 (morphemes[i].pos == "動詞" && morphemes[i].base == "する");
  if (first == State::kSuruNoun && takes_suru) {
    w.base = head.surface;
    w.classes = wc::kSuruNoun;
    w.inflected = true;
  } else if ((first == State::kVerbal || first == State::kCopula) &&
             to - from == 1) {
    w.base = head.base;
    w.classes = ClassesOfConjugation(head.conjugation);
    w.inflected = head.surface != head.base;
  } else if (first == State::kVerbal || first == State::kCopula) {
    w.base = head.base;
    w.classes = ClassesOfConjugation(head.conjugation);
    w.inflected = true;
  } else {
    w.base = w.text;
  }
  return w;
}

}  // namespace

std::uint32_t ClassesOfConjugation(const std::string& c) {
  const std::string_view t = c;
  struct Kind {
    std::string_view prefix;
    std::uint32_t classes;
  };
  // The longer names first, where one begins another.
  static constexpr Kind kKinds[] = {
      {"一段", wc::kIchidan},      {"五段・カ行促音便", wc::kIku},
      {"五段・カ行", wc::kGodanK}, {"五段・ガ行", wc::kGodanG},
      {"五段・サ行", wc::kGodanS}, {"五段・タ行", wc::kGodanT},
      {"五段・ナ行", wc::kGodanN}, {"五段・バ行", wc::kGodanB},
      {"五段・マ行", wc::kGodanM}, {"五段・ラ行特殊", wc::kAru},
      {"五段・ラ行", wc::kGodanR}, {"五段・ワ行ウ音便", wc::kTou},
      {"五段・ワ行", wc::kGodanU}, {"カ変", wc::kKuru},
      {"サ変", wc::kSuru},         {"形容詞", wc::kAdjective},
  };
  for (const Kind& k : kKinds)
    if (t.starts_with(k.prefix)) return k.classes;
  return 0;
}

std::vector<JoinedWord> JoinMorphemes(const std::vector<Morpheme>& morphemes,
                                      const std::vector<std::string>& gaps,
                                      const CountReader& counts) {
  std::vector<JoinedWord> words;
  for (std::size_t from = 0; from < morphemes.size();) {
    const State first = Begin(morphemes[from]);
    State state = first;
    std::size_t to = from + 1;
    for (; to < morphemes.size() && gaps[to].empty(); ++to) {
      const std::optional<State> next =
          Join(state, morphemes[to], morphemes[to - 1].surface);
      if (!next) break;
      state = *next;
    }
    // A prefix that met no noun is a word alone.
    words.push_back(WordOf(morphemes, from, to, first, state, counts,
                           words.empty() ? nullptr : &words.back()));
    from = to;
  }
  return words;
}

}  // namespace lookix
