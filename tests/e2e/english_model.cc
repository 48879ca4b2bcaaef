/*
 * Works out in memory what a build must print and store. A dictionary is cut into pieces, each
 * piece yields words, and a word's hash picks the bucket that collects the piece's offset. Expect
 * replays this under a store budget, with its spills and join, and writes the console text along
 * the way; OnePassLists takes the same path without either. IndexBytes turns the resulting lists
 * into file bytes. Pieces are taken front to back, so offsets in a bucket never fall, and the
 * handling of duplicates relies on that.
 */
#include "tests/e2e/english_model.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "base/coding.h"
#include "format/layout.h"

namespace english_model {

namespace {

const char* const kStops[] = {"abbr", "adv", "and", "col", "etc", "for", "giv",
                              "hon",  "one", "pol", "qqq", "sur", "the"};

std::string Printf(const char* fmt, long a) {
  char buf[64];
  std::snprintf(buf, sizeof buf, fmt, a);
  return buf;
}

// The words of a piece: every run of letters after the first '/', before
// the first NUL, when the piece begins with a byte of 0xA1 or more.
std::vector<std::string> AllWords(const std::string& piece) {
  std::string text = piece.substr(0, piece.find('\0'));
  std::vector<std::string> words;
  if (text.empty() || static_cast<unsigned char>(text[0]) < 0xA1) return words;
  std::size_t slash = text.find('/');
  if (slash == std::string::npos) return words;
  std::string word;
  for (std::size_t i = slash; i <= text.size(); ++i) {
    // The step past the end reads as NUL, which flushes a word that runs up to the end of the
    // text.
    char c = i < text.size() ? text[i] : '\0';
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c >= 'a' && c <= 'z') {
      word += c;
    } else if (!word.empty()) {
      words.push_back(word);
      word.clear();
    }
  }
  return words;
}

}  // namespace

std::vector<Piece> Pieces(const std::string& dict) {
  std::vector<Piece> pieces;
  std::size_t at = 0;
  while (at < dict.size()) {
    std::size_t lf = dict.find('\n', at);
    std::size_t end = lf == std::string::npos ? dict.size() : lf + 1;
    // The line feed stays in its piece, and a line of 2000 bytes gives pieces of 1023 and 977. The
    // second is judged by its own first byte and needs its own slash to yield words.
    end = std::min(end, at + 1023);
    pieces.push_back(
        {static_cast<std::uint32_t>(at), dict.substr(at, end - at)});
    at = end;
  }
  return pieces;
}

int WordCount(const std::string& piece) {
  return static_cast<int>(AllWords(piece).size());
}

std::vector<std::string> IndexedWords(const std::string& piece) {
  std::vector<std::string> out;
  for (const std::string& w : AllWords(piece)) {
    if (w.size() < 3) continue;
    if (std::find(std::begin(kStops), std::end(kStops), w) !=
        std::end(kStops)) {
      continue;
    }
    out.push_back(w);
  }
  return out;
}

int Hash(const std::string& word) {
  long sum = 0;
  for (std::size_t i = 0; i < word.size(); ++i) {
    long c = static_cast<unsigned char>(word[i]);
    // The position counts from 1, so letter order matters. "cat" gives 98*99 + 99*97 + 119*116 =
    // 33109, which is bucket 3112.
    sum += (static_cast<long>(i + 1) ^ c) * c;
  }
  return static_cast<int>(sum % 9999);
}

