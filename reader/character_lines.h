// A character's lines: the lines of a dictionary whose headword (or
// reading) begins with one character, by their text: what the words of a
// text are looked up in. (Not KANTIX's lead, a kanji's first line.) A character's lines are read
// once it is first met and kept for every look-up after, on many threads,
// up to a bound on the lines kept.
#ifndef READER_CHARACTER_LINES_H_
#define READER_CHARACTER_LINES_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace lookix {

class CharacterLinesCache {
 public:
  // The lines of one character by headword (or reading), as WordLines
  // reads them, and the length of the longest, past which no word is one
  // of them.
  struct CharacterLines {
    std::unordered_multimap<std::string, std::uint32_t> lines;
    std::size_t longest = 0;
    // The texts of `lines`, each once, in the order of their bytes: how far
    // a text can go and still begin one of them.
    std::vector<std::string_view> sorted;
  };

  // The lines kept for `character`, or null.
  std::shared_ptr<const CharacterLines> Find(std::string_view character) const;
  // Keeps `one` as `character`'s, unless another was kept first or the
  // bound is reached; the one that stands.
  std::shared_ptr<const CharacterLines> Keep(
      std::string_view character, std::shared_ptr<const CharacterLines> one);

 private:
  // Some 100 MB at most for a part; past it a character's lines are read for
  // the look-up alone.
  static constexpr std::size_t kMaxLines = std::size_t{1} << 20;

  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<const CharacterLines>, std::less<>>
      by_character_;
  std::size_t lines_ = 0;
};

}  // namespace lookix

#endif  // READER_CHARACTER_LINES_H_
