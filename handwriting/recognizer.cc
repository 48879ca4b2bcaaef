#include "handwriting/recognizer.h"

#include <zinnia.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

namespace handwriting {

namespace {

// Zinnia's engine over the model's bytes, or null when they are no model.
// It reads them in place: the mapping outlives every engine.
std::unique_ptr<zinnia::Recognizer> EngineOver(std::string_view model,
                                               std::string* why) {
  std::unique_ptr<zinnia::Recognizer> engine(zinnia::Recognizer::create());
  if (engine == nullptr) return nullptr;
  // Zinnia reads a header of several words before it checks the size
  // that the header gives against the bytes; a shorter file (an empty one
  // is mapped as no bytes at all) is no model.
  constexpr std::size_t kLeastModel = 64;
  if (model.size() < kLeastModel || !engine->open(model.data(), model.size())) {
    if (why != nullptr) *why = "it is no handwriting model of Zinnia's";
    return nullptr;
  }
  return engine;
}

// `v` of a side of `length` in a square of `side`, centred, scaled to the
// model's side.
int Scaled(double v, double length, double side) {
  return static_cast<int>(
      std::lround((v + (side - length) / 2) * kModelSide / side));
}

}  // namespace

Recognizer::Recognizer() = default;
Recognizer::~Recognizer() = default;

base::Status Recognizer::Open(const std::string& path) {
  const std::string prefix = "LOOKIX: the handwriting model ";
  base::Status s = model_.Open(path, prefix.c_str());
  if (!s.ok()) return s;
  std::string why;
  Engine first = EngineOver(model_.bytes(), &why);
  if (first == nullptr || model_.damaged()) {
    model_.Unmap();
    return base::Status::Error(
        prefix + path + ": " +
        (why.empty() ? std::string("the file changed while it was read")
                     : why) +
        "\n");
  }
  Give(std::move(first));
  return base::Status::Ok();
}

Recognizer::Engine Recognizer::Take() const {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!free_.empty()) {
      Engine engine = std::move(free_.back());
      free_.pop_back();
      return engine;
    }
  }
  return EngineOver(model_.bytes(), nullptr);
}

void Recognizer::Give(Engine engine) const {
  std::lock_guard<std::mutex> lock(mutex_);
  free_.push_back(std::move(engine));
}

base::Status Recognizer::Classify(const Drawing& drawing, std::size_t n,
                                  std::vector<Candidate>* out) const {
  out->clear();
  if (!open())
    return base::Status::Error("handwriting needs the package " +
                               std::string(kModelPackage));
  std::unique_ptr<zinnia::Character> character(zinnia::Character::create());
  Engine engine = Take();
  if (character == nullptr || engine == nullptr)
    return base::Status::Error("the server is short of memory");
  const double side = std::max(drawing.width, drawing.height);
  character->set_width(kModelSide);
  character->set_height(kModelSide);
  for (std::size_t i = 0; i < drawing.strokes.size(); ++i) {
    for (const Point& p : drawing.strokes[i]) {
      character->add(i, Scaled(p.x, drawing.width, side),
                     Scaled(p.y, drawing.height, side));
    }
  }
  std::unique_ptr<zinnia::Result> result(engine->classify(
      *character, std::clamp<std::size_t>(n, 1, kMaxCandidates)));
  Give(std::move(engine));
  // Zinnia gives no result for no stroke, which a drawing never has.
  if (result == nullptr) return base::Status::Ok();
  out->reserve(result->size());
  for (std::size_t i = 0; i < result->size(); ++i)
    out->push_back({result->value(i), result->score(i)});
  return base::Status::Ok();
}

}  // namespace handwriting
