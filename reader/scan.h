// What the index files leave out, found by reading the dictionary itself.
//
// The English index holds no word of fewer than three letters and none of
// its stop words ("go", "I", "up", "TV", "the"), and the Japanese index no
// headword that begins with anything but a kanji or a kana (Ｔシャツ, ＣＤ,
// ３時). A query of those is still a word a reader means, so it is looked up
// here: the words by one pass over the dictionary, as grep would find them,
// and the headwords in a short list of such lines, made by one pass when it
// is first asked for and kept with the files. MOJIKA's two files stay as
// they are.
#ifndef READER_SCAN_H_
#define READER_SCAN_H_

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "reader/lookup.h"

namespace lookix {

// The lines of `dict` whose glosses hold every word of `words` (lower
// case, letters a-z), each a word of the gloss as the English index cuts
// them, in any case. Fails when more lines hold them than a search may
// find.
base::Status ScanGlossWords(std::string_view dict,
                            const std::vector<std::string>& words,
                            LookupResult* result);

// The form in which such headwords are compared: the Latin letters and the
// digits of either width as ASCII, the letters in lower case; any other
// byte as it stands. EUC-JP in, EUC-JP out.
std::string FoldHeadword(std::string_view euc);

// The lines of a dictionary whose headword begins with a character of
// EUC-JP that is neither a kanji nor a kana (Ｔ, ３, Α, △), by their
// folded headwords. Safe on many threads: the list is
// made once.
class OtherHeads {
 public:
  explicit OtherHeads(std::string_view dict) : dict_(dict) {}
  OtherHeads(const OtherHeads&) = delete;
  OtherHeads& operator=(const OtherHeads&) = delete;

  // The lines whose folded headword is `folded` (FoldHeadword), or begins
  // with it when `prefix`, in the dictionary's order.
  void Find(std::string_view folded, bool prefix, LookupResult* result) const;

 private:
  struct Head {
    std::string folded;
    std::uint32_t offset;
  };
  std::string_view dict_;
  mutable std::once_flag made_;
  mutable std::vector<Head> heads_;
};

// Whether the Japanese index can hold a headword that begins with the
// EUC-JP text `euc`: it begins with a kanji or a kana.
bool IndexedHeadStart(std::string_view euc);

}  // namespace lookix

#endif  // READER_SCAN_H_
