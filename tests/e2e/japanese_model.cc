/*
 * Works out, from the dictionary's bytes alone, the index and console output that a build must
 * give. Expect walks the pieces of the dictionary in order, collecting the first line for each
 * leading kanji, the lines for later kanji and the runs of kana lines, and it imitates the spills
 * of a limited store. IndexBytes then lays out the result as file bytes. Progress text is added at
 * the same points as the steps it reports, so the order of the steps matters.
 */
#include "tests/e2e/japanese_model.h"

#include <algorithm>
#include <cstdio>

#include "base/coding.h"
#include "format/layout.h"
#include "tests/e2e/english_model.h"

namespace japanese_model {

namespace {

std::string Printf(const char* fmt, long a, long b = 0) {
  char buf[96];
  std::snprintf(buf, sizeof buf, fmt, a, b);
  return buf;
}

// Past the end this gives 0, which stops the headword loop and lets pairs be read without a length
// check.
unsigned char At(const std::string& s, std::size_t i) {
  return i < s.size() ? static_cast<unsigned char>(s[i]) : 0;
}

}  // namespace

// 本 is CB DC: row 27, cell 59, so 27 * 94 + 59 = 2597. The second byte is not checked and FF FF
// gives 7520, so callers must test the range themselves.
int Key(unsigned char b1, unsigned char b2) {
  if (b1 < 0xB0) return -1;
  int row = b1 - 0xB0, cell = static_cast<int>(b2) - 0xA1;
  return row * 94 + cell;
}

Build Expect(const std::string& dict, std::size_t budget,
             const std::string& dict_name, const std::string& index_name) {
  Build b;
  b.index.leads.assign(6400, 0);
  b.index.lines.assign(6400, {});
  b.index.kana.assign(100, {});
  // A separate flag is needed because 0 is a valid offset, that of the first line.
  std::vector<bool> recorded(6400, false);
  b.console = "EDICT: Generating Index File " + index_name + " for " +
              dict_name + " ...\n";

  std::vector<std::vector<std::uint32_t>> current(6400);
  std::size_t held = 0;
  std::vector<std::vector<std::vector<std::uint32_t>>> runs;
  auto spill = [&] {
    b.console +=
        "\nWritting to temporary file: EDICT." + Printf("%03ld", b.runs) + "\n";
    for (int i = 0; i < 6399; ++i) b.console += Printf("%ld\r", i);
    runs.push_back(current);
    current.assign(6400, {});
    held = 0;
    ++b.runs;
  };
  auto add = [&](int key, std::uint32_t offset) {
    auto& list = current[static_cast<std::size_t>(key)];
    bool dup = std::find(list.begin(), list.end(), offset) != list.end();
    // A repeated offset still asks for room for a copy of its list. With [0] held, repeating 0
    // needs 3 + 3 bytes: it fits budget 6 but spills at budget 3.
    std::size_t need = list.size() * 3 + (dup ? 0 : 3);
    if (budget != 0 && held + need > budget) {
      spill();
      // The list is looked up again because assign() in spill invalidates the reference taken
      // above.
      current[static_cast<std::size_t>(key)].push_back(offset);
      held += 3;
      return;
    }
    if (!dup) {
      list.push_back(offset);
      held += 3;
    }
  };
  int group = -1;
  KanaRecord run{0, 0};
  // Hiragana and katakana with the same second byte share a group. A run grows until a line of
  // another group comes, and it ends 2 past the offset of its last line.
  auto note = [&](unsigned char b1, unsigned char b2, std::uint32_t offset) {
    if ((b1 != 0xA4 && b1 != 0xA5) || b2 < 0xA1) return;
    int g = b2 - 0xA1;
    if (g == group) {
      run.end = offset + 2;
      return;
    }
    if (group >= 0)
      b.index.kana[static_cast<std::size_t>(group)].push_back(run);
    group = g;
    run = {offset, offset + 2};
  };

  long entries = 0, lines = 0;
  for (const english_model::Piece& p : english_model::Pieces(dict)) {
    b.console += "entry=" + std::to_string(entries) +
                 " line=" + std::to_string(lines) + " \r";
    ++lines;
    const std::string& s = p.bytes;
    unsigned char b0 = At(s, 0);
    if (b0 >= 0xB0) {
      int k = Key(b0, At(s, 1));
      // Only the first line for a key counts, and key 6399 is kept for the end mark.
      if (k >= 0 && k < 6399 && !recorded[static_cast<std::size_t>(k)]) {
        recorded[static_cast<std::size_t>(k)] = true;
        b.index.leads[static_cast<std::size_t>(k)] = p.offset;
      }
    } else if (b0 >= 0xA4 && b0 <= 0xAF) {
      note(b0, At(s, 1), p.offset);
    }
    if (b0 <= 0xA0) continue;
    // Starts at the second character, since the first is covered by its Lead.
    for (std::size_t i = 2; i < s.size() && At(s, i) > 0xA0; i += 2) {
      int k = Key(At(s, i), At(s, i + 1));
      if (k >= 0 && k < 6399) add(k, p.offset);
    }
    ++entries;
    std::size_t blank = s.find(' ');
    if (blank != std::string::npos) {
      std::size_t j = s.find_first_not_of(' ', blank);
      if (j != std::string::npos && s[j] == '[') {
        note(At(s, j + 1), At(s, j + 2), p.offset);
        ++entries;
      }
    }
  }
  b.index.leads[6399] = static_cast<std::uint32_t>(dict.size());
  // Must go downwards, so that a key without a line takes the already final Lead of the key above
  // it.
  for (int k = 6398; k >= 0; --k) {
    if (!recorded[static_cast<std::size_t>(k)]) {
      b.index.leads[static_cast<std::size_t>(k)] =
          b.index.leads[static_cast<std::size_t>(k) + 1];
    }
  }
  // The last run is still open, because note stores a run only when the group changes.
  if (group >= 0) b.index.kana[static_cast<std::size_t>(group)].push_back(run);

  long kanji_max = 0, kanji_char = 0;
  if (b.runs == 0) {
    b.index.lines = current;
    b.index.lines[6399].clear();
  } else {
    spill();
    b.console += "Now joining " + std::to_string(b.runs) +
                 " temporary files, please wait...\n";
    for (int k = 0; k < 6400; ++k) {
      b.console += Printf("%5ld\r", k);
      if (k == 6399) break;
      // Joining in run order keeps offsets ascending and puts an offset repeated across a spill
      // side by side.
      for (const auto& r : runs) {
        auto& l = b.index.lines[static_cast<std::size_t>(k)];
        l.insert(l.end(), r[static_cast<std::size_t>(k)].begin(),
                 r[static_cast<std::size_t>(k)].end());
      }
    }
  }
  for (int k = 0; k < 6399; ++k) {
    long len = static_cast<long>(
        b.index.lines[static_cast<std::size_t>(k)].size() * 3);
    if (len > kanji_max) {
      kanji_max = len;
      kanji_char = k;
    }
  }
  // After a spill, this value is what is printed when there are no kana records.
  long kana_max = 0, kana_char = b.runs > 0 ? kanji_char : 0;
  // Collected apart because the two kinds of build print it at different places.
  std::string joining;
  for (int g = 0; g < 100; ++g) {
    long len =
        static_cast<long>(b.index.kana[static_cast<std::size_t>(g)].size() * 6);
    if (len > kana_max) {
      kana_max = len;
      kana_char = g;
    }
    if (len > 0) joining += Printf("Joining EdicKana.%03ld\r", g);
  }
  if (b.runs == 0) {
    b.console += joining + Printf("\nMAXLEN=%5ld\n", kanji_max);
  } else {
    b.console +=
        Printf("\nKANJI: MAXLEN=%5ld CHAR=%ld\n", kanji_max, kanji_char) +
        joining +
        Printf("\nKANA:  MAXLEN=%5ld CHAR=%ld\n************ DONE !", kana_max,
               kana_char);
  }
  return b;
}

std::string IndexBytes(const Index& index) {
  std::string table, body;
  // 6400 kanji entries and 100 kana entries of 4 bytes make a table of 26000 bytes.
  std::uint32_t pos = 26000;
  for (int k = 0; k < 6400; ++k) {
    base::PutFixed32(&table, pos + format::kOffsetBias);
    base::PutFixed24(&body, index.leads[static_cast<std::size_t>(k)]);
    for (std::uint32_t off : index.lines[static_cast<std::size_t>(k)])
      base::PutFixed24(&body, off);
    pos = 26000 + static_cast<std::uint32_t>(body.size());
  }
  for (int g = 0; g < 100; ++g) {
    base::PutFixed32(&table, pos + format::kOffsetBias);
    for (const KanaRecord& r : index.kana[static_cast<std::size_t>(g)]) {
      base::PutFixed24(&body, r.start);
      base::PutFixed24(&body, r.end);
    }
    pos = 26000 + static_cast<std::uint32_t>(body.size());
  }
  return table + body +
         "KANTIX.DIC - Kanji/Kana index of EDICT - (c) KANTIX developers";
}

}  // namespace japanese_model
