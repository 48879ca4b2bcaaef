// A kanji as the learner drew it: the strokes in the order drawn, each the
// points of the pen in the order they came, on a surface of a given size.
//
// It arrives as JSON of exactly one shape, read by a small parser of its
// own that knows that shape alone (the server links no JSON library):
//
//   {"width": W, "height": H, "strokes": [[[x, y], ...], ...]}
//
// The three fields, each once, in any order, and nothing else; numbers as
// JSON writes them (a fraction or an exponent allowed); blanks between
// tokens. Bounded so that no body can make it work long: at most
// kMaxDrawingBytes of JSON, kMaxStrokes strokes, kMaxPoints points in all,
// and every number short.
#ifndef HANDWRITING_DRAWING_H_
#define HANDWRITING_DRAWING_H_

#include <cstddef>
#include <string_view>
#include <vector>

#include "base/status.h"

namespace handwriting {

inline constexpr std::size_t kMaxDrawingBytes = 64 * 1024;
inline constexpr std::size_t kMaxStrokes = 64;
inline constexpr std::size_t kMaxPoints = 2048;
// The largest width or height: a screen's, and then some.
inline constexpr double kMaxSide = 100000;

struct Point {
  double x = 0;
  double y = 0;
};

struct Drawing {
  double width = 0;
  double height = 0;
  std::vector<std::vector<Point>> strokes;
};

// Reads `json` into *drawing. Fails, naming the fault in words ("stroke 3
// has no point", "point 2 of stroke 1 lies outside the drawing"), for any
// other shape, a width or height that is not a number above 0 (at most
// kMaxSide), no stroke, a stroke without a point, a point outside
// 0 <= x <= width, 0 <= y <= height, and past any bound above. Strokes
// and points are counted from 1 in the messages. *drawing is unspecified
// after a failure.
base::Status ParseDrawing(std::string_view json, Drawing* drawing);

}  // namespace handwriting

#endif  // HANDWRITING_DRAWING_H_
