#include "reading/counters.h"

#include <array>
#include <optional>

#include "base/status.h"
#include "text/encoding.h"

namespace lookix {

namespace {

// The rules, one a line, fields apart by blanks: the element on the left
// ("=N" the whole number N), what follows it (an element or a counter, or
// h* k* s* t* any counter whose reading begins with that row: は to ほ...),
// how the left reads ("-" as usual; for a whole number the reading of the
// number and its counter together), how the right reads ("-" as usual, ゛
// its first kana voiced, ゜ half-voiced), and "date" for a rule only where
// a month comes before. A line that begins with # says why the rules below
// it hold. The first rule that applies wins.
constexpr char kRules[] = R"(
# The day of the month and the count of days are said in the old numbers
# from two to ten, and twenty; the first of a month alone is ついたち.
=1   日   ついたち   -   date
=2   日   ふつか     -
=3   日   みっか     -
=5   日   いつか     -
=6   日   むいか     -
=7   日   なのか     -
=8   日   ようか     -
=9   日   ここのか   -
=10  日   とおか     -
=20  日   はつか     -
# Four of days is よっか, in 十四日 and 二十四日 too; seven and nine take
# their Chinese readings before にち.
四   日   よっ       か
七   日   しち       -
九   日   く         -
# One and two people are counted in the old numbers; four is よ, seven しち.
=1   人   ひとり     -
=2   人   ふたり     -
四   人   よ         -
七   人   しち       -
# Things counted with つ are counted in the old numbers.
=1   つ   ひとつ     -
=2   つ   ふたつ     -
=3   つ   みっつ     -
=4   つ   よっつ     -
=5   つ   いつつ     -
=6   つ   むっつ     -
=7   つ   ななつ     -
=8   つ   やっつ     -
=9   つ   ここのつ   -
=20  歳   はたち     -
=20  才   はたち     -
# The months four, seven and nine, and the hours, are し しち く and よ しち
# く; four years, yen and hours long are よ.
四   月   し         -
七   月   しち       -
九   月   く         -
四   時   よ         -
七   時   しち       -
九   時   く         -
四   時間 よ         -
九   時間 く         -
四   年   よ         -
四   円   よ         -
# Three voices a counter in h (さんぼん, さんびゃく), and 千 (さんぜん); three
# and four half-voice minutes (さんぷん, よんぷん).
三   百   -          ゛
三   千   -          ゛
三   本   -          ゛
三   杯   -          ゛
三   匹   -          ゛
三   階   -          ゛
三   軒   -          ゛
三   足   -          ゛
三   分   -          ゜
四   分   -          ゜
# One, six, eight, ten and a hundred end in a small tsu before k, s, t and
# h, and an h after them is half-voiced (いっぽん, ろっぴゃく, はっぷん,
# じゅっこ, ひゃっかい); six keeps ろく before s and t, and a hundred before
# s and t.
一   h*   いっ       ゜
六   h*   ろっ       ゜
八   h*   はっ       ゜
十   h*   じゅっ     ゜
百   h*   ひゃっ     ゜
一   k*   いっ       -
六   k*   ろっ       -
八   k*   はっ       -
十   k*   じゅっ     -
百   k*   ひゃっ     -
一   s*   いっ       -
八   s*   はっ       -
十   s*   じゅっ     -
一   t*   いっ       -
八   t*   はっ       -
十   t*   じゅっ     -
)";

// The elements a number is said in, and how each reads alone.
struct Element {
  const char* name;
  const char* reading;
};
constexpr std::array<Element, 16> kElements = {{
    {"〇", "れい"},
    {"一", "いち"},
    {"二", "に"},
    {"三", "さん"},
    {"四", "よん"},
    {"五", "ご"},
    {"六", "ろく"},
    {"七", "なな"},
    {"八", "はち"},
    {"九", "きゅう"},
    {"十", "じゅう"},
    {"百", "ひゃく"},
    {"千", "せん"},
    {"万", "まん"},
    {"億", "おく"},
    {"兆", "ちょう"},
}};
constexpr int kTen = 10, kThousand = 12, kMan = 13;  // 百 is 11

// The digit 0 to 9 of a code point, or the element a kanji is (10 and up);
// -1 for none.
int ElementOf(char32_t cp) {
  if (cp >= U'0' && cp <= U'9') return static_cast<int>(cp - U'0');
  if (cp >= 0xFF10 && cp <= 0xFF19) return static_cast<int>(cp - 0xFF10);
  static constexpr char32_t kKanji[] = U"〇一二三四五六七八九十百千万億兆";
  for (int i = 0; i < 16; ++i)
    if (kKanji[i] == cp) return i;
  return -1;
}

// The elements a reader says for `value` (below 10^16), as written in
// kanji: 2024 is 2 千 20 4, that is 二 千 十 四 with 二 before 十.
void AppendElements(std::int64_t value, std::vector<int>* out) {
  if (value == 0) {
    out->push_back(0);
    return;
  }
  static constexpr std::int64_t kGroups[] = {1000000000000, 100000000, 10000,
                                             1};
  for (int g = 0; g < 4; ++g) {
    const std::int64_t group = value / kGroups[g] % 10000;
    if (group == 0) continue;
    const int digits[] = {
        static_cast<int>(group / 1000), static_cast<int>(group / 100 % 10),
        static_cast<int>(group / 10 % 10), static_cast<int>(group % 10)};
    for (int d = 0; d < 3; ++d) {
      if (digits[d] == 0) continue;
      if (digits[d] > 1) out->push_back(digits[d]);
      out->push_back(kThousand - d);
    }
    if (digits[3] > 0) out->push_back(digits[3]);
    if (g < 3) out->push_back(15 - g);  // 兆 億 万
  }
}

// A number read into its elements and its value; nullopt for text that is
// no number.
struct Number {
  std::vector<int> elements;
  std::int64_t value = 0;
};
// The digits and units of `text` as written, in *raw; false for text
// that holds anything else, or nothing, or more than a number's worth.
bool RawElements(std::string_view text, std::vector<int>* raw) {
  for (std::size_t i = 0; i < text.size();) {
    char32_t cp = 0;
    const std::size_t n = DecodeUtf8(text.substr(i), &cp);
    const int e = n == 0 ? -1 : ElementOf(cp);
    if (e < 0) return false;
    raw->push_back(e);
    i += n;
  }
  return !raw->empty() && raw->size() <= 24;
}

std::optional<Number> ReadNumber(std::string_view text) {
  std::vector<int> raw;
  if (!RawElements(text, &raw)) return std::nullopt;
  Number number;
  std::int64_t total = 0, section = 0, run = 0;
  bool in_run = false;
  std::size_t run_length = 0;
  // A digit alone is its element; a row of digits (2024, 二〇二四) is said
  // as its value.
  const auto end_run = [&] {
    if (!in_run) return;
    if (run_length == 1) {
      number.elements.push_back(static_cast<int>(run));
    } else {
      AppendElements(run, &number.elements);
    }
    in_run = false;
  };
  // Each unit stands once in its place: 十 百 千 each once below 万, and the
  // big units in falling order.
  int last_small = 100, last_big = 100;
  for (const int e : raw) {
    if (e < kTen) {
      if (!in_run) run = 0, run_length = 0;
      in_run = true;
      run = run * 10 + e;
      if (++run_length > 16) return std::nullopt;
      continue;
    }
    const bool had = in_run;
    end_run();
    number.elements.push_back(e);
    if (e < kMan) {
      // 十 百 千 take one digit before them, or none (十 is ten).
      if ((had && run > 9) || e >= last_small) return std::nullopt;
      last_small = e;
      static constexpr std::int64_t kSmall[] = {10, 100, 1000};
      section += (had ? run : 1) * kSmall[e - kTen];
    } else {
      const std::int64_t before = section + (had ? run : 0);
      if (before > 9999 || e >= last_big) return std::nullopt;
      last_big = e;
      last_small = 100;
      static constexpr std::int64_t kBig[] = {10000, 100000000, 1000000000000};
      total += (before == 0 ? 1 : before) * kBig[e - kMan];
      section = 0;
    }
    run = 0;
  }
  const bool had = in_run;
  end_run();
  number.value = total + section + (had ? run : 0);
  return number;
}

// The first kana of a reading and the row it is of: 'k' for か to こ...
char RowOf(std::string_view reading) {
  static constexpr std::string_view kRows[] = {"かきくけこ", "さしすせそ",
                                               "たちつてと", "はひふへほ"};
  static constexpr char kNames[] = {'k', 's', 't', 'h'};
  if (reading.size() < 3) return 0;
  const std::string_view first = reading.substr(0, 3);
  for (int r = 0; r < 4; ++r)
    if (kRows[r].find(first) != std::string_view::npos &&
        kRows[r].find(first) % 3 == 0)
      return kNames[r];
  return 0;
}

// `reading` with its first kana voiced (゛) or half-voiced (゜).
std::string Sounded(std::string_view reading, std::string_view how) {
  static constexpr std::string_view kPlain =
      "かきくけこさしすせそたちつてとはひふへほ";
  static constexpr std::string_view kVoiced =
      "がぎぐげござじずぜぞだぢづでどばびぶべぼ";
  static constexpr std::string_view kHalf = "ぱぴぷぺぽ";
  if (reading.size() < 3) return std::string(reading);
  const std::size_t at = kPlain.find(reading.substr(0, 3));
  if (at == std::string_view::npos || at % 3 != 0) return std::string(reading);
  std::string out;
  if (how == "゛") {
    out = kVoiced.substr(at, 3);
  } else {
    const std::size_t h = kPlain.find("は");
    if (at < h) return std::string(reading);
    out = kHalf.substr(at - h, 3);
  }
  out += reading.substr(3);
  return out;
}

std::string Changed(std::string_view reading, std::string_view how) {
  if (how == "-") return std::string(reading);
  if (how == "゛" || how == "゜") return Sounded(reading, how);
  return std::string(how);
}

}  // namespace

