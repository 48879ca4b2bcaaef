// Handwriting recognition: the kanji (or kana) a drawing most looks like,
// by Zinnia over a model of Japanese handwriting.
//
// The model file is mapped once, by Open(), and read in place by every
// recognition. Zinnia's own recognizer keeps an index of the model's
// characters that points into the mapping (about 150 KiB); each caller at
// a time gets one of its own, taken from a free list and put back, so no
// two threads ever share one, whatever Zinnia keeps inside it. There are
// as many as have been needed at once, which is the server's pool's size
// at most.
//
// The drawing is put in a square (the longer side's), centred, so that a
// wide pad does not stretch it, and scaled to kModelSide, the numbers the
// model reads in.
#ifndef HANDWRITING_RECOGNIZER_H_
#define HANDWRITING_RECOGNIZER_H_

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/mapped_file.h"
#include "base/status.h"
#include "handwriting/drawing.h"

namespace zinnia {
class Recognizer;
}

namespace handwriting {

// Where Debian's tegaki-zinnia-japanese puts the Japanese model.
inline constexpr char kDefaultModel[] =
    "/usr/share/tegaki/models/zinnia/handwriting-ja.model";
inline constexpr char kModelPackage[] = "tegaki-zinnia-japanese";
inline constexpr std::size_t kDefaultCandidates = 10;
inline constexpr std::size_t kMaxCandidates = 50;
inline constexpr int kModelSide = 1000;

struct Candidate {
  std::string text;  // one character, UTF-8
  float score = 0;   // the model's: higher is likelier, no fixed range
};

class Recognizer {
 public:
  Recognizer();
  ~Recognizer();
  Recognizer(const Recognizer&) = delete;
  Recognizer& operator=(const Recognizer&) = delete;

  // Maps the model at `path` and reads it once. Fails, with
  // "LOOKIX: the handwriting model <path>: <why>\n", when the file cannot
  // be read or is no model; the recognizer is closed then.
  base::Status Open(const std::string& path);
  bool open() const { return !model_.bytes().empty(); }

  // The `n` likeliest characters for `drawing`, best first (fewer when
  // the model has fewer), in *out. A drawing as ParseDrawing leaves it;
  // `n` from 1 to kMaxCandidates. Fails when the recognizer is closed or
  // short of memory. Safe on many threads.
  base::Status Classify(const Drawing& drawing, std::size_t n,
                        std::vector<Candidate>* out) const;

 private:
  using Engine = std::unique_ptr<zinnia::Recognizer>;
  // An engine over the mapping: one left free, else a new one.
  Engine Take() const;
  void Give(Engine engine) const;

  base::MappedFile model_;
  mutable std::mutex mutex_;
  mutable std::vector<Engine> free_;
};

}  // namespace handwriting

#endif  // HANDWRITING_RECOGNIZER_H_
