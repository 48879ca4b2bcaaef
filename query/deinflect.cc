/*
 * Takes an inflected Japanese word in EUC-JP back to the dictionary forms it may come from, and
 * reads from a dictionary line which conjugations its word has. The rules stand in one text table,
 * parsed once on the first call of Deinflect and sorted into lists by the last two bytes of each
 * ending. From the typed word, a breadth-first search then replaces endings step by step, each
 * rule naming the classes it accepts and those its result has. Both halves use the same class
 * bits, so a form's classes can be compared with those of a line found for it.
 */
#include "query/deinflect.h"

#include <algorithm>
#include <deque>
#include <iterator>
#include <set>
#include <utility>

#include "format/edict_line.h"
#include "text/encoding.h"

namespace lookix {

namespace {

namespace wc = word_class;

// What a word as typed may be: anything but a bare stem, which only the
// auxiliaries after it make one of ("はなし" is a noun, "話しながら" a verb).
constexpr std::uint32_t kTypedClasses = wc::kAll & ~wc::kStem;

// The rules, one a line: the ending of the inflected form, the ending that
// replaces it ("-" for none, either), the classes the inflected form may be of,
// those of what the rule gives, and the name shown ("-" for a step that is
// not shown). Where several rules give forms of the same length, the
// earlier comes first.
//
// Classes: v1 ichidan, v5u v5k v5g v5s v5t v5n v5b v5m v5r godan by their
// ending, iku 行く, aru なさる, tou 問う, vk 来る, suru する, vsn a noun
// that takes する, adj an adjective in い (and the forms in ない and たい
// that conjugate as one), masu the polite form, masen its negative, te the
// te-form, typed a form as typed, which may be any.
constexpr char kRules[] = R"(
# polite: the ます form and what conjugates it
ます         る      masu        v1            polite
います       う      masu        v5u           polite
きます       く      masu        v5k|iku       polite
ぎます       ぐ      masu        v5g           polite
します       す      masu        v5s           polite
ちます       つ      masu        v5t           polite
にます       ぬ      masu        v5n           polite
びます       ぶ      masu        v5b           polite
みます       む      masu        v5m           polite
ります       る      masu        v5r|aru       polite
います       る      masu        aru           polite
します       する    masu        suru          polite
きます       くる    masu        vk            polite
来ます       来る    masu        vk            polite
ました       ます    typed       masu          past
ませんでした ません  typed       masen         past
ません       ます    typed|masen masu          negative
ましょう     ます    typed       masu          volitional
まして       ます    typed       masu          te-form
# past
た           る      typed       v1            past
った         く      typed       iku           past
った         う      typed       v5u           past
った         つ      typed       v5t           past
った         る      typed       v5r|aru       past
いた         く      typed       v5k           past
いだ         ぐ      typed       v5g           past
した         す      typed       v5s           past
んだ         む      typed       v5m           past
んだ         ぶ      typed       v5b           past
んだ         ぬ      typed       v5n           past
うた         う      typed       tou           past
した         する    typed       suru          past
きた         くる    typed       vk            past
来た         来る    typed       vk            past
かった       い      typed       adj           past
# conditional in たら
たら         る      typed       v1            conditional
ったら       く      typed       iku           conditional
ったら       う      typed       v5u           conditional
ったら       つ      typed       v5t           conditional
ったら       る      typed       v5r|aru       conditional
いたら       く      typed       v5k           conditional
いだら       ぐ      typed       v5g           conditional
したら       す      typed       v5s           conditional
んだら       む      typed       v5m           conditional
んだら       ぶ      typed       v5b           conditional
んだら       ぬ      typed       v5n           conditional
したら       する    typed       suru          conditional
きたら       くる    typed       vk            conditional
来たら       来る    typed       vk            conditional
かったら     い      typed       adj           conditional
# te-form
て           る      typed|te    v1            te-form
って         く      typed|te    iku           te-form
って         う      typed|te    v5u           te-form
って         つ      typed|te    v5t           te-form
って         る      typed|te    v5r|aru       te-form
いて         く      typed|te    v5k           te-form
いで         ぐ      typed|te    v5g           te-form
して         す      typed|te    v5s           te-form
んで         む      typed|te    v5m           te-form
んで         ぶ      typed|te    v5b           te-form
んで         ぬ      typed|te    v5n           te-form
うて         う      typed|te    tou           te-form
して         する    typed|te    suru          te-form
きて         くる    typed|te    vk            te-form
来て         来る    typed|te    vk            te-form
くて         い      typed|te    adj           te-form
ないで       ない    typed       adj           te-form
# the stem (連用形) that ながら and なさい follow
-            る      stem        v1            -
き           く      stem        v5k|iku       -
い           う      stem        v5u           -
ぎ           ぐ      stem        v5g           -
し           す      stem        v5s           -
ち           つ      stem        v5t           -
に           ぬ      stem        v5n           -
び           ぶ      stem        v5b           -
み           む      stem        v5m           -
り           る      stem        v5r|aru       -
し           する    stem        suru          -
き           くる    stem        vk            -
来           来る    stem        vk            -
ながら       -       typed       stem          while
なさい       -       typed       stem          polite imperative
# completion: てしまう and its short ちゃう conjugate as godan verbs in う
てしまう     て      v5u         te            completion
でしまう     で      v5u         te            completion
ちゃう       て      v5u         te            completion
じゃう       で      v5u         te            completion
# a request: てください, the te-form and the polite imperative of くださる
てください   て      typed       te            request
でください   で      typed       te            request
# progressive: ている conjugates as an ichidan verb
ている       て      v1          te            progressive
でいる       で      v1          te            progressive
てる         て      v1          te            progressive
でる         で      v1          te            progressive
# negative: ない conjugates as an adjective
ない         る      adj         v1            negative
かない       く      adj         v5k|iku       negative
わない       う      adj         v5u           negative
がない       ぐ      adj         v5g           negative
さない       す      adj         v5s           negative
たない       つ      adj         v5t           negative
なない       ぬ      adj         v5n           negative
ばない       ぶ      adj         v5b           negative
まない       む      adj         v5m           negative
らない       る      adj         v5r|aru       negative
しない       する    adj         suru          negative
こない       くる    adj         vk            negative
来ない       来る    adj         vk            negative
くない       い      adj         adj           negative
ず           る      typed       v1            negative
かず         く      typed       v5k|iku       negative
わず         う      typed       v5u           negative
がず         ぐ      typed       v5g           negative
さず         す      typed       v5s           negative
たず         つ      typed       v5t           negative
なず         ぬ      typed       v5n           negative
ばず         ぶ      typed       v5b           negative
まず         む      typed       v5m           negative
らず         る      typed       v5r|aru       negative
せず         する    typed       suru          negative
こず         くる    typed       vk            negative
来ず         来る    typed       vk            negative
# desire: たい conjugates as an adjective
たい         る      adj         v1            desire
きたい       く      adj         v5k|iku       desire
いたい       う      adj         v5u           desire
ぎたい       ぐ      adj         v5g           desire
したい       す      adj         v5s           desire
ちたい       つ      adj         v5t           desire
にたい       ぬ      adj         v5n           desire
びたい       ぶ      adj         v5b           desire
みたい       む      adj         v5m           desire
りたい       る      adj         v5r|aru       desire
したい       する    adj         suru          desire
きたい       くる    adj         vk            desire
来たい       来る    adj         vk            desire
# potential, passive, causative: each conjugates as an ichidan verb
られる       る      v1          v1            passive
られる       る      v1          v1            potential
ける         く      v1          v5k|iku       potential
える         う      v1          v5u           potential
げる         ぐ      v1          v5g           potential
せる         す      v1          v5s           potential
てる         つ      v1          v5t           potential
ねる         ぬ      v1          v5n           potential
べる         ぶ      v1          v5b           potential
める         む      v1          v5m           potential
れる         る      v1          v5r           potential
できる       する    v1          suru          potential
こられる     くる    v1          vk            passive
こられる     くる    v1          vk            potential
来られる     来る    v1          vk            passive
来られる     来る    v1          vk            potential
かれる       く      v1          v5k|iku       passive
われる       う      v1          v5u           passive
がれる       ぐ      v1          v5g           passive
される       す      v1          v5s           passive
たれる       つ      v1          v5t           passive
なれる       ぬ      v1          v5n           passive
ばれる       ぶ      v1          v5b           passive
まれる       む      v1          v5m           passive
られる       る      v1          v5r           passive
される       する    v1          suru          passive
させる       る      v1          v1            causative
かせる       く      v1          v5k|iku       causative
わせる       う      v1          v5u           causative
がせる       ぐ      v1          v5g           causative
させる       す      v1          v5s           causative
たせる       つ      v1          v5t           causative
なせる       ぬ      v1          v5n           causative
ばせる       ぶ      v1          v5b           causative
ませる       む      v1          v5m           causative
らせる       る      v1          v5r           causative
させる       する    v1          suru          causative
こさせる     くる    v1          vk            causative
来させる     来る    v1          vk            causative
かされる     く      v1          v5k|iku       causative-passive
わされる     う      v1          v5u           causative-passive
がされる     ぐ      v1          v5g           causative-passive
たされる     つ      v1          v5t           causative-passive
なされる     ぬ      v1          v5n           causative-passive
ばされる     ぶ      v1          v5b           causative-passive
まされる     む      v1          v5m           causative-passive
らされる     る      v1          v5r           causative-passive
# volitional
よう         る      typed       v1            volitional
こう         く      typed       v5k|iku       volitional
おう         う      typed       v5u           volitional
ごう         ぐ      typed       v5g           volitional
そう         す      typed       v5s           volitional
とう         つ      typed       v5t           volitional
のう         ぬ      typed       v5n           volitional
ぼう         ぶ      typed       v5b           volitional
もう         む      typed       v5m           volitional
ろう         る      typed       v5r|aru       volitional
しよう       する    typed       suru          volitional
こよう       くる    typed       vk            volitional
来よう       来る    typed       vk            volitional
かろう       い      typed       adj           volitional
# imperative
ろ           る      typed       v1            imperative
よ           る      typed       v1            imperative
け           く      typed       v5k|iku       imperative
え           う      typed       v5u           imperative
げ           ぐ      typed       v5g           imperative
せ           す      typed       v5s           imperative
て           つ      typed       v5t           imperative
ね           ぬ      typed       v5n           imperative
べ           ぶ      typed       v5b           imperative
め           む      typed       v5m           imperative
れ           る      typed       v5r           imperative
い           る      typed       aru           imperative
しろ         する    typed       suru          imperative
せよ         する    typed       suru          imperative
こい         くる    typed       vk            imperative
来い         来る    typed       vk            imperative
# conditional in ば
れば         る      typed       v1|v5r|aru|vk conditional
けば         く      typed       v5k|iku       conditional
えば         う      typed       v5u           conditional
げば         ぐ      typed       v5g           conditional
せば         す      typed       v5s           conditional
てば         つ      typed       v5t           conditional
ねば         ぬ      typed       v5n           conditional
べば         ぶ      typed       v5b           conditional
めば         む      typed       v5m           conditional
すれば       する    typed       suru          conditional
ければ       い      typed       adj           conditional
# the adjective's adverb
く           い      typed       adj           adverb
# a noun that takes する: the noun is the dictionary form
する         -       suru        vsn           -
)";

// Ties a name in text to class bits. It serves two vocabularies that must not be mixed: the names
// in the rules above and the codes in the dictionary's own labels.
struct ClassName {
  std::string_view name;
  std::uint32_t bits;
};
// Every class name used in the third and fourth columns of the rules has to stand here. A name
// that is missing makes Classes return 0, and Read then records the rule's line as a fault.
constexpr ClassName kClassNames[] = {
    {"v1", wc::kIchidan},   {"v5u", wc::kGodanU},    {"v5k", wc::kGodanK},
    {"iku", wc::kIku},      {"v5g", wc::kGodanG},    {"v5s", wc::kGodanS},
    {"v5t", wc::kGodanT},   {"v5n", wc::kGodanN},    {"v5b", wc::kGodanB},
    {"v5m", wc::kGodanM},   {"v5r", wc::kGodanR},    {"aru", wc::kAru},
    {"tou", wc::kTou},      {"vk", wc::kKuru},       {"suru", wc::kSuru},
    {"vsn", wc::kSuruNoun}, {"adj", wc::kAdjective}, {"masu", wc::kMasu},
    {"masen", wc::kMasen},  {"te", wc::kTe},         {"stem", wc::kStem},
    {"typed", wc::kTyped},
};

// The dictionary's codes of conjugating words.
constexpr ClassName kCodes[] = {
    {"v1", wc::kIchidan},       {"v1-s", wc::kIchidan},
    {"v5u", wc::kGodanU},       {"v5u-s", wc::kTou},
    {"v5k", wc::kGodanK},       {"v5k-s", wc::kIku},
    {"v5g", wc::kGodanG},       {"v5s", wc::kGodanS},
    {"v5t", wc::kGodanT},       {"v5n", wc::kGodanN},
    {"v5b", wc::kGodanB},       {"v5m", wc::kGodanM},
    {"v5r", wc::kGodanR},       {"v5r-i", wc::kGodanR},
    {"v5aru", wc::kAru},        {"vk", wc::kKuru},
    {"vs-i", wc::kSuru},        {"vs-s", wc::kSuru},
    {"vs", wc::kSuruNoun},      {"adj-i", wc::kAdjective},
    {"adj-ix", wc::kAdjective},
};

// The classes named, or 0 when one of the names is none.
std::uint32_t Classes(std::string_view names) {
  // For "v5k|iku" the first turn finds the bar at 3, adds the bits of "v5k" and drops four
  // characters; the second finds no bar, adds those of "iku" and stops.
  std::uint32_t bits = 0;
  while (!names.empty()) {
    const std::size_t bar = names.find('|');
    const std::string_view name = names.substr(0, bar);
    const auto c =
        std::find_if(std::begin(kClassNames), std::end(kClassNames),
                     [&](const ClassName& c) { return c.name == name; });
    // One unknown name discards the bits gathered so far, so a misspelt class cannot pass as a
    // narrower rule. Empty input gives 0 as well, which is how a line with too few columns shows
    // up.
    if (c == std::end(kClassNames)) return 0;
    bits |= c->bits;
    if (bar == std::string_view::npos) break;
    names.remove_prefix(bar + 1);
  }
  return bits;
}

// The next field of a rule's line, blanks before it skipped.
std::string_view Field(std::string_view& line) {
  while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  // Cutting at the byte for a blank is sound in UTF-8 text, as no byte of a multi-byte character
  // has that value.
  const std::size_t blank = line.find(' ');
  const std::string_view field = line.substr(0, blank);
  // The blank itself stays in `line` for the next call to skip. At the end of the line there is
  // none, and npos must not reach remove_prefix, which may not go past the end.
  line.remove_prefix(blank == std::string_view::npos ? line.size() : blank);
  return field;
}

}  // namespace

