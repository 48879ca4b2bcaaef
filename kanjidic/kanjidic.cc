/*
 * Reads EUC-JP kanji lines into UTF-8 details and turns those details into words for a learner.
 * Open scans the mapped file once and keeps only the offset of each kanji's line, keyed by the
 * kanji's packed bytes. Find looks that offset up, cuts out the line and has ParseKanjiLine read
 * it afresh on each call, so no parsed details are cached. Zero stands for a missing number from
 * parsing through to DescribeKanji, which leaves out the lines that have nothing to say.
 */
#include "kanjidic/kanjidic.h"

#include <sys/stat.h>

#include <algorithm>
#include <limits>

#include "base/number.h"
#include "text/encoding.h"

namespace lookix {

namespace {

bool IsHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') ||
         (c >= 'a' && c <= 'f');
}

// The length of the EUC-JP kanji that begins `s`: two bytes of the rows
// from 0xB0 on, or three after 0x8F (the supplementary set); 0 for none.
std::size_t KanjiLength(std::string_view s) {
  // An index past the end reads as 0, which is in none of the ranges below, so a character cut
  // short gives length 0.
  const auto byte = [&](std::size_t i) {
    return i < s.size() ? static_cast<unsigned char>(s[i]) : 0;
  };
  if (byte(0) >= 0xB0 && byte(0) <= 0xFE && byte(1) >= 0xA1 && byte(1) <= 0xFE)
    return 2;
  if (byte(0) == 0x8F && byte(1) >= 0xA1 && byte(2) >= 0xA1) return 3;
  return 0;
}

std::uint32_t Packed(std::string_view kanji) {
  std::uint32_t n = 0;
  // The cast keeps a byte above 0x7F from being sign-extended over the bytes already shifted up.
  // The bytes 0xCB 0xDC give 0xCBDC; a three-byte kanji begins with 0x8F in the third byte, so it
  // can't equal a two-byte one.
  for (const char c : kanji) n = n << 8 | static_cast<unsigned char>(c);
  return n;
}

// The number that makes up all of `digits`, or 0.
int Number(std::string_view digits) {
  long n = 0;
  // The upper bound makes the narrowing to int lossless.
  return base::ParseNumber(digits, 1, std::numeric_limits<int>::max(), &n)
             ? static_cast<int>(n)
             : 0;
}

}  // namespace

namespace {

// Which readings come: plain ones, then the nanori after "T1", the radical
// names after "T2".
enum class Readings { kPlain, kNanori, kRadicalName };

// A reading: katakana (row 0xA5) is on, hiragana kun, past a "-".
void TakeReading(std::string_view field, Readings readings,
                 KanjiDetails* details) {
  // Hyphens are skipped only to find the byte that tells the script; the stored reading keeps
  // them. A field of hyphens alone is dropped.
  const std::size_t kana = field.find_first_not_of('-');
  if (kana == std::string_view::npos) return;
  const auto row = static_cast<unsigned char>(field[kana]);
  // After T1 the script no longer matters. Radical names match no branch here and are dropped.
  if (readings == Readings::kNanori) {
    details->nanori.push_back(EucToUtf8(field));
  } else if (readings == Readings::kPlain && row == 0xA5) {
    details->on.push_back(EucToUtf8(field));
  } else if (readings == Readings::kPlain && row == 0xA4) {
    details->kun.push_back(EucToUtf8(field));
  }
}

// An information field: its letter, then its value.
void TakeInformation(std::string_view field, KanjiDetails* details) {
  // The caller passes at least one byte, so field[0] exists; a lone letter has an empty value.
  const std::string_view value = field.substr(1);
  switch (field[0]) {
    case 'S':  // the first is the count, a later one a common miscount
      // Zero means no count taken yet, so with "S5 S6" the 5 stays.
      if (details->strokes == 0) details->strokes = Number(value);
      break;
    case 'G':
      details->grade = Number(value);
      break;
    case 'F':
      details->frequency = Number(value);
      break;
    case 'J':
      details->jlpt = Number(value);
      break;
    case 'B':
      details->radical = Number(value);
      break;
    default:
      break;
  }
}

}  // namespace

