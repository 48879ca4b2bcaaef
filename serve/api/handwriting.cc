/*
 * Answers one drawing with its likeliest characters as JSON, checking the model first (503), then
 * the count and the drawing (400), so that the classifier runs only on input that has parsed; its
 * own failure is a 503 again.
 */
#include "serve/api/handwriting.h"

#include <vector>

#include "base/number.h"
#include "serve/api/json_text.h"

namespace serve {

namespace {

ApiAnswer Error(int status, std::string_view message) {
  ApiAnswer a;
  a.status = status;
  a.body = ErrorJson(message);
  return a;
}

}  // namespace

ApiAnswer AnswerHandwriting(std::string_view body, const std::string* n,
                            const handwriting::Recognizer* recognizer) {
  if (recognizer == nullptr || !recognizer->open())
    return Error(503, kNoHandwriting);
  long count = handwriting::kDefaultCandidates;
  if (n != nullptr &&
      !base::ParseNumber(*n, 1, handwriting::kMaxCandidates, &count))
    return Error(400, base::Format("n is a number from 1 to %zu",
                                   handwriting::kMaxCandidates));
  handwriting::Drawing drawing;
  base::Status s = handwriting::ParseDrawing(body, &drawing);
  if (!s.ok()) return Error(400, s.message());
  std::vector<handwriting::Candidate> candidates;
  // The cast loses nothing: `count` is the default or a number ParseNumber has held between 1 and
  // kMaxCandidates.
  s = recognizer->Classify(drawing, static_cast<std::size_t>(count),
                           &candidates);
  if (!s.ok()) return Error(503, s.message());
  JsonText j;
  j.BeginObject().Key("candidates").BeginArray();
  for (const handwriting::Candidate& c : candidates) {
    j.BeginObject().Key("score").Decimal(c.score, 4);
    j.Key("text").String(c.text).EndObject();
  }
  j.EndArray().EndObject();
  // The status stays as ApiAnswer itself sets it.
  ApiAnswer a;
  a.body = j.Take();
  return a;
}

}  // namespace serve
