// KANJIDIC: a kanji a line, EUC-JP, its fields in any order after the kanji
// and its JIS code: "本 4B5C U672c B2 G1 S5 F10 J4 ... ホン もと T1 まと ごう
// {book} {present} ...". Information fields begin with a letter (B the
// radical, G the grade, S the strokes, the first S being the count and any
// later one a common miscount, F the frequency rank, J the old JLPT
// level); readings are katakana (on) or hiragana (kun, with "." before the
// okurigana and "-" for an affix), the readings after "T1" are nanori
// (readings in names) and those after "T2" radical names; meanings stand
// in braces.
#ifndef KANJIDIC_KANJIDIC_H_
#define KANJIDIC_KANJIDIC_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/mapped_file.h"
#include "base/status.h"

namespace lookix {

// What KANJIDIC says of a kanji, in UTF-8. A number the line lacks is 0.
struct KanjiDetails {
  std::string literal;
  int strokes = 0;
  int grade = 0;
  int frequency = 0;
  int jlpt = 0;
  int radical = 0;
  std::vector<std::string> on, kun, nanori, meanings;
  bool operator==(const KanjiDetails&) const = default;
};

// Reads one line of KANJIDIC (EUC-JP, its line feed optional). False for a
// line that is no kanji's: a comment, or one damaged (no kanji and JIS
// code first, a brace left open).
bool ParseKanjiLine(std::string_view line, KanjiDetails* details);

// KANJIDIC's numbers in the words a learner reads, the same on the command
// line, in DICT and on the page (the kanji API gives them); "" for a
// number the line lacks, or one KANJIDIC does not use:
//   grade: "jōyō, taught in grade 1" (1 to 6), "jōyō, taught in secondary
//     school" (8), "jinmeiyō, for names" (9, 10);
//   JLPT: "old level 4 of 4, the easiest" ... "old level 1 of 4, the
//     hardest";
//   frequency: "the 10th most used in newspapers";
//   radical: the Kangxi radical itself and its number, "木 (75)".
std::string GradeWords(int grade);
std::string JlptWords(int jlpt);
std::string FrequencyWords(int frequency);
std::string RadicalWords(int radical);

// What `LOOKIX kanji` prints of a kanji, in those words: "本  5 strokes",
// then a line each for its radical, grade, JLPT level and frequency, for
// each kind of reading and for the meanings ("    radical: 木 (75)"), each
// line ended by a line feed.
std::string DescribeKanji(const KanjiDetails& k);

// The file KANJIDIC is read from: the one an option names, else KANJIDIC in
// the current directory, else the system's.
inline constexpr char kSystemKanjidic[] = "/usr/share/edict/kanjidic";
std::string ChooseKanjidic(const std::optional<std::string>& named);

// KANJIDIC mapped (and guarded, as the index files are), each kanji's line
// found once when it is opened.
class Kanjidic {
 public:
  // Fails with "<path>: <reason>".
  base::Status Open(const std::string& path);

  // The details of `kanji`, one EUC-JP character; false when the file has
  // no line for it. A read from a file cut short under it finds nothing,
  // and AfterRead() fails.
  bool Find(std::string_view kanji, KanjiDetails* details) const;

  // Whether the file on disk is still the one opened, whole.
  base::Status AfterRead() const;
  const std::string& path() const { return file_.path(); }
  // The stamp of the file when it was opened: it names the file.
  const base::FileStamp& stamp() const { return file_.stamp(); }
  // The number of kanji it has.
  std::size_t size() const { return lines_.size(); }
  // Its first line's text after "# " (what the file is, its copyright),
  // EUC-JP; empty when the file does not begin with "#".
  const std::string& header() const { return header_; }

 private:
  base::MappedFile file_;
  // Each kanji's line, by the kanji's bytes packed into a number.
  std::unordered_map<std::uint32_t, std::uint32_t> lines_;
  std::string header_;
};

}  // namespace lookix

#endif  // KANJIDIC_KANJIDIC_H_
