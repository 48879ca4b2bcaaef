// A text cut into MeCab's morphemes, each with the features its dictionary
// gives: the part of speech in four levels, the conjugation, the dictionary
// form and the reading in context.
//
// One MorphemeReader is opened by a program and passed down to all that
// read texts; it holds MeCab's model, the dictionary mapped once (shared
// between processes, not copied). Read may be called on any number of
// threads at once: each call parses on a lattice of its own, which is all
// the model's contract asks.
#ifndef READING_MORPHEMES_H_
#define READING_MORPHEMES_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"

namespace MeCab {
class Model;
class Tagger;
}  // namespace MeCab

namespace lookix {

struct Morpheme {
  std::string surface;  // UTF-8, as it stands in the text
  // The part of speech: 名詞, 動詞, 助詞...; and its finer levels, "*" for
  // none (名詞,接尾,助数詞).
  std::string pos, pos1, pos2, pos3;
  std::string conjugation;  // 一段, 五段・カ行イ音便...; "*" for none
  std::string form;         // 連用形, 基本形...; "*" for none
  std::string base;         // the dictionary form; the surface when unknown
  std::string reading;      // in katakana; empty when the dictionary has none
  bool known = true;        // false: a word MeCab's dictionary lacks
};

class MorphemeReader {
 public:
  // Opens MeCab with the dictionary in `dictionary_dir`, or, when it is
  // empty, the one MeCab's own configuration (mecabrc) names. Fails with
  // MeCab's message when the model cannot be made, or when the dictionary
  // is not one of UTF-8 text.
  static base::Status Open(const std::string& dictionary_dir,
                           std::unique_ptr<MorphemeReader>* reader);
  ~MorphemeReader();
  MorphemeReader(const MorphemeReader&) = delete;
  MorphemeReader& operator=(const MorphemeReader&) = delete;

  // The morphemes of `text` (UTF-8) in order. MeCab skips blanks: (*gaps)[i]
  // holds those before morpheme i, and one more gap those after the last,
  // so that gaps and surfaces in turn are the text. Fails only when MeCab
  // fails; the text is then not read at all.
  base::Status Read(std::string_view text, std::vector<Morpheme>* morphemes,
                    std::vector<std::string>* gaps) const;

 private:
  MorphemeReader() = default;
  std::unique_ptr<MeCab::Model> model_;
  // Its parse of a lattice is safe on any thread.
  std::unique_ptr<MeCab::Tagger> tagger_;
};

}  // namespace lookix

#endif  // READING_MORPHEMES_H_
