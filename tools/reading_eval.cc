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
#include <optional>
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

// The counts of the sentences scored so far.
struct Score {
  std::size_t gold = 0, read = 0, same = 0;  // words' spans
  std::size_t kanji = 0, read_right = 0;     // kanji words' readings
};

using Span = std::pair<std::size_t, std::size_t>;

// The reading of the words of `read` that cover `span` exactly, or
// nullopt when the span was cut apart otherwise.
std::optional<std::string> ReadingOf(
    const std::vector<std::pair<Span, std::string>>& read, Span span) {
  std::string reading;
  bool inside = false;
  for (const auto& [p, r] : read) {
    if (p.first == span.first) inside = true;
    if (inside) reading += r;
    if (inside && p.second == span.second) return reading;
    if (p.second > span.second) break;
  }
  return std::nullopt;
}

// Scores one sentence cut by hand, `line`, against the words read; prints
// it with what was read when they differ.
void ScoreLine(const std::string& line,
               const std::vector<lookix::JoinedWord>& words, Score* score) {
  const std::vector<GoldWord> gold = ParseGold(line);
  std::set<Span> gold_spans, read_spans;
  std::vector<std::pair<Span, GoldWord>> kanji_words;
  std::vector<std::pair<Span, std::string>> read;
  std::size_t at = 0;
  for (const GoldWord& g : gold) {
    const Span span{at, at + g.text.size()};
    at = span.second;
    if (Punctuation(g.text)) continue;
    gold_spans.insert(span);
    if (!g.reading.empty()) kanji_words.push_back({span, g});
  }
  std::string cut;
  at = 0;
  for (const lookix::JoinedWord& w : words) {
    const Span span{at, at + w.text.size()};
    at = span.second;
    cut += (cut.empty() ? "" : "|") + w.text;
    if (!w.reading.empty() && lookix::HoldsKanji(w.text))
      cut += "[" + w.reading + "]";
    read.push_back({span, w.reading});
    if (!Punctuation(w.text)) read_spans.insert(span);
  }
  std::size_t same = 0;
  for (const Span& span : read_spans) same += gold_spans.count(span);
  score->gold += gold_spans.size();
  score->read += read_spans.size();
  score->same += same;
  bool miss = same != gold_spans.size() || same != read_spans.size();
  for (const auto& [span, g] : kanji_words) {
    const std::optional<std::string> r = ReadingOf(read, span);
    ++score->kanji;
    if (r && *r == g.reading) {
      ++score->read_right;
      continue;
    }
    miss = true;
    std::printf("  reading %s: %s, not %s\n", g.text.c_str(),
                r ? r->c_str() : "(cut apart)", g.reading.c_str());
  }
  if (miss) std::printf("%s\n  read: %s\n", line.c_str(), cut.c_str());
}

void PrintScore(const Score& s) {
  const double p = s.read ? double(s.same) / s.read : 0;
  const double r = s.gold ? double(s.same) / s.gold : 0;
  std::printf(
      "words: %zu by hand, %zu read, %zu the same: precision %.3f, recall "
      "%.3f, F1 %.3f\nkanji words read right: %zu of %zu (%.1f %%)\n",
      s.gold, s.read, s.same, p, r, p + r > 0 ? 2 * p * r / (p + r) : 0,
      s.read_right, s.kanji, s.kanji ? 100.0 * s.read_right / s.kanji : 0);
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
  Score score;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::string sentence;
    for (const GoldWord& g : ParseGold(line)) sentence += g.text;
    std::vector<lookix::Morpheme> morphemes;
    std::vector<std::string> gaps;
    s = reader->Read(sentence, &morphemes, &gaps);
    if (!s.ok()) {
      std::fprintf(stderr, "reading-eval: %s\n", s.message().c_str());
      return 2;
    }
    ScoreLine(line, lookix::JoinMorphemes(morphemes, gaps, counts), &score);
  }
  PrintScore(score);
  return 0;
}
