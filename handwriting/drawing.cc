/*
 * Turns the JSON text of a drawing into a Drawing in a single pass from front to back, with no
 * tree built in between. A Reader holds the text and a cursor. The Read functions share it by
 * reference, so each must leave the cursor just past what it consumed. Errors travel as a Status:
 * the first one ends the parse and is handed up unchanged. Limits on counts and sides are applied
 * while reading, but points are compared with the size only after the whole object is in, since
 * the fields may come in any order.
 */
#include "handwriting/drawing.h"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace handwriting {

namespace {

// A number of JSON longer than this is no coordinate anyone drew.
constexpr std::size_t kMaxNumberChars = 32;

// The tokens of the one shape, read from the front of the text. Every
// read says what it expected when it fails, and where.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  void SkipBlanks() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' ||
                                  text_[at_] == '\n' || text_[at_] == '\r'))
      ++at_;
  }
  // True, past it, when the next token is `c`.
  bool Take(char c) {
    // Blanks are consumed even when the answer is false, but the mismatched character stays, so a
    // caller may try another token next.
    SkipBlanks();
    if (at_ >= text_.size() || text_[at_] != c) return false;
    ++at_;
    return true;
  }
  bool AtEnd() {
    SkipBlanks();
    return at_ == text_.size();
  }
  base::Status Expect(char c) {
    return Take(c) ? base::Status::Ok() : Fault(std::string("'") + c + "'");
  }
  // A key: a string of the letters of a field's name, no escape.
  base::Status Key(std::string_view* key) {
    if (!Take('"')) return Fault("a field name in quotes");
    // Nothing is skipped inside the quotes: a blank, capital, digit or backslash ends the run of
    // letters and fails the closing-quote test. An empty name passes here and is turned down by
    // ParseDrawing, which matches it to no field.
    const std::size_t begin = at_;
    while (at_ < text_.size() && text_[at_] >= 'a' && text_[at_] <= 'z') ++at_;
    *key = text_.substr(begin, at_ - begin);
    if (at_ >= text_.size() || text_[at_] != '"')
      return base::Status::Error(
          "the drawing's fields are width, height and strokes");
    ++at_;
    return base::Status::Ok();
  }
  // A number as JSON writes it: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
  base::Status Number(double* value) {
    SkipBlanks();
    const std::size_t begin = at_;
    auto digits = [this] {
      const std::size_t from = at_;
      while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9')
        ++at_;
      return at_ - from;
    };
    if (at_ < text_.size() && text_[at_] == '-') ++at_;
    // Taken after the minus sign, so the leading-zero test sees the first digit: "-0.5" has one
    // whole digit and passes, "-05" has two starting with 0 and fails.
    const std::size_t lead = at_;
    const std::size_t whole = digits();
    bool good = whole > 0 && !(whole > 1 && text_[lead] == '0');
    if (good && at_ < text_.size() && text_[at_] == '.') {
      ++at_;
      good = digits() > 0;
    }
    if (good && at_ < text_.size() &&
        (text_[at_] == 'e' || text_[at_] == 'E')) {
      ++at_;
      if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
      good = digits() > 0;
    }
    if (!good) {
      // Back to the first character, so that Fault gives the byte where the number starts, not
      // where the scan stopped.
      at_ = begin;
      return Fault("a number");
    }
    if (at_ - begin > kMaxNumberChars)
      return base::Status::Error(
          base::Format("the number at byte %zu is too long", begin + 1));
    // The text need not end in a NUL, as from_chars is given both ends; it also ignores the
    // locale, so the decimal point is always '.'. A value too large for a double, such as 1e999,
    // comes back as an error code.
    const auto [end, ec] =
        std::from_chars(text_.data() + begin, text_.data() + at_, *value);
    if (ec != std::errc() || !std::isfinite(*value))
      return base::Status::Error(
          base::Format("the number at byte %zu is out of range", begin + 1));
    return base::Status::Ok();
  }
  // "the body is not a drawing: <what> expected at byte N".
  base::Status Fault(const std::string& what) {
    SkipBlanks();
    if (at_ >= text_.size())
      return base::Status::Error("the drawing ends early: " + what +
                                 " expected");
    return base::Status::Error(base::Format(
        "the body is not JSON of a drawing: %s expected at byte %zu",
        what.c_str(), at_ + 1));
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

// [x, y]: numbers; their range is checked once the size is known.
base::Status ReadPoint(Reader& r, Point* p) {
  base::Status s = r.Expect('[');
  if (s.ok()) s = r.Number(&p->x);
  if (s.ok()) s = r.Expect(',');
  if (s.ok()) s = r.Number(&p->y);
  if (s.ok() && !r.Take(']')) s = r.Fault("']' after a point's x and y");
  return s;
}

// [[[x, y], ...], ...], within the bounds.
base::Status ReadStrokes(Reader& r, Drawing* d) {
  base::Status s = r.Expect('[');
  // An empty list is accepted at this stage; CheckPoints refuses it later.
  if (!s.ok() || r.Take(']')) return s;
  std::size_t points = 0;
  do {
    if (d->strokes.size() == kMaxStrokes)
      return base::Status::Error(
          base::Format("a drawing has at most %zu strokes", kMaxStrokes));
    s = r.Expect('[');
    if (!s.ok()) return s;
    // The reference holds for this round only: the next emplace_back on strokes may move the
    // vectors.
    std::vector<Point>& stroke = d->strokes.emplace_back();
    if (r.Take(']'))
      return base::Status::Error(
          base::Format("stroke %zu has no point", d->strokes.size()));
    do {
      // Counts across all strokes and before the point is read, so point 2048 is stored and point
      // 2049 fails without being parsed.
      if (++points > kMaxPoints)
        return base::Status::Error(base::Format(
            "a drawing has at most %zu points in all", kMaxPoints));
      s = ReadPoint(r, &stroke.emplace_back());
      if (!s.ok()) return s;
    } while (r.Take(','));
    if (!r.Take(']')) return r.Fault("',' or ']' in a stroke");
  } while (r.Take(','));
  return r.Take(']') ? base::Status::Ok() : r.Fault("',' or ']' in strokes");
}

base::Status ReadSide(Reader& r, const char* name, double* side) {
  base::Status s = r.Number(side);
  // Zero must be refused along with negatives, because the recognizer divides by the larger side.
  if (s.ok() && !(*side > 0 && *side <= kMaxSide))
    return base::Status::Error(base::Format(
        "the drawing's %s is a number above 0, at most %.0f", name, kMaxSide));
  return s;
}

// Every point within 0..width and 0..height.
base::Status CheckPoints(const Drawing& d) {
  if (d.strokes.empty())
    return base::Status::Error("the drawing has no stroke");
  for (std::size_t i = 0; i < d.strokes.size(); ++i) {
    for (std::size_t j = 0; j < d.strokes[i].size(); ++j) {
      const Point& p = d.strokes[i][j];
      // The edges belong to the drawing: with width 100, x = 100 passes and x = 100.5 fails.
      if (!(p.x >= 0 && p.x <= d.width && p.y >= 0 && p.y <= d.height))
        return base::Status::Error(base::Format(
            "point %zu of stroke %zu lies outside the drawing (x from 0 to "
            "%g, y from 0 to %g)",
            j + 1, i + 1, d.width, d.height));
    }
  }
  return base::Status::Ok();
}

}  // namespace