bool ParseKanjiLine(std::string_view line, KanjiDetails* details) {
  *details = KanjiDetails();
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
    line.remove_suffix(1);
  const std::size_t kanji = KanjiLength(line);
  // The kanji, a blank, its JIS code in four hex digits.
  if (kanji == 0 || line.size() < kanji + 5 || line[kanji] != ' ' ||
      !IsHex(line[kanji + 1]) || !IsHex(line[kanji + 2]) ||
      !IsHex(line[kanji + 3]) || !IsHex(line[kanji + 4]) ||
      (line.size() > kanji + 5 && line[kanji + 5] != ' '))
    return false;
  // For a two-byte kanji the fields start at 2 + 5 = 7, past the blank and the four hex digits.
  details->literal = EucToUtf8(line.substr(0, kanji));
  std::string_view rest = line.substr(kanji + 5);
  Readings readings = Readings::kPlain;
  while (true) {
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    if (rest.empty()) break;
    // Braces come before the split at blanks because a meaning may hold blanks itself. In "{book}"
    // the closing brace is at 5, so the four bytes from 1 are taken.
    if (rest.front() == '{') {
      const std::size_t close = rest.find('}');
      // What was read before the open brace stays in *details, so a caller must not use it after
      // false.
      if (close == std::string_view::npos) return false;
      details->meanings.push_back(EucToUtf8(rest.substr(1, close - 1)));
      rest.remove_prefix(close + 1);
      continue;
    }
    const std::size_t blank = rest.find(' ');
    const std::string_view field = rest.substr(0, blank);
    // The blank itself stays in rest for the skip at the top of the loop; the last field has none
    // and empties rest.
    rest.remove_prefix(blank == std::string_view::npos ? rest.size() : blank);
    const auto first = static_cast<unsigned char>(field[0]);
    // The markers must be tested before the letter fields. A mode lasts until the next marker,
    // through any information fields between.
    if (field == "T1") {
      readings = Readings::kNanori;
    } else if (field == "T2") {
      readings = Readings::kRadicalName;
    } else if (first >= 0x80 || first == '-') {
      TakeReading(field, readings, details);
    } else {
      TakeInformation(field, details);
    }
  }
  return true;
}

std::string ChooseKanjidic(const std::optional<std::string>& named) {
  if (named) return *named;
  struct stat st;
  if (::stat("KANJIDIC", &st) == 0) return "KANJIDIC";
  return kSystemKanjidic;
}

base::Status Kanjidic::Open(const std::string& path) {
  // Cleared before the file is opened, so a failed Open leaves no offsets from an earlier file and
  // Find returns false.
  lines_.clear();
  header_.clear();
  base::Status s = file_.Open(path, "");
  if (!s.ok()) return s;
  const std::string_view bytes = file_.bytes();
  if (bytes.starts_with('#')) {
    // A line of a reasonable length: what a client is shown of it.
    header_ = bytes.substr(0, std::min<std::size_t>(bytes.find('\n'), 1024));
    // Strips the leading marks and blanks; a line of nothing else leaves the header empty.
    header_.erase(0, header_.find_first_not_of("# "));
  }
  for (std::size_t at = 0; at < bytes.size();) {
    std::size_t lf = bytes.find('\n', at);
    if (lf == std::string_view::npos) lf = bytes.size();
    const std::string_view line = bytes.substr(at, lf - at);
    const std::size_t kanji = KanjiLength(line);
    // A lighter test than ParseKanjiLine's: the JIS code is not checked, so a kanji counted here
    // can still fail in Find. For a repeated kanji, emplace keeps the first line.
    if (kanji != 0 && line.size() > kanji && line[kanji] == ' ')
      lines_.emplace(Packed(line.substr(0, kanji)),
                     static_cast<std::uint32_t>(at));
    at = lf + 1;
  }
  // The scan has just read the whole mapping, so damage or a change on disk during it fails the
  // opening.
  return AfterRead();
}

