#include "reader/scan.h"

#include <algorithm>
#include <cstring>

#include "format/edict_line.h"
#include "format/gloss_words.h"
#include "format/kanji_keys.h"
#include "format/line_pieces.h"

namespace lookix {

base::Status ScanGlossWords(std::string_view dict,
                            const std::vector<std::string>& words,
                            LookupResult* result) {
  result->offsets.clear();
  if (words.empty()) return base::Status::Ok();
  // From one place that holds the first word to the next, each line that
  // holds one read whole: most lines hold none, and are skipped eight
  // bytes at a time.
  std::size_t at = 0;
  for (std::size_t hit; (hit = format::FindWord(dict, words[0], at)) !=
                        std::string_view::npos;) {
    const void* before = ::memrchr(dict.data(), '\n', hit);
    const std::size_t begin =
        before ? static_cast<std::size_t>(static_cast<const char*>(before) -
                                          dict.data()) +
                     1
               : 0;
    const void* lf = std::memchr(dict.data() + hit, '\n', dict.size() - hit);
    const std::size_t end =
        lf ? static_cast<std::size_t>(static_cast<const char*>(lf) -
                                      dict.data()) +
                 1
           : dict.size();
    const std::string_view gloss =
        format::GlossBytes(dict.substr(begin, end - begin));
    if (std::all_of(words.begin(), words.end(), [&](const std::string& w) {
          return format::HoldsWord(gloss, w);
        })) {
      if (result->offsets.size() == kMaxSearchLines)
        return base::Status::TooMuchWork(
            "more lines hold these words than a search may find");
      result->offsets.push_back(static_cast<std::uint32_t>(begin));
    }
    at = end;
  }
  return base::Status::Ok();
}

std::string FoldHeadword(std::string_view euc) {
  std::string folded;
  folded.reserve(euc.size());
  for (std::size_t i = 0; i < euc.size(); ++i) {
    const auto b = static_cast<unsigned char>(euc[i]);
    const auto next =
        i + 1 < euc.size() ? static_cast<unsigned char>(euc[i + 1]) : 0;
    // Row 3 of JIS X 0208 holds the full-width digits and letters, at the
    // cells of their ASCII codes.
    if (b == 0xA3 &&
        ((next >= 0xB0 && next <= 0xB9) || (next >= 0xC1 && next <= 0xDA) ||
         (next >= 0xE1 && next <= 0xFA))) {
      char c = static_cast<char>(next - 0x80);
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      folded += c;
      ++i;
    } else if (b >= 'A' && b <= 'Z') {
      folded += static_cast<char>(b - 'A' + 'a');
    } else if (b >= 0x80 && next != 0) {
      // A character of two bytes (or the first two of three) as it is, so
      // that its second byte is never read as a letter.
      folded += euc.substr(i, 2);
      ++i;
    } else {
      folded += static_cast<char>(b);
    }
  }
  return folded;
}

bool IndexedHeadStart(std::string_view euc) {
  if (euc.size() < 2) return false;
  const auto b = static_cast<unsigned char>(euc[0]);
  return b == 0xA4 || b == 0xA5 || b >= format::kFirstKanjiByte;
}

void OtherHeads::Find(std::string_view folded, bool prefix,
                      LookupResult* result) const {
  std::call_once(made_, [this] {
    for (std::size_t at = 0; at < dict_.size();) {
      const std::string_view line =
          format::LineAt(dict_, static_cast<std::uint32_t>(at));
      const std::string_view head = format::Headword(line);
      // A line that begins with an ASCII byte is no entry (the index
      // builders read none), nor one whose first character no index holds.
      if (!head.empty() &&
          static_cast<unsigned char>(head[0]) >= format::kFirstScannedByte &&
          !IndexedHeadStart(head))
        heads_.push_back({FoldHeadword(head), static_cast<std::uint32_t>(at)});
      at += line.size();
    }
    std::sort(heads_.begin(), heads_.end(), [](const Head& a, const Head& b) {
      return a.folded != b.folded ? a.folded < b.folded : a.offset < b.offset;
    });
    heads_.shrink_to_fit();
  });
  result->offsets.clear();
  auto it = std::lower_bound(
      heads_.begin(), heads_.end(), folded,
      [](const Head& h, std::string_view want) { return h.folded < want; });
  for (; it != heads_.end(); ++it) {
    const std::string_view h = it->folded;
    if (prefix ? !h.starts_with(folded) : h != folded) break;
    result->offsets.push_back(it->offset);
  }
  std::sort(result->offsets.begin(), result->offsets.end());
}

}  // namespace lookix