// The result is the union over all glosses of the line, so it does not tell which sense a class
// came from. A line without a conjugating code gives 0.
std::uint32_t WordClasses(std::string_view line) {
  std::uint32_t bits = 0;
  format::ForEachGloss(line, [&](const format::Gloss& gloss) {
    format::ForEachLabel(gloss.labels, [&](std::string_view label) {
      format::ForEachCode(label, [&](std::string_view code) {
        // Codes that are not in the table, such as "n", add nothing. Several codes may share a
        // class: "v1" and "v1-s" both give kIchidan.
        for (const ClassName& c : kCodes)
          if (c.name == code) bits |= c.bits;
      });
    });
  });
  return bits;
}

namespace {

// The last two bytes of `text`, at least two long.
std::uint16_t EndOf(std::string_view text) {
  // For an ending in す, whose EUC-JP bytes are A4 B9, the key is 0xA4B9. The casts matter where
  // char is signed: a byte from 0x80 up would otherwise widen to a negative number and spoil the
  // high bits.
  return static_cast<std::uint16_t>(
      static_cast<unsigned char>(text[text.size() - 2]) << 8 |
      static_cast<unsigned char>(text.back()));
}

}  // namespace

// Const, yet it fills the rule lists on first use. call_once makes threads that arrive meanwhile
// wait until the lists are complete; after that they are only read, so Deinflect can run in
// several threads without a lock.
void Deinflector::Read() const {
  std::call_once(read_, [this] {
    std::string_view table = kRules;
    while (!table.empty()) {
      const std::size_t lf = table.find('\n');
      std::string_view line = table.substr(0, lf);
      // Drops the line and its newline. A last line without a newline empties the view, which ends
      // the loop.
      table.remove_prefix(lf == std::string_view::npos ? table.size() : lf + 1);
      // The raw string opens with a newline, so its first line is empty; lines that begin with '#'
      // are headings.
      if (line.empty() || line.front() == '#') continue;
      Rule r;
      // Kept because Field eats `line` from the front, while a fault is reported as the whole
      // rule.
      const std::string_view whole = line;
      // The endings in the dictionary's encoding, in which forms are taken
      // back.
      std::string bad;
      // Stays true only if both endings convert. "-" is not converted and leaves the ending empty,
      // which matches any form when taken off and adds nothing when put on.
      bool endings = true;
      for (std::string* ending : {&r.in, &r.out}) {
        const std::string_view field = Field(line);
        if (field != "-") endings = Utf8ToEucJp(field, ending, &bad) && endings;
      }
      // The columns are read in the order they stand in, as each Field call moves `line` on: first
      // the classes the inflected form may have, then those of the result.
      r.from = Classes(Field(line));
      r.to = Classes(Field(line));
      while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
      // The name is the rest of the line, not one field, since it may hold blanks, as "polite
      // imperative" does. "-" becomes an empty name, the mark of a step that is not shown.
      r.name = line == "-" ? std::string() : std::string(line);
      // The last test catches a missing name: an empty rest gives an empty name although the line
      // does not say "-". Only the first faulty line is kept.
      if ((!endings || r.from == 0 || r.to == 0 ||
           r.name.empty() != (line == "-")) &&
          fault_.empty())
        fault_ = std::string(whole);
      rules_.push_back(std::move(r));
    }
    // Sorts the rules by the last two bytes of their ending, so that a form is tried against a few
    // of them and not the whole table. Indexes are added in ascending order, which keeps each list
    // in the order of the table.
    for (std::size_t i = 0; i < rules_.size(); ++i) {
      const std::string& in = rules_[i].in;
      // Kana and the kanji used here take two bytes each in EUC-JP, so a shorter ending is an
      // empty one, as in the stem rule for v1. It fits a form with any ending and so belongs in
      // every list.
      if (in.size() < 2) {
        short_.push_back(static_cast<int>(i));
        // Covers the lists made so far; those made later start as a copy of short_. Say rule 0
        // ends in す, rule 1 is short and rule 2 ends in き: す gets {0, 1}, and き starts as {1} and
        // becomes {1, 2}.
        for (auto& [end, list] : by_end_) list.push_back(static_cast<int>(i));
        continue;
      }
      auto [it, made] = by_end_.try_emplace(EndOf(in));
      if (made) it->second = short_;
      it->second.push_back(static_cast<int>(i));
    }
  });
}

