/*
 * Divides text into consecutive slices for threads, cutting only at line starts. Short texts get
 * fewer slices, and long lines can swallow planned cuts.
 */
#include "base/slices.h"

#include <algorithm>

namespace base {

std::vector<LineSlice> LineSlices(std::string_view text, int threads,
                                  std::size_t least_bytes) {
  std::vector<LineSlice> slices;
  if (text.empty()) return slices;
  const std::size_t n = std::clamp<std::size_t>(
      text.size() / std::max<std::size_t>(least_bytes, 1), 1,
      static_cast<std::size_t>(std::max(threads, 1)));
  std::size_t begin = 0;
  for (std::size_t i = 1; i < n; ++i) {
    // A long line may have carried `begin` past this cut. In 13 bytes with n = 3 and line feeds at
    // 8, 10 and 12, the first cut moves from 4 to 9; the second, planned at 8, becomes 9 and adds
    // no slice.
    const std::size_t at = std::max(begin, text.size() * i / n);
    if (at >= text.size()) break;
    // A cut at a line start stays; any other moves past the next line feed.
    std::size_t cut = at;
    if (text[at - 1] != '\n') {
      const std::size_t lf = text.find('\n', at);
      if (lf == std::string_view::npos) break;
      cut = lf + 1;
    }
    if (cut > begin && cut < text.size()) {
      slices.push_back({begin, cut});
      begin = cut;
    }
  }
  slices.push_back({begin, text.size()});
  return slices;
}

}  // namespace base
