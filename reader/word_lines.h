// The lines of the dictionary that are a given word: its headword, or its
// reading, is the word itself, not only begins with it. What deinflected
// forms and the words of a sentence are looked up by.
#ifndef READER_WORD_LINES_H_
#define READER_WORD_LINES_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/status.h"
#include "reader/character_lines.h"
#include "reader/dictionary_set.h"
#include "reader/lookup.h"

namespace lookix {

class WordLines {
 public:
  // How many words will be looked up: a few (the dictionary forms of one
  // inflected word), each found by a search of its own; or many (the words
  // of a sentence, each length from each place), the lines of each first
  // character read once and kept.
  enum class Words { kFew, kMany };

  // The lines of many words' first characters are kept in `cache`, for later
  // look-ups too, when there is one.
  WordLines(const KanaHeads& heads, Words words,
            CharacterLinesCache* cache = nullptr)
      : heads_(heads), dict_(heads.dict()), words_(words), cache_(cache) {}

  // The lines whose headword is `word` (EUC-JP), or, for a word that
  // begins with a kana, whose headword or reading is it, katakana and
  // hiragana alike; ascending, each once. Fails as a look-up fails.
  base::Status Lines(std::string_view word, std::vector<std::uint32_t>* lines);
  // How many bytes of `text` (EUC-JP, whole characters) can begin a word
  // that Lines finds: none longer is one. All of it for a few words.
  base::Status Reach(std::string_view text, std::size_t* reach);

 private:
  // The lines that begin with one character, by headword (or reading).
  base::Status CharacterLinesOf(std::string_view character,
                                const CharacterLines** one);
  // The lines of the kana `folded` (one, folded) in its group, ascending:
  // those whose headword or reading begins with it, told by their heads.
  base::Status KanaCandidates(std::string_view folded,
                              std::vector<std::uint32_t>* offsets) const;
  base::Status ReadCharacterLines(std::string_view character,
                                  CharacterLines* one) const;
  // The lines of `word`'s first character.
  base::Status CharacterLinesFor(std::string_view word,
                                 const CharacterLines** one);

  const KanaHeads& heads_;
  const std::string_view dict_;
  const Words words_;
  CharacterLinesCache* const cache_;
  std::map<std::string, std::shared_ptr<const CharacterLines>, std::less<>>
      by_character_;
  std::string last_character_;
  const CharacterLines* last_lines_ = nullptr;
};

// The lines of a word in every part of a set's dictionary of one kind, as
// WordLines finds them in one. A part that cannot be read is left out, and
// the set says it is missing.
class KindWordLines {
 public:
  KindWordLines(DictionarySet& set, DictionaryKind kind,
                WordLines::Words words);

  // The lines of `word` (EUC-JP) in the set's order; fails as a look-up
  // fails.
  base::Status Lines(std::string_view word, std::vector<LineRef>* lines);
  // How many bytes of `text` can begin a word of any part, as WordLines
  // says.
  base::Status Reach(std::string_view text, std::size_t* reach);
  // Whether the kind has a part that can be read.
  bool empty() const { return parts_.empty(); }
  // A fault met while the parts were opened.
  const base::Status& status() const { return status_; }
  DictionarySet& set() { return set_; }

 private:
  DictionarySet& set_;
  std::vector<std::pair<std::uint32_t, WordLines>> parts_;
  std::vector<std::uint32_t> one_;
  base::Status status_ = base::Status::Ok();
};

}  // namespace lookix

#endif  // READER_WORD_LINES_H_
