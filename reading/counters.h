// Numbers read aloud, and with their counters: 三百 さんびゃく, 一本
// いっぽん, 二十日 はつか, 一人 ひとり, 四月 しがつ.
//
// A number is a row of elements: the digits 1 to 9, and 十 百 千 万 億 兆
// (二千万: 2 千 万), Arabic digits taken as the kanji a reader says
// (2024: 2 千 20 4, 二〇二四 the same). Its reading is that of each element,
// changed where two meet by the rules of one table (counters.cc): a rule
// names the element on the left, what follows it (an element, a counter, or
// any counter whose reading begins with a row of the kana), and how each
// of the two then reads. The first rule that applies wins. A rule may also
// name the whole number (=20 日: はつか), and a day may be read apart where
// a date stands (一日 after a month: ついたち).
#ifndef READING_COUNTERS_H_
#define READING_COUNTERS_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lookix {

class CountReader {
 public:
  // The table is read once, here; `table_fault()` says what was wrong
  // with it (empty when it is sound).
  CountReader();

  // Whether `text` (UTF-8) is a number this reads: kanji numerals, or
  // digits ASCII or full-width.
  bool IsNumber(std::string_view text) const;

  // The reading in hiragana of the number `number`, followed by the
  // counter `counter` (both UTF-8; `counter` may be empty) whose reading
  // alone is `counter_reading` (hiragana); `date`: the counter follows a
  // month. Empty when `number` is none.
  std::string Read(std::string_view number, std::string_view counter,
                   std::string_view counter_reading, bool date) const;

  const std::string& table_fault() const { return fault_; }

 private:
  struct Rule {
    std::int64_t whole = -1;  // the number it must be; -1: any
    std::string left;         // the last element; empty with `whole`
    std::string right;        // an element or a counter; "k*": its row
    std::string left_reads;   // "-": as usual
    std::string right_reads;  // "-" as usual, "゛" voiced, "゜" half-voiced
    bool date = false;
  };
  const Rule* Find(std::int64_t whole, std::string_view left,
                   std::string_view right, std::string_view right_reading,
                   bool date) const;

  std::vector<Rule> rules_;
  std::string fault_;
};

}  // namespace lookix

#endif  // READING_COUNTERS_H_
