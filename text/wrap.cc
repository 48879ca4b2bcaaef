/*
 * Breaks text line by line to a terminal's width. WrapText copies a line that fits and hands a
 * wider one to WrapLine, which sets the pieces from PiecesOf one after another and starts a new
 * line when the next would pass the width. ColumnsOf and PiecesOf count alike, by EscapeAt and
 * Columns, so the width measured is the width set.
 */
#include "text/wrap.h"

#include <vector>

#include "text/encoding.h"

namespace lookix {

namespace {

// A piece of a line that is never broken: a word, or one wide character,
// with the blanks before it.
struct Piece {
  std::string gap;   // the blanks before it
  std::string text;  // its bytes, terminal escapes included
  // Of the text alone, the gap not counted.
  std::size_t columns = 0;
  bool breaks_before = false;  // the line may be broken before it
};

// The length of the terminal escape at the start of `s` ("\x1b[0m"), or 0.
std::size_t EscapeAt(std::string_view s) {
  if (s.size() < 2 || s[0] != '\x1b' || s[1] != '[') return 0;
  std::size_t i = 2;
  while (i < s.size() && !(s[i] >= '@' && s[i] <= '~')) ++i;
  // An escape ends at its first byte from @ to ~, so "\x1b[0m" gives 4; one cut short takes the
  // rest of `s`.
  return i < s.size() ? i + 1 : s.size();
}

// The bytes of `line` that come before its text: its leading blanks, and a
// sense's number after them ("  1. ").
std::size_t HeadOf(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && line[i] == ' ') ++i;
  std::size_t digits = i;
  while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9')
    ++digits;
  // "  1. to go" gives 5; "  100 yen", with no ". " after its digits, gives 2.
  if (digits > i && line.substr(digits, 2) == ". ") return digits + 2;
  return i;
}

std::vector<Piece> PiecesOf(std::string_view text) {
  std::vector<Piece> pieces;
  Piece piece;
  bool after_wide = false;
  const auto end_piece = [&] {
    // Blanks alone at the end make no piece and are dropped, while a closing escape, which has no
    // columns, is kept.
    if (piece.columns == 0 && piece.text.empty()) return;
    pieces.push_back(std::move(piece));
    // The move leaves columns and breaks_before as they were, so start afresh.
    piece = Piece();
  };
  for (std::size_t i = 0; i < text.size();) {
    if (const std::size_t n = EscapeAt(text.substr(i))) {
      piece.text += text.substr(i, n);
      i += n;
      continue;
    }
    if (text[i] == ' ') {
      if (piece.columns > 0) end_piece();
      piece.gap += ' ';
      after_wide = false;
      ++i;
      continue;
    }
    char32_t cp = 0;
    std::size_t n = DecodeUtf8(text.substr(i), &cp);
    if (n == 0) {
      // Step over one byte and count one column for it, as ColumnsOf does.
      n = 1;
      cp = 0xFFFD;
    }
    const int columns = Columns(cp);
    if (columns == 2) {
      if (piece.columns > 0) end_piece();
      piece.breaks_before = true;
      piece.text += text.substr(i, n);
      piece.columns = 2;
      end_piece();
      after_wide = true;
    } else {
      // A narrow word right after a wide character may also begin a line, with no blank between
      // them.
      if (piece.columns == 0)
        piece.breaks_before = !piece.gap.empty() || after_wide;
      piece.text += text.substr(i, n);
      piece.columns += static_cast<std::size_t>(columns);
      after_wide = false;
    }
    i += n;
  }
  end_piece();
  return pieces;
}

void WrapLine(std::string_view line, std::size_t width, std::string* out) {
  const std::size_t head = HeadOf(line);
  const std::size_t indent = ColumnsOf(line.substr(0, head));
  std::size_t column = indent;
  *out += line.substr(0, head);
  bool first = true;
  for (const Piece& p : PiecesOf(line.substr(head))) {
    // At width 20, "  1. [noun] to move" reaches column 19; " in" would make it 22, so "in" goes
    // to the next line without its gap. The first piece is set however wide it is.
    if (!first && p.breaks_before && column > indent &&
        column + p.gap.size() + p.columns > width) {
      *out += '\n';
      out->append(indent, ' ');
      column = indent;
    } else {
      *out += p.gap;
      column += p.gap.size();
    }
    *out += p.text;
    column += p.columns;
    first = false;
  }
}

}  // namespace

int Columns(char32_t cp) {
  // Tested first, since U+3099 and U+309A also lie in the wide range from U+3041 below.
  if ((cp >= 0x0300 && cp <= 0x036F) || (cp >= 0x3099 && cp <= 0x309A) ||
      cp == 0x200B)
    return 0;
  if ((cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0x303E) ||
      (cp >= 0x3041 && cp <= 0x33FF) || (cp >= 0x3400 && cp <= 0x4DBF) ||
      (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0xA000 && cp <= 0xA4CF) ||
      (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) ||
      (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF60) ||
      (cp >= 0xFFE0 && cp <= 0xFFE6) || (cp >= 0x20000 && cp <= 0x3FFFD))
    return 2;
  return 1;
}

std::size_t ColumnsOf(std::string_view utf8) {
  std::size_t columns = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    if (const std::size_t n = EscapeAt(utf8.substr(i))) {
      i += n;
      continue;
    }
    char32_t cp = 0;
    const std::size_t n = DecodeUtf8(utf8.substr(i), &cp);
    columns += static_cast<std::size_t>(n == 0 ? 1 : Columns(cp));
    i += n == 0 ? 1 : n;
  }
  return columns;
}

std::string WrapText(std::string_view text, std::size_t width) {
  if (width == 0) return std::string(text);
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    // A line that fits keeps its trailing blanks.
    if (ColumnsOf(line) <= width) {
      out += line;
    } else {
      WrapLine(line, width, &out);
    }
    // A last line that no line feed ends is given none.
    if (end == std::string_view::npos) break;
    out += '\n';
    text.remove_prefix(end + 1);
  }
  return out;
}

}  // namespace lookix
