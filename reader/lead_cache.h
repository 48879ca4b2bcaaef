// The lines of a dictionary that begin with one character, by their text:
// what the words of a text are looked up in. A character's lines are read
// once it is first met and kept for every look-up after, on many threads,
// up to a bound on the lines kept.
#ifndef READER_LEAD_CACHE_H_
#define READER_LEAD_CACHE_H_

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

class LeadCache {
 public:
  // The lines of one character by headword (or reading), as WordLines
  // reads them, and the length of the longest, past which no word is one
  // of them.
  struct Lead {
    std::unordered_multimap<std::string, std::uint32_t> lines;
    std::size_t longest = 0;
    // The texts of `lines`, each once, in the order of their bytes: how far
    // a text can go and still begin one of them.
    std::vector<std::string_view> sorted;
  };

  // The lines kept for `character`, or null.
  std::shared_ptr<const Lead> Find(std::string_view character) const;
  // Keeps `lead` as `character`'s, unless another was kept first or the
  // bound is reached; the one that stands.
  std::shared_ptr<const Lead> Keep(std::string_view character,
                                   std::shared_ptr<const Lead> lead);

 private:
  // Some 100 MB at most for a part; past it a lead is read for the
  // look-up alone.
  static constexpr std::size_t kMaxLines = std::size_t{1} << 20;

  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<const Lead>, std::less<>> leads_;
  std::size_t lines_ = 0;
};

}  // namespace lookix

#endif  // READER_LEAD_CACHE_H_
