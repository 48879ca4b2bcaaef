// How well texts are read, on sentences cut and read by hand: word
// boundaries (precision, recall, F1 over the words' spans, punctuation
// aside) and the readings of the words that hold a kanji.
//
//     reading-eval [--mecab-dict DIR] FILE
//
// FILE: one sentence a line, its words apart by |, a word with a kanji
// followed by its reading in brackets (昨日[きのう]|は); # begins a comment.
// Prints each miss, then the figures.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "reading/counters.h"
#include "reading/hiragana.h"
#include "reading/morphemes.h"
#include "reading/words.h"

namespace {

struct GoldWord {
  std::string text, reading;
};

std::vector<GoldWord> ParseGold(const std::string& line) {
  std::vector<GoldWord> words;
  std::size_t at = 0;
  while (at <= line.size()) {
    std::size_t bar = line.find('|', at);
    if (bar == std::string::npos) bar = line.size();
    const std::string piece = line.substr(at, bar - at);
    GoldWord w;
    const std::size_t open = piece.find('[');
    w.text = piece.substr(0, open);
    if (open != std::string::npos)
      w.reading = piece.substr(open + 1, piece.size() - open - 2);
    words.push_back(w);
    at = bar + 1;
  }
  return words;
}

bool Punctuation(const std::string& t) {
  return t == "。" || t == "、" || t == "！" || t == "？" || t == "「" ||
         t == "」";
}

}  // namespace

int main(int argc, char** argv) {
  std::string dict, file;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--mecab-dict" && i + 1 < argc) {
      dict = argv[++i];
    } else {
      file = a;
    }
  }
  std::unique_ptr<lookix::MorphemeReader> reader;
  base::Status s = lookix::MorphemeReader::Open(dict, &reader);
  std::ifstream in(file);
  if (!s.ok() || !in) {
    std::fprintf(stderr, "reading-eval: %s\n",
                 s.ok() ? "cannot read the sentences" : s.message().c_str());
    return 2;
  }
  const lookix::CountReader counts;
  std::size_t gold_n = 0, pred_n = 0, both = 0, kanji = 0, read_right = 0;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const std::vector<GoldWord> gold = ParseGold(line);
    std::string sentence;
    std::set<std::pair<std::size_t, std::size_t>> gold_spans;
    std::vector<std::pair<std::size_t, std::size_t>> kanji_spans;
    for (const GoldWord& g : gold) {
      const std::size_t from = sentence.size();
      sentence += g.text;
      if (Punctuation(g.text)) continue;
      gold_spans.insert({from, sentence.size()});
      if (!g.reading.empty()) kanji_spans.push_back({from, sentence.size()});
    }
    std::vector<lookix::Morpheme> morphemes;
    std::vector<std::string> gaps;
    s = reader->Read(sentence, &morphemes, &gaps);
    if (!s.ok()) {
      std::fprintf(stderr, "reading-eval: %s\n", s.message().c_str());
      return 2;
    }
    const auto words = lookix::JoinMorphemes(morphemes, gaps, counts);
    std::set<std::pair<std::size_t, std::size_t>> pred_spans;
    std::vector<std::pair<std::pair<std::size_t, std::size_t>, std::string>>
        pred;
    std::string cut;
    std::size_t at = 0;
    for (const auto& w : words) {
      const std::size_t from = at;
      at += w.text.size();
      cut += (cut.empty() ? "" : "|") + w.text;
      if (!w.reading.empty() && lookix::HoldsKanji(w.text))
        cut += "[" + w.reading + "]";
      pred.push_back({{from, at}, w.reading});
      if (!Punctuation(w.text)) pred_spans.insert({from, at});
    }
    std::size_t hits = 0;
    for (const auto& span : pred_spans) hits += gold_spans.count(span);
    gold_n += gold_spans.size();
    pred_n += pred_spans.size();
    both += hits;
    bool miss = hits != gold_spans.size() || hits != pred_spans.size();
    std::size_t gi = 0;
    for (const GoldWord& g : gold) {
      if (g.reading.empty()) continue;
      const auto span = kanji_spans[gi++];
      // The readings of the words that cover the span exactly.
      std::string reading;
      bool exact = false, inside = false;
      for (const auto& [p, r] : pred) {
        if (p.first == span.first) inside = true;
        if (inside) reading += r;
        if (inside && p.second == span.second) {
          exact = true;
          break;
        }
        if (p.second > span.second) break;
      }
      ++kanji;
      if (exact && reading == g.reading) {
        ++read_right;
      } else {
        miss = true;
        std::printf("  reading %s: %s, not %s\n", g.text.c_str(),
                    exact ? reading.c_str() : "(cut apart)", g.reading.c_str());
      }
    }
    if (miss) std::printf("%s\n  read: %s\n", line.c_str(), cut.c_str());
  }
  const double p = pred_n ? double(both) / pred_n : 0;
  const double r = gold_n ? double(both) / gold_n : 0;
  std::printf(
      "words: %zu by hand, %zu read, %zu the same: precision %.3f, recall "
      "%.3f, F1 %.3f\nkanji words read right: %zu of %zu (%.1f %%)\n",
      gold_n, pred_n, both, p, r, p + r > 0 ? 2 * p * r / (p + r) : 0,
      read_right, kanji, kanji ? 100.0 * read_right / kanji : 0);
  return 0;
}