base::Status ParseDrawing(std::string_view json, Drawing* drawing) {
  if (json.size() > kMaxDrawingBytes)
    return base::Status::Error(base::Format(
        "a drawing is at most %zu bytes of JSON", kMaxDrawingBytes));
  *drawing = Drawing();
  Reader r(json);
  base::Status s = r.Expect('{');
  bool seen_width = false, seen_height = false, seen_strokes = false;
  while (s.ok()) {
    std::string_view key;
    s = r.Key(&key);
    if (s.ok()) s = r.Expect(':');
    if (!s.ok()) break;
    bool* seen = key == "width"     ? &seen_width
                 : key == "height"  ? &seen_height
                 : key == "strokes" ? &seen_strokes
                                    : nullptr;
    if (seen == nullptr)
      return base::Status::Error(
          "the drawing's fields are width, height and strokes");
    if (*seen)
      return base::Status::Error("the drawing gives its " + std::string(key) +
                                 " twice");
    *seen = true;
    s = key == "strokes" ? ReadStrokes(r, drawing)
        : key == "width" ? ReadSide(r, "width", &drawing->width)
                         : ReadSide(r, "height", &drawing->height);
    // A comma leads back to Key, so a trailing comma as in {"width": 5,} fails for want of a field
    // name.
    if (s.ok() && !r.Take(',')) {
      s = r.Expect('}');
      break;
    }
  }
  if (s.ok() && !r.AtEnd()) s = r.Fault("the end of the body");
  if (s.ok() && !(seen_width && seen_height && seen_strokes))
    s = base::Status::Error(std::string("the drawing has no ") +
                            (!seen_width    ? "width"
                             : !seen_height ? "height"
                                            : "strokes"));
  if (s.ok()) s = CheckPoints(*drawing);
  return s;
}

}  // namespace handwriting