Build Expect(const std::string& dict, std::size_t budget,
             const std::string& dict_name, const std::string& index_name,
             bool trace) {
  Build b;
  b.lists.assign(9999, {});
  b.console = "GLOSIX: Generating English->Kana/Kanji Index File " +
              index_name + " for " + dict_name + "..\n";
  // The lists of the run in progress, and the bytes they hold.
  Lists current(9999);
  std::size_t held = 0;
  std::vector<Lists> runs;
  auto spill = [&] {
    b.console += "\nWritting to temporary file: GLOSIX." +
                 Printf("%03ld", b.runs) + "\n";
    for (int i = 0; i < 9999; ++i) b.console += Printf("%ld\r", i);
    runs.push_back(current);
    current.assign(9999, {});
    held = 0;
    ++b.runs;
  };
  long entries = 0, lines = 0;
  for (const Piece& p : Pieces(dict)) {
    b.console += "entry=" + std::to_string(entries) +
                 " line=" + std::to_string(lines) + " \r";
    ++lines;
    entries += WordCount(p.bytes);
    for (const std::string& w : IndexedWords(p.bytes)) {
      int h = Hash(w);
      std::vector<std::uint32_t>& list = current[static_cast<std::size_t>(h)];
      // Tested before the duplicate check, so repeated words are traced too; the first list to
      // qualify has 134 offsets, 402 bytes.
      if (trace && list.size() * 3 > 400) {
        b.console += "Add: os=" + std::to_string(p.offset) +
                     " Hash=" + std::to_string(h) +
                     " Len=" + std::to_string(list.size() * 3) + " -> " + w +
                     "\n";
      }
      if (std::find(list.begin(), list.end(), p.offset) != list.end()) continue;
      // The list's present bytes are charged again on top of those held. With a budget of 30, 24
      // held and a list of 2 offsets, 24 + 6 + 3 = 33 forces a spill.
      if (budget != 0 && held + list.size() * 3 + 3 > budget) {
        spill();
        // The 99th spill, numbered 098, ends the build with its lists still empty.
        if (b.runs == 99) {
          b.console += "Too many temporary files!";
          b.status = 1;
          return b;
        }
      }
      // Indexed afresh because a spill replaces the lists, which leaves the earlier reference
      // unusable.
      current[static_cast<std::size_t>(h)].push_back(p.offset);
      held += 3;
    }
  }
  long max_len = 0;
  if (b.runs == 0) {
    b.lists = current;
  } else {
    // What is left in the store becomes the last run, and it too can reach the limit of 99.
    spill();
    if (b.runs == 99) {
      b.console += "Too many temporary files!";
      b.status = 1;
      return b;
    }
    b.console += "Now joining " + std::to_string(b.runs) +
                 " temporary files, please wait...\n";
    for (int i = 0; i < 9999; ++i) {
      b.console += Printf("%5ld\r", i);
      // Joining in run order keeps offsets rising. A piece split by a spill can leave its offset
      // twice, side by side.
      for (const Lists& run : runs) {
        const auto& slice = run[static_cast<std::size_t>(i)];
        b.lists[static_cast<std::size_t>(i)].insert(
            b.lists[static_cast<std::size_t>(i)].end(), slice.begin(),
            slice.end());
      }
    }
    b.console += "Done! ";
  }
  for (const auto& l : b.lists)
    max_len = std::max(max_len, static_cast<long>(l.size() * 3));
  b.console += Printf("\nMAXLEN=%5ld\n", max_len);
  return b;
}

Lists OnePassLists(const std::string& dict) {
  Lists lists(9999);
  for (const Piece& p : Pieces(dict)) {
    for (const std::string& w : IndexedWords(p.bytes)) {
      auto& list = lists[static_cast<std::size_t>(Hash(w))];
      // Looking at the last offset is enough, as a repeat can only come from the piece in hand.
      if (list.empty() || list.back() != p.offset) list.push_back(p.offset);
    }
  }
  return lists;
}

std::string IndexBytes(const Lists& lists) {
  std::string table, data;
  // The table holds 9999 starts and one end, 4 bytes each, so data begins at 40000. An empty list
  // has the same start as the next one.
  std::uint32_t pos = 40000;
  for (const auto& list : lists) {
    base::PutFixed32(&table, pos + format::kOffsetBias);
    for (std::uint32_t off : list) base::PutFixed24(&data, off);
    pos += static_cast<std::uint32_t>(list.size() * 3);
  }
  base::PutFixed32(&table, pos + format::kOffsetBias);
  return table + data;
}

Lists WithoutAdjacentRepeats(const Lists& lists) {
  Lists out = lists;
  for (auto& l : out) l.erase(std::unique(l.begin(), l.end()), l.end());
  return out;
}

}  // namespace english_model