CountReader::CountReader() {
  std::string_view table = kRules;
  int line_number = 0;
  while (!table.empty()) {
    const std::size_t end = table.find('\n');
    const std::string_view line = table.substr(0, end);
    table = end == std::string_view::npos ? "" : table.substr(end + 1);
    ++line_number;
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    for (std::size_t at = 0; at < line.size();) {
      const std::size_t start = line.find_first_not_of(' ', at);
      if (start == std::string_view::npos) break;
      const std::size_t stop = std::min(line.find(' ', start), line.size());
      fields.emplace_back(line.substr(start, stop - start));
      at = stop;
    }
    Rule rule;
    const bool sized = fields.size() == 4 || fields.size() == 5;
    if (sized && fields[0][0] == '=') {
      rule.whole = std::stoll(fields[0].substr(1));
    } else if (sized) {
      rule.left = fields[0];
    }
    if (!sized || (fields.size() == 5 && fields[4] != "date") ||
        (rule.whole < 0 && !ReadNumber(rule.left))) {
      if (fault_.empty())
        fault_ =
            base::Format("line %d of the counters' table: %.*s", line_number,
                         static_cast<int>(line.size()), line.data());
      continue;
    }
    rule.right = fields[1];
    rule.left_reads = fields[2];
    rule.right_reads = fields[3];
    rule.date = fields.size() == 5;
    rules_.push_back(std::move(rule));
  }
}