bool Kanjidic::Find(std::string_view kanji, KanjiDetails* details) const {
  // Three bytes is the longest EUC-JP character, and the limit keeps Packed within its 32 bits.
  if (kanji.empty() || kanji.size() > 3) return false;
  const auto it = lines_.find(Packed(kanji));
  if (it == lines_.end()) return false;
  const std::string_view bytes = file_.bytes();
  std::string_view line = bytes.substr(it->second);
  line = line.substr(0, line.find('\n'));
  // Damage is asked about after the parse, since reading the line may be what reveals it.
  return ParseKanjiLine(line, details) && !file_.damaged();
}

base::Status Kanjidic::AfterRead() const {
  if (file_.damaged() || base::StampOf(file_.path()) != file_.stamp())
    return file_.Changed();
  return base::Status::Ok();
}

std::string GradeWords(int grade) {
  if (grade >= 1 && grade <= 6)
    return "j\u014dy\u014d, taught in grade " + std::to_string(grade);
  if (grade == 8) return "j\u014dy\u014d, taught in secondary school";
  if (grade == 9 || grade == 10) return "jinmeiy\u014d, for names";
  return "";
}

std::string JlptWords(int jlpt) {
  if (jlpt < 1 || jlpt > 4) return "";
  return "old level " + std::to_string(jlpt) + " of 4" +
         (jlpt == 4   ? ", the easiest"
          : jlpt == 1 ? ", the hardest"
                      : "");
}

std::string FrequencyWords(int frequency) {
  if (frequency <= 0) return "";
  // The last two digits decide first: 111 leaves 11 and takes "th", while 121 leaves 21 and falls
  // through to "st".
  const int tens = frequency % 100;
  const char* suffix = tens >= 11 && tens <= 13 ? "th"
                       : frequency % 10 == 1    ? "st"
                       : frequency % 10 == 2    ? "nd"
                       : frequency % 10 == 3    ? "rd"
                                                : "th";
  return "the " + std::to_string(frequency) + suffix +
         " most used in newspapers";
}

std::string RadicalWords(int radical) {
  if (radical < 1 || radical > 214) return "";
  // The Kangxi radicals stand in their order from U+2F00.
  std::string text;
  // Radical 75 gives 0x2F00 + 74 = U+2F4A.
  AppendUtf8(static_cast<char32_t>(0x2F00 + radical - 1), &text);
  return text + " (" + std::to_string(radical) + ")";
}

std::string DescribeKanji(const KanjiDetails& k) {
  std::string text = k.literal;
  if (k.strokes != 0)
    text += "  " + std::to_string(k.strokes) +
            (k.strokes == 1 ? " stroke" : " strokes");
  text += '\n';
  // Empty words print no line, which is how numbers that are missing or out of range disappear.
  const auto line = [&](const char* name, const std::string& words) {
    if (!words.empty()) text += std::string("    ") + name + ": " + words + "\n";
  };
  line("radical", RadicalWords(k.radical));
  line("grade", GradeWords(k.grade));
  line("JLPT", JlptWords(k.jlpt));
  line("frequency", FrequencyWords(k.frequency));
  const auto list = [&](const char* name, const std::vector<std::string>& all,
                        const char* between) {
    if (all.empty()) return;
    text += std::string("    ") + name + ": ";
    for (std::size_t i = 0; i < all.size(); ++i)
      text += (i == 0 ? "" : between) + all[i];
    text += '\n';
  };
  list("on", k.on, ", ");
  list("kun", k.kun, ", ");
  list("nanori", k.nanori, ", ");
  list("meanings", k.meanings, "; ");
  return text;
}

}  // namespace lookix
