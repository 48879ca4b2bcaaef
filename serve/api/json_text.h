// JSON written straight into one string, as the answers are made: no tree
// of values to build, copy and free for each answer (which took more time
// than the look-up and the ranking together on a stream of new queries).
// Keys come out in the order they are written.
#ifndef SERVE_API_JSON_TEXT_H_
#define SERVE_API_JSON_TEXT_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace serve {

class JsonText {
 public:
  JsonText& BeginObject() { return Open('{'); }
  JsonText& EndObject() { return Close('}'); }
  JsonText& BeginArray() { return Open('['); }
  JsonText& EndArray() { return Close(']'); }
  // The key of the next value of an object: one of this program's own
  // words, nothing in it to escape.
  JsonText& Key(std::string_view key) {
    Separate();
    out_ += '"';
    out_ += key;
    out_ += "\":";
    after_key_ = true;
    return *this;
  }
  // A string: quotes, backslashes and control characters escaped, bytes
  // that are not UTF-8 each replaced by U+FFFD.
  JsonText& String(std::string_view s);
  // The same for text known to be UTF-8 (a conversion's output): only the
  // quote, the backslash and control characters are looked for.
  JsonText& Utf8String(std::string_view s);
  JsonText& Number(std::uint64_t n);
  // A finite `value` with `places` digits after the point.
  JsonText& Decimal(double value, int places);
  JsonText& Bool(bool b);
  JsonText& Strings(const std::vector<std::string>& list);

  const std::string& text() const { return out_; }
  std::string Take() { return std::move(out_); }

 private:
  JsonText& Open(char c);
  JsonText& Close(char c);
  // A string value: `s` escaped, in its quotes.
  JsonText& Quoted(std::string_view s, bool check_utf8);
  // Appends `s` escaped, up to the quotes.
  void Escaped(std::string_view s, bool check_utf8);
  // A comma before a value that follows another in its array or object.
  void Separate() {
    if (after_key_) {
      after_key_ = false;
    } else if (!first_.empty()) {
      if (!first_.back()) out_ += ',';
      first_.back() = false;
    }
  }

  std::string out_;
  std::vector<bool> first_;  // for each open array or object
  bool after_key_ = false;
};

}  // namespace serve

#endif  // SERVE_API_JSON_TEXT_H_