bool CountReader::IsNumber(std::string_view text) const {
  return ReadNumber(text).has_value();
}

const CountReader::Rule* CountReader::Find(std::int64_t whole,
                                           std::string_view left,
                                           std::string_view right,
                                           std::string_view right_reading,
                                           bool date) const {
  const char row = RowOf(right_reading);
  for (const Rule& rule : rules_) {
    if (rule.date && !date) continue;
    if (rule.whole >= 0 ? rule.whole != whole : rule.left != left) continue;
    const bool by_row = rule.right.size() == 2 && rule.right[1] == '*';
    if (by_row ? rule.right[0] == row : rule.right == right) return &rule;
  }
  return nullptr;
}

std::string CountReader::Read(std::string_view number_text,
                              std::string_view counter,
                              std::string_view counter_reading,
                              bool date) const {
  const std::optional<Number> number = ReadNumber(number_text);
  if (!number) return {};
  if (!counter.empty()) {
    const Rule* whole = Find(number->value, "", counter, counter_reading, date);
    if (whole != nullptr && whole->whole >= 0) return whole->left_reads;
  }
  const std::vector<int>& e = number->elements;
  std::vector<std::string> readings;
  for (const int i : e) readings.emplace_back(kElements[i].reading);
  std::string counter_reads(counter_reading);
  for (std::size_t i = 0; i < e.size(); ++i) {
    const bool last = i + 1 == e.size();
    if (last && counter.empty()) break;
    const std::string_view right = last ? counter : kElements[e[i + 1]].name;
    std::string& right_reading = last ? counter_reads : readings[i + 1];
    const Rule* rule =
        Find(-1, kElements[e[i]].name, right, right_reading, date);
    if (rule == nullptr) continue;
    readings[i] = Changed(readings[i], rule->left_reads);
    right_reading = Changed(right_reading, rule->right_reads);
  }
  std::string out;
  for (const std::string& r : readings) out += r;
  return out + counter_reads;
}

}  // namespace lookix
