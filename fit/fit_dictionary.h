// Fitting a dictionary into the bytes the index files can address.
//
// The index files store line offsets in 24 bits, so a dictionary of more
// than 16777215 bytes cannot be indexed. A fit chooses whole lines to leave
// out and keeps the rest in their order:
//
// - always kept: the first line (EDICT's header), every line marked "(P)"
//   (a common word), and for every first character of a line at least one
//   line that begins with it, so every kanji and kana with a Lead or a kana
//   run in the index of the whole dictionary has one in the index of the fit;
// - left out, class by class, the longest lines first within a class (of two
//   lines of one length, the earlier), until the rest fits:
//     1. archaic, obsolete, obscure or rare: "(arch)" "(obs)" "(obsc)" "(rare)"
//     2. irregular or outdated spellings: "(iK)" "(ik)" "(io)" "(oK)" "(ok)"
//     3. expressions, idioms, proverbs, yoji: "(exp)" "(id)" "(proverb)"
//        "(yoji)"
//     4. any other line.
// A line of several classes belongs to the first. A line is its bytes up to
// and including its line feed; the last one may have none. Any bytes are
// taken as they stand.
#ifndef FIT_FIT_DICTIONARY_H_
#define FIT_FIT_DICTIONARY_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "format/layout.h"

namespace fit {

inline constexpr int kClasses = 4;

// The name of class c (0 to 3) in the report.
extern const char* const kClassNames[kClasses];

struct Line {
  std::uint32_t begin;
  std::uint32_t size;  // line feed included
};

// The lines of `dict`, every byte in one of them.
std::vector<Line> SplitLines(std::string_view dict);

// The class (0 to 3) that a line is left out in.
int LineClass(std::string_view line);

struct FitPlan {
  std::size_t lines = 0;      // lines in the dictionary
  std::vector<Line> dropped;  // stretches of lines left out, in order
  std::size_t in_bytes = 0;
  std::size_t out_bytes = 0;
  bool prefix = false;  // made by the prefix cut
  bool fits = false;    // out_bytes <= limit
  // Left out, per class (with the prefix cut, all in class 3).
  std::array<std::size_t, kClasses> dropped_lines{};
  std::array<std::size_t, kClasses> dropped_bytes{};
  std::size_t common_lines = 0;      // lines marked "(P)"
  std::size_t first_characters = 0;  // distinct first characters
  std::size_t first_characters_kept = 0;
};

// Plans the fit of `dict` into `limit` bytes as described above. When it
// fits already, nothing is dropped. When it cannot, `fits` is false and
// `out_bytes` the size of the lines that must stay.
FitPlan PlanFit(std::string_view dict,
                std::size_t limit = format::kMaxDictionaryBytes);

// The longest prefix that ends at a line feed and stays within `limit`;
// a dictionary that fits already is kept whole.
FitPlan PlanPrefix(std::string_view dict,
                   std::size_t limit = format::kMaxDictionaryBytes);

// The kept (or the dropped) lines in their order, as stretches of `dict`.
std::vector<std::string_view> Pieces(std::string_view dict, const FitPlan& plan,
                                     bool dropped);

// The kept and the dropped lines, each in their order.
std::string KeptText(std::string_view dict, const FitPlan& plan);
std::string DroppedText(std::string_view dict, const FitPlan& plan);

// A few lines on what the plan does, for standard error; `in_name` names
// the dictionary.
std::string Report(const FitPlan& plan, const std::string& in_name,
                   std::size_t limit = format::kMaxDictionaryBytes);

}  // namespace fit

#endif  // FIT_FIT_DICTIONARY_H_
