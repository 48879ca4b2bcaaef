#include "lookix/read_text.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include "answer/text_answer.h"
#include "reading/hiragana.h"
#include "text/encoding.h"

namespace lookix {

namespace {

// The length of the longest ending of `a` and `b` (UTF-8) that is kana in
// both, hiragana and katakana alike; whole characters.
std::size_t SameKanaEnd(std::string_view text, std::string_view reading) {
  std::size_t same = 0;
  while (same < text.size() && same < reading.size()) {
    // Back one character in the text.
    std::size_t at = text.size() - same - 1;
    while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
      --at;
    const std::size_t n = text.size() - same - at;
    const std::string_view ch = text.substr(at, n);
    if (same + n > reading.size() || HoldsKanji(ch) ||
        ToHiragana(ch) != reading.substr(reading.size() - same - n, n))
      break;
    same += n;
  }
  return same;
}

std::size_t SameKanaStart(std::string_view text, std::string_view reading) {
  std::size_t same = 0;
  while (same < text.size() && same < reading.size()) {
    char32_t cp = 0;
    const std::size_t n = DecodeUtf8(text.substr(same), &cp);
    if (n == 0) break;
    const std::string_view ch = text.substr(same, n);
    if (HoldsKanji(ch) || ToHiragana(ch) != reading.substr(same, n)) break;
    same += n;
  }
  return same;
}

// A word in three: the kana before its kanji, the kanji part with its
// reading, the kana after; the reading of the kanji part is what the kana
// around it leave.
struct Furigana {
  std::string_view before, core, reading, after;
};
Furigana Split(const TextWord& w) {
  std::string_view text = w.text, reading = w.reading;
  const std::size_t end = SameKanaEnd(text, reading);
  text.remove_suffix(end);
  reading.remove_suffix(end);
  const std::size_t start = SameKanaStart(text, reading);
  Furigana f;
  f.before = text.substr(0, start);
  f.core = text.substr(start);
  f.reading = reading.substr(start);
  f.after = std::string_view(w.text).substr(w.text.size() - end);
  // A reading the kana take whole is no reading of the kanji: the word
  // whole then.
  if (f.reading.empty() || !HoldsKanji(f.core))
    return {"", w.text, w.reading, ""};
  return f;
}

bool Read(const TextWord& w) {
  return !w.reading.empty() && HoldsKanji(w.text);
}

std::string Escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

constexpr char kPageStart[] =
    "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n"
    "<meta name=\"viewport\" content=\"width=device-width, "
    "initial-scale=1\">\n<title>%s</title>\n<style>\n"
    "body { font-size: 1.4em; line-height: 2.2; max-width: 40em; "
    "margin: 1em auto; padding: 0 1em; }\n"
    "rt { font-size: 0.55em; }\n</style>\n</head>\n<body>\n<p>";
constexpr char kPageEnd[] = "</p>\n</body>\n</html>\n";

// What a read of one file says of its text: the words written out as
// asked, a line at a time.
class TextWriter {
 public:
  TextWriter(const ReadOptions& o, DictionarySet& set, const TextCutter& texts)
      : o_(o), set_(set), texts_(texts) {}

  // Reads `file` to standard output; the exit status.
  int File(const std::string& file);

 private:
  base::Status Piece(std::string_view piece);
  int Fail(const std::string& file, const std::string& why) const {
    std::fflush(stdout);
    std::fprintf(stderr, "LOOKIX: read: %s: %s\n", file.c_str(), why.c_str());
    return 2;
  }

  const ReadOptions& o_;
  DictionarySet& set_;
  const TextCutter& texts_;
  bool told_ = false;
};

base::Status TextWriter::Piece(std::string_view piece) {
  std::string out;
  if (piece.find_first_not_of(" \t\r") != std::string_view::npos) {
    AnswerOptions options;
    options.texts = &texts_;
    const Answer a = AnswerText(piece, options, set_);
    if (!a.fault.ok()) return a.fault;
    if (!a.longest_match_why.empty() && !told_) {
      told_ = true;
      std::fflush(stdout);
      std::fprintf(stderr,
                   "LOOKIX: read: the words are the dictionary's longest "
                   "matches, not read by MeCab: %s\n",
                   a.longest_match_why.c_str());
    }
    out = o_.html ? RubyHtml(a.words) : FuriganaText(a.words);
  } else {
    out = o_.html ? Escaped(piece) : std::string(piece);
  }
  if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size())
    return base::Status::Error(std::strerror(errno));
  return base::Status::Ok();
}

int TextWriter::File(const std::string& file) {
  const bool in = file == "-";
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> owned(
      in ? nullptr : std::fopen(file.c_str(), "rb"), &std::fclose);
  std::FILE* f = in ? stdin : owned.get();
  const std::string name = in ? "standard input" : file;
  if (f == nullptr) return Fail(name, std::strerror(errno));
  if (o_.html) std::printf(kPageStart, Escaped(name).c_str());
  std::string line, carry;
  std::size_t number = 1;  // of the line being read
  for (int c = 0; c != EOF;) {
    line.swap(carry);
    carry.clear();
    while (line.size() < kLongestPiece && (c = std::getc(f)) != EOF &&
           c != '\n')
      line.push_back(static_cast<char>(c));
    if (c == EOF && std::ferror(f)) return Fail(name, std::strerror(errno));
    const bool whole = c == '\n' || c == EOF;
    if (!whole) {
      // A piece ends where a character begins; the rest begins the next.
      std::size_t cut = line.size();
      while (cut > 0 &&
             (static_cast<unsigned char>(line[cut - 1]) & 0xC0) == 0x80)
        --cut;
      if (cut > 0) --cut;
      if (cut > 0) {
        carry = line.substr(cut);
        line.resize(cut);
      }
    }
    if (c == EOF && line.empty()) break;
    if (!IsUtf8(line))
      return Fail(name, "line " + std::to_string(number) + " is not UTF-8");
    const base::Status s = Piece(line);
    if (!s.ok()) return Fail(name, s.message());
    if (c == '\n') {
      std::fputs(o_.html ? "<br>\n" : "\n", stdout);
      ++number;
    }
  }
  if (o_.html) std::fputs(kPageEnd, stdout);
  return 0;
}

}  // namespace

std::string FuriganaText(const std::vector<TextWord>& words) {
  std::string out;
  for (const TextWord& w : words) {
    if (!Read(w)) {
      out += w.text;
      continue;
    }
    const Furigana f = Split(w);
    out += f.before;
    // The reading covers the text back to a blank: one where text stands
    // before it.
    if (!out.empty() && out.back() != ' ' && out.back() != '\n') out += ' ';
    out += std::string(f.core) + "[" + std::string(f.reading) + "]";
    out += f.after;
  }
  return out;
}

std::string RubyHtml(const std::vector<TextWord>& words) {
  std::string out;
  for (const TextWord& w : words) {
    if (!Read(w)) {
      out += Escaped(w.text);
      continue;
    }
    const Furigana f = Split(w);
    out += Escaped(f.before) + "<ruby>" + Escaped(f.core) + "<rt>" +
           Escaped(f.reading) + "</rt></ruby>" + Escaped(f.after);
  }
  return out;
}

int ReadTexts(const ReadOptions& options, const SetPaths& set,
              const TextCutter& texts) {
  DictionarySet files(set);
  TextWriter writer(options, files, texts);
  for (const std::string& file : options.files) {
    const int status = writer.File(file);
    if (status != 0) return status;
  }
  return 0;
}

}  // namespace lookix
