// Inflected Japanese words taken back to their dictionary forms: 食べた to
// 食べる (past), 食べさせられなかった to 食べる (causative, passive,
// negative, past), 高くない to 高い (negative), 勉強した to 勉強.
//
// The rules are one table (deinflect.cc): an ending of the inflected form,
// the ending that replaces it, the word classes the inflected form may be
// of, the classes of what the rule gives, and the name shown. A form is
// taken back one rule at a time, each rule applying to what the last gave
// when the classes agree, so that chains compose; every form reached is a
// candidate, with the classes its dictionary line must carry. Which
// candidates are real words only the dictionary can say (WordClasses).
#ifndef QUERY_DEINFLECT_H_
#define QUERY_DEINFLECT_H_

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace lookix {

// Word classes as bits: the conjugations of the dictionary's verbs and
// adjectives, and the forms that conjugate on (the polite ます form, the
// te-form, the stem, and any form as typed).
namespace word_class {
inline constexpr std::uint32_t kIchidan = 1u << 0;  // v1: 食べる
inline constexpr std::uint32_t kGodanU = 1u << 1;   // v5u: 買う
inline constexpr std::uint32_t kGodanK = 1u << 2;   // v5k: 書く
inline constexpr std::uint32_t kIku = 1u << 3;      // v5k-s: 行く
inline constexpr std::uint32_t kGodanG = 1u << 4;   // v5g: 泳ぐ
inline constexpr std::uint32_t kGodanS = 1u << 5;   // v5s: 話す
inline constexpr std::uint32_t kGodanT = 1u << 6;   // v5t: 待つ
inline constexpr std::uint32_t kGodanN = 1u << 7;   // v5n: 死ぬ
inline constexpr std::uint32_t kGodanB = 1u << 8;   // v5b: 遊ぶ
inline constexpr std::uint32_t kGodanM = 1u << 9;   // v5m: 読む
inline constexpr std::uint32_t kGodanR = 1u << 10;  // v5r, v5r-i: 帰る, ある
inline constexpr std::uint32_t kAru = 1u << 11;     // v5aru: なさる
inline constexpr std::uint32_t kTou = 1u << 12;     // v5u-s: 問う
inline constexpr std::uint32_t kKuru = 1u << 13;    // vk: 来る
inline constexpr std::uint32_t kSuru = 1u << 14;    // vs-i, vs-s: する
inline constexpr std::uint32_t kSuruNoun = 1u << 15;   // vs: 勉強 (する)
inline constexpr std::uint32_t kAdjective = 1u << 16;  // adj-i, adj-ix
inline constexpr std::uint32_t kMasu = 1u << 17;       // 食べます
inline constexpr std::uint32_t kMasen = 1u << 18;      // 食べません
inline constexpr std::uint32_t kTe = 1u << 19;         // 食べて
inline constexpr std::uint32_t kStem = 1u << 20;       // 食べ(ながら)
inline constexpr std::uint32_t kTyped = 1u << 21;      // any form as typed
inline constexpr std::uint32_t kAll = (1u << 22) - 1;
}  // namespace word_class

// The classes of the word of an EUC-JP dictionary line, read off the codes
// of its labels ("(v5k,vt)", "(n,vs)", "(adj-i)"), of all its senses.
std::uint32_t WordClasses(std::string_view line);

// A dictionary form that an inflected word may come from.
struct Inflection {
  std::string form;       // EUC-JP: 食べる
  std::uint32_t classes;  // what its line must carry, one of them
  // The inflections, the one nearest the dictionary form first:
  // causative, passive, negative, past.
  std::vector<std::string> via;
};

class Deinflector {
 public:
  // The rules' table is read the first time it is needed, once, on any
  // thread: most look-ups never deinflect.
  Deinflector() = default;
  Deinflector(const Deinflector&) = delete;
  Deinflector& operator=(const Deinflector&) = delete;

  // Every form that `word` (EUC-JP: kanji with kana, or kana) can be
  // taken back to by one rule or more, by the shortest chain that reaches it,
  // the shortest chains first. Bounded: chains of at most kMaxSteps rules,
  // at most kMaxForms forms.
  std::vector<Inflection> Deinflect(std::string_view word) const;

  static constexpr int kMaxSteps = 8;
  static constexpr std::size_t kMaxForms = 256;

  // The first line of the table that names a class there is not or lacks
  // a field; empty when the table is sound.
  const std::string& table_fault() const {
    Read();
    return fault_;
  }

 private:
  struct Rule {
    std::string in, out;  // EUC-JP
    std::uint32_t from, to;
    std::string name;  // empty: a step not shown
  };
  void Read() const;

  mutable std::once_flag read_;
  mutable std::vector<Rule> rules_;
  // The rules a form may take, by its last two bytes, in the table's order:
  // those whose ending ends so, and those of an ending shorter than a
  // character (in short_ alone for any other last bytes).
  mutable std::unordered_map<std::uint16_t, std::vector<int>> by_end_;
  mutable std::vector<int> short_;
  mutable std::string fault_;
};

}  // namespace lookix

#endif  // QUERY_DEINFLECT_H_
