// A character's lines: the lines of a dictionary whose headword (or
// reading) begins with one character, by their text: what the words of a
// text are looked up in. (Not KANTIX's lead, a kanji's first line.) A
// character's lines are read once it is first met and kept for every
// look-up after, on many threads, up to a bound on the lines kept.
#ifndef READER_CHARACTER_LINES_H_
#define READER_CHARACTER_LINES_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace lookix {

// The lines of one character by headword (or reading), as WordLines reads
// them: their texts one after another in one block of bytes, each with its
// line, found through a table of the texts' hashes; some 12 to 28 bytes a
// text beside its bytes, and 16 more once sorted. Filled by Add, then
// Close; after Close, read only (Sorted included), on any thread.
class CharacterLines {
 public:
  // `text` begins one of the lines, the one at `line`.
  void Add(std::string_view text, std::uint32_t line);
  // Ends the adding: the table is laid out.
  void Close();

  // The lines of `text`, appended in the order added, a line once for
  // each of its texts that is `text`.
  void Lines(std::string_view text, std::vector<std::uint32_t>* lines) const;
  // The texts, each once, in the order of their bytes: how far a text can
  // go and still begin one of them. Sorted on first use, once.
  const std::vector<std::string_view>& Sorted() const;

  // The length of the longest text, past which no word is one of them.
  std::size_t longest() const { return longest_; }
  // How many texts were added (a line counts once a text).
  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    std::uint32_t at;    // in bytes_
    std::uint32_t size;  // of the text
    std::uint32_t line;
  };
  std::string_view TextOf(const Entry& e) const {
    return std::string_view(bytes_).substr(e.at, e.size);
  }

  std::string bytes_;
  std::vector<Entry> entries_;
  // Open addressing: an entry's index plus one, or 0 where none is; a
  // power of two, at least twice the entries.
  std::vector<std::uint32_t> slots_;
  std::size_t longest_ = 0;
  mutable std::once_flag sorted_once_;
  mutable std::vector<std::string_view> sorted_;
};

class CharacterLinesCache {
 public:
  // The lines kept for `character`, or null.
  std::shared_ptr<const CharacterLines> Find(std::string_view character) const;
  // Keeps `one` as `character`'s, unless another was kept first or the
  // bound is reached; the one that stands.
  std::shared_ptr<const CharacterLines> Keep(
      std::string_view character, std::shared_ptr<const CharacterLines> one);

 private:
  // Some 40 MB at most for a part; past it a character's lines are read
  // for the look-up alone.
  static constexpr std::size_t kMaxLines = std::size_t{1} << 20;

  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<const CharacterLines>, std::less<>>
      by_character_;
  std::size_t lines_ = 0;
};

}  // namespace lookix

#endif  // READER_CHARACTER_LINES_H_
