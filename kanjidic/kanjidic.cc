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
  for (const char c : kanji) n = n << 8 | static_cast<unsigned char>(c);
  return n;
}

// The number that makes up all of `digits`, or 0.
int Number(std::string_view digits) {
  long n = 0;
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
  const std::size_t kana = field.find_first_not_of('-');
  if (kana == std::string_view::npos) return;
  const auto row = static_cast<unsigned char>(field[kana]);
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
  const std::string_view value = field.substr(1);
  switch (field[0]) {
    case 'S':  // the first is the count, a later one a common miscount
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
  details->literal = EucToUtf8(line.substr(0, kanji));
  std::string_view rest = line.substr(kanji + 5);
  Readings readings = Readings::kPlain;
  while (true) {
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    if (rest.empty()) break;
    if (rest.front() == '{') {
      const std::size_t close = rest.find('}');
      if (close == std::string_view::npos) return false;
      details->meanings.push_back(EucToUtf8(rest.substr(1, close - 1)));
      rest.remove_prefix(close + 1);
      continue;
    }
    const std::size_t blank = rest.find(' ');
    const std::string_view field = rest.substr(0, blank);
    rest.remove_prefix(blank == std::string_view::npos ? rest.size() : blank);
    const auto first = static_cast<unsigned char>(field[0]);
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
  lines_.clear();
  header_.clear();
  base::Status s = file_.Open(path, "");
  if (!s.ok()) return s;
  const std::string_view bytes = file_.bytes();
  if (bytes.starts_with('#')) {
    // A line of a reasonable length: what a client is shown of it.
    header_ = bytes.substr(0, std::min<std::size_t>(bytes.find('\n'), 1024));
    header_.erase(0, header_.find_first_not_of("# "));
  }
  for (std::size_t at = 0; at < bytes.size();) {
    std::size_t lf = bytes.find('\n', at);
    if (lf == std::string_view::npos) lf = bytes.size();
    const std::string_view line = bytes.substr(at, lf - at);
    const std::size_t kanji = KanjiLength(line);
    if (kanji != 0 && line.size() > kanji && line[kanji] == ' ')
      lines_.emplace(Packed(line.substr(0, kanji)),
                     static_cast<std::uint32_t>(at));
    at = lf + 1;
  }
  return AfterRead();
}

bool Kanjidic::Find(std::string_view kanji, KanjiDetails* details) const {
  if (kanji.empty() || kanji.size() > 3) return false;
  const auto it = lines_.find(Packed(kanji));
  if (it == lines_.end()) return false;
  const std::string_view bytes = file_.bytes();
  std::string_view line = bytes.substr(it->second);
  line = line.substr(0, line.find('\n'));
  return ParseKanjiLine(line, details) && !file_.damaged();
}

base::Status Kanjidic::AfterRead() const {
  if (file_.damaged() || base::StampOf(file_.path()) != file_.stamp())
    return file_.Changed();
  return base::Status::Ok();
}

std::string DescribeKanji(const KanjiDetails& k) {
  std::string text = k.literal;
  std::string facts;
  const auto add = [&](int n, const char* before, const char* after) {
    if (n == 0) return;
    facts += (facts.empty() ? "" : ", ") + std::string(before) +
             std::to_string(n) + after;
  };
  add(k.strokes, "", k.strokes == 1 ? " stroke" : " strokes");
  add(k.grade, "grade ", "");
  add(k.jlpt, "JLPT ", "");
  add(k.frequency, "frequency ", "");
  add(k.radical, "radical ", "");
  if (!facts.empty()) text += "  " + facts;
  text += '\n';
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
