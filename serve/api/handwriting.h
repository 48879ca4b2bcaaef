// The handwriting API of LOOKIX serve:
//
//   POST /api/handwriting[?n=N]
//   {"width": W, "height": H, "strokes": [[[x, y], ...], ...]}
//   {"candidates": [{"text": "水", "score": 0.8300}, ...]}
//
// The drawing as handwriting/drawing.h reads it; the N likeliest
// characters (10 unless N says, from 1 to 50), best first, each with the
// model's score (higher is likelier; no fixed range). A body that is no
// drawing, or an N out of range: 400, with what is wrong; no model: 503.
#ifndef SERVE_API_HANDWRITING_H_
#define SERVE_API_HANDWRITING_H_

#include <string>
#include <string_view>

#include "handwriting/recognizer.h"
#include "serve/api/api.h"

namespace serve {

inline constexpr char kNoHandwriting[] =
    "handwriting needs the package tegaki-zinnia-japanese";

// `recognizer` null or closed: there is no model.
ApiAnswer AnswerHandwriting(std::string_view body, const std::string* n,
                            const handwriting::Recognizer* recognizer);

}  // namespace serve

#endif  // SERVE_API_HANDWRITING_H_