namespace {

// Whether EUC-JP `text` ends with `ending` at a character boundary: the
// bytes of a three-byte character can end as a kana does.
bool EndsWith(std::string_view text, std::string_view ending) {
  // Has to come first: with an ending longer than the text, the subtraction below would wrap
  // around.
  if (!text.ends_with(ending)) return false;
  // EUC-JP cannot be split reliably from the back, so the characters are walked from the front up
  // to the cut. If the text is one three-byte character and the ending has two bytes, the cut is 1
  // but the walk goes from 0 to 3, so the match is refused. An empty ending puts the cut at the
  // end of the text.
  const std::size_t cut = text.size() - ending.size();
  std::size_t i = 0;
  while (i < cut) i += EucCharLength(static_cast<unsigned char>(text[i]));
  return i == cut;
}

}  // namespace

// `word` must be in EUC-JP, like the endings it is compared with. The result holds every form
// reached, steps in between included: 食べました gives 食べます with the class masu before it gives 食べる
// with v1. The classes tell such forms apart.
std::vector<Inflection> Deinflector::Deinflect(std::string_view word) const {
  Read();
  // A form still to be taken further. `classes` limits which rules may follow, and `rules` holds
  // indexes into rules_.
  struct Reached {
    std::string form;
    std::uint32_t classes;
    std::vector<int> rules;  // applied, the last first
  };
  std::vector<Inflection> found;
  std::deque<Reached> queue;
  // Keyed by form and classes together, since one form can be reached as different kinds of word:
  // 取られる gives 取る both as v1 and as v5r, and both are kept.
  std::set<std::pair<std::string, std::uint32_t>> seen;
  // The typed word starts the queue but is not put in `found`, so each result has at least one
  // rule behind it.
  queue.push_back({std::string(word), kTypedClasses, {}});
  seen.emplace(std::string(word), kTypedClasses);
  // Breadth first: the shortest chain reaches a form first.
  while (!queue.empty() && found.size() < kMaxForms) {
    Reached at = std::move(queue.front());
    queue.pop_front();
    // A form at the limit is already in `found`; it is just not taken further. Steps without a
    // name count towards the limit too.
    if (static_cast<int>(at.rules.size()) >= kMaxSteps) continue;
    // The fallback for a form under two bytes, or with an ending that no list covers: only the
    // short rules can still fit. The lists in by_end_ already contain them.
    const std::vector<int>* candidates = &short_;
    if (at.form.size() >= 2) {
      const auto it = by_end_.find(EndOf(at.form));
      if (it != by_end_.end()) candidates = &it->second;
    }
    for (const int i : *candidates) {
      const Rule& r = rules_[i];
      // One shared class is enough. After ている is cut to て the form has the class te, so the
      // te-form rule from て to る applies, while the imperative from て to つ, listed for typed
      // alone, does not. The list vouches only for the last two bytes, so EndsWith still has to
      // compare the whole ending.
      if ((at.classes & r.from) == 0 || !EndsWith(at.form, r.in)) continue;
      // 食べました has 10 bytes and ました 6, so the first 4, 食べ, stay, and ます is put after them.
      std::string form = at.form.substr(0, at.form.size() - r.in.size());
      form += r.out;
      // A rule that puts nothing back can use up the whole word, as with ながら typed alone; an empty
      // form is dropped. A pair seen before came by a chain no longer than this one, or by an
      // earlier rule, so the first one stands.
      if (form.empty() || !seen.emplace(form, r.to).second) continue;
      // at.rules is copied, not moved, because the other candidates still extend the same chain.
      Reached next{std::move(form), r.to, at.rules};
      next.rules.push_back(static_cast<int>(i));
      Inflection inflection{next.form, next.classes, {}};
      // Rules are gathered from the end of the word inwards, and the names are listed the other
      // way, from the dictionary form outwards. 食べませんでした is undone as past, negative, polite and
      // so shows polite, negative, past.
      for (auto it = next.rules.rbegin(); it != next.rules.rend(); ++it) {
        // Steps without a name are left out: 話しながら goes by way of the stem 話し to 話す and shows only
        // "while".
        if (!rules_[*it].name.empty())
          inflection.via.push_back(rules_[*it].name);
      }
      found.push_back(std::move(inflection));
      // Moved last, after the result has taken its copies of the form and the classes.
      queue.push_back(std::move(next));
      // Leaves only the inner loop; the outer one ends on its own test of the same limit, so the
      // result never exceeds kMaxForms.
      if (found.size() >= kMaxForms) break;
    }
  }
  // Ordered by the number of steps; among forms reached from the same one, by the order of the
  // table. Empty when no rule fits.
  return found;
}

}  // namespace lookix
