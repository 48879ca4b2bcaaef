/*
 * Plans which lines of a dictionary to leave out so that it fits a limit in bytes, then gives the
 * kept or dropped text and a report. The file is split into lines that cover it without gaps, and
 * the plan marks each as kept or dropped by its index. One way of planning drops lines class by
 * class, sparing common words and the last line of each first character; the other simply cuts the
 * end off. A plan holds offsets, so it must be used with the same text it was made from.
 */
#include "tools/fit_dictionary.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "store/status.h"

namespace fit {

// Indexed by class, in the order of kMarkers; the last class has no markers and takes what the
// others leave.
const char* const kClassNames[kClasses] = {
    "archaic, obsolete, obscure or rare",
    "irregular or outdated spellings",
    "expressions, idioms, proverbs, yoji",
    "other lines",
};

namespace {

// The markers of classes 0 to 2, each with its parentheses.
constexpr std::string_view kMarkers[][5] = {
    {"(arch)", "(obs)", "(obsc)", "(rare)"},
    {"(iK)", "(ik)", "(io)", "(oK)", "(ok)"},
    {"(exp)", "(id)", "(proverb)", "(yoji)"},
};

// A line with this mark is never a candidate for dropping in PlanFit, whatever its class.
constexpr std::string_view kCommon = "(P)";

// The first character of a line as an index into a table of
// kCharacterSlots, or -1 for a line that begins with no headword (a blank,
// a line feed, or nothing at all). EUC-JP characters are two bytes, three
// after 0x8F; any other byte is one. A line feed ends a character as it
// ends the line.
constexpr std::size_t kCharacterSlots = 256 + 2 * 65536;

// Single bytes take slots 0 to 255, two-byte characters the next 65536 and those after 0x8F the
// last 65536, so the kinds cannot collide. あ, 0xA4 0xA2, is 256 + 0xA4A2 = 42402.
std::int64_t FirstCharacter(std::string_view line) {
  if (line.empty()) return -1;
  const auto b0 = static_cast<unsigned char>(line[0]);
  if (b0 == ' ' || b0 == '\n' || b0 == '\r') return -1;
  // A byte missing at the end of the line counts as 0, which keeps a cut-off character within the
  // table.
  auto at = [&](std::size_t i) -> std::int64_t {
    if (i >= line.size() || line[i] == '\n') return 0;
    return static_cast<unsigned char>(line[i]);
  };
  if (b0 < 0x80) return b0;
  const std::int64_t b1 = at(1);
  if (b0 != 0x8F) return 256 + (std::int64_t{b0} << 8 | b1);
  return 256 + 65536 + (b1 == 0 ? 0 : (b1 << 8 | at(2)));
}

// The class of a line and whether it is a common word, in one look at
// each '(' it holds: every marker begins with one.
int Classify(std::string_view line, bool* common) {
  // `best` only goes down: the loop below tries just the classes before it, so a line with markers
  // of several classes gets the lowest. The scan still runs to the end of the line, because (P)
  // may come after the marker.
  int best = kClasses - 1;
  *common = false;
  for (std::size_t at = line.find('('); at != std::string_view::npos;
       at = line.find('(', at + 1)) {
    std::string_view rest = line.substr(at);
    if (rest.starts_with(kCommon)) *common = true;
    for (int c = 0; c < best; ++c) {
      for (std::string_view m : kMarkers[c]) {
        // Shorter rows of kMarkers are filled up with empty views, and every text starts with an
        // empty one; without the first test each '(' would match them.
        if (!m.empty() && rest.starts_with(m)) {
          best = c;
          break;
        }
      }
    }
  }
  return best;
}

}  // namespace

// Each line includes its line feed, and the last may lack one. Offsets and sizes are kept in 32
// bits, so `dict` has to be smaller than 4 GiB.
std::vector<Line> SplitLines(std::string_view dict) {
  std::vector<Line> lines;
  std::size_t at = 0;
  while (at < dict.size()) {
    const void* lf = std::memchr(dict.data() + at, '\n', dict.size() - at);
    std::size_t end = lf ? static_cast<std::size_t>(
                               static_cast<const char*>(lf) - dict.data()) +
                               1
                         : dict.size();
    lines.push_back(
        {static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(end - at)});
    at = end;
  }
  return lines;
}

int LineClass(std::string_view line) {
  bool common;
  return Classify(line, &common);
}

// Candidates leave in order of class, the longest first, until the rest fits. If it still does not
// fit after the last class, `fits` is false and out_bytes is the least that these rules can reach.
FitPlan PlanFit(std::string_view dict, std::size_t limit) {
  FitPlan plan;
  plan.lines = SplitLines(dict);
  plan.dropped.assign(plan.lines.size(), false);
  plan.in_bytes = plan.out_bytes = dict.size();

  // Lines kept so far, per first character.
  std::vector<std::uint32_t> kept_with_first(kCharacterSlots, 0);
  std::vector<std::int64_t> first(plan.lines.size());
  std::array<std::vector<std::uint64_t>, kClasses> candidates;
  for (std::size_t i = 0; i < plan.lines.size(); ++i) {
    std::string_view line =
        dict.substr(plan.lines[i].begin, plan.lines[i].size);
    first[i] = FirstCharacter(line);
    if (first[i] >= 0) {
      // The count was 0 before this line, so its first character is a new one.
      if (kept_with_first[static_cast<std::size_t>(first[i])]++ == 0)
        ++plan.first_characters;
    }
    // A dictionary within the limit needs no classes: the lists stay empty and common_lines stays
    // 0.
    if (dict.size() <= limit) continue;
    bool common;
    const int c = Classify(line, &common);
    if (common) ++plan.common_lines;
    // These lines can never be dropped, but they are counted in kept_with_first, so a character
    // that has a common word may lose all its other lines.
    if (common || i == 0) continue;
    // Longest first, and of one length the earlier first: the order of
    // plain numbers.
    candidates[static_cast<std::size_t>(c)].push_back(
        std::uint64_t{~plan.lines[i].size} << 32 | i);
  }

  for (std::vector<std::uint64_t>& list : candidates) {
    if (plan.out_bytes <= limit) break;
    // Usually few of a class leave: a heap gives them without sorting all.
    const auto later = std::greater<std::uint64_t>();
    // With std::greater the heap gives the smallest number first. Sizes 300 and 200 have the upper
    // halves 0xFFFFFED3 and 0xFFFFFF37, so the line of 300 bytes leaves first.
    std::make_heap(list.begin(), list.end(), later);
    const int c = static_cast<int>(&list - candidates.data());
    for (auto end = list.end(); end != list.begin(); --end) {
      std::pop_heap(list.begin(), end, later);
      // pop_heap has just moved the smallest number to end - 1; its lower 32 bits are the index of
      // the line.
      const auto i = static_cast<std::uint32_t>(*(end - 1));
      if (plan.out_bytes <= limit) break;
      if (first[i] >= 0) {
        std::uint32_t& left =
            kept_with_first[static_cast<std::size_t>(first[i])];
        // The counts only fall, so a line passed over here would not become free to drop later.
        if (left == 1) continue;  // the last line of its first character
        --left;
      }
      plan.dropped[i] = true;
      plan.out_bytes -= plan.lines[i].size;
      ++plan.dropped_lines[static_cast<std::size_t>(c)];
      plan.dropped_bytes[static_cast<std::size_t>(c)] += plan.lines[i].size;
    }
  }
  for (std::uint32_t left : kept_with_first) {
    if (left > 0) ++plan.first_characters_kept;
  }
  plan.fits = plan.out_bytes <= limit;
  return plan;
}

// The ends of the lines only grow, so the kept lines are a run from the start. With lines of 10,
// 20 and 5 bytes and a limit of 29, the second would end at 30: it and the third go, and 10 bytes
// stay.
FitPlan PlanPrefix(std::string_view dict, std::size_t limit) {
  FitPlan plan;
  plan.prefix = true;
  plan.lines = SplitLines(dict);
  plan.dropped.assign(plan.lines.size(), false);
  plan.in_bytes = plan.out_bytes = dict.size();
  if (dict.size() > limit) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < plan.lines.size(); ++i) {
      const Line& l = plan.lines[i];
      const bool whole_line = dict[l.begin + l.size - 1] == '\n';
      if (plan.dropped_lines[3] == 0 && whole_line &&
          l.begin + l.size <= limit) {
        kept = l.begin + l.size;
        continue;
      }
      plan.dropped[i] = true;
      // No line is classified here; all that is dropped is booked under the last class.
      ++plan.dropped_lines[3];
      plan.dropped_bytes[3] += l.size;
    }
    plan.out_bytes = kept;
  }
  // A cut can go down to nothing, so this plan fits whatever the limit.
  plan.fits = true;
  return plan;
}

// Neighbouring lines with the same mark are joined into one view. If the middle one of three lines
// of 10, 20 and 5 bytes is dropped, the kept pieces are bytes 0 to 9 and 30 to 34, and the dropped
// piece is 10 to 29.
std::vector<std::string_view> Pieces(std::string_view dict, const FitPlan& plan,
                                     bool dropped) {
  std::vector<std::string_view> out;
  std::size_t begin = 0, end = 0;  // the stretch being gathered
  for (std::size_t i = 0; i < plan.lines.size(); ++i) {
    if (plan.dropped[i] != dropped) continue;
    const Line& l = plan.lines[i];
    // A gap ends the stretch. The test below skips the empty stretch at the start, when the first
    // line wanted is not the first of the file.
    if (l.begin != end) {
      if (end > begin) out.push_back(dict.substr(begin, end - begin));
      begin = l.begin;
    }
    end = l.begin + l.size;
  }
  // The last stretch has no gap after it to push it out.
  if (end > begin) out.push_back(dict.substr(begin, end - begin));
  return out;
}

namespace {

std::string Joined(const std::vector<std::string_view>& pieces) {
  std::string out;
  for (std::string_view p : pieces) out.append(p);
  return out;
}

}  // namespace

std::string KeptText(std::string_view dict, const FitPlan& plan) {
  return Joined(Pieces(dict, plan, false));
}

std::string DroppedText(std::string_view dict, const FitPlan& plan) {
  return Joined(Pieces(dict, plan, true));
}

std::string Report(const FitPlan& plan, const std::string& in_name,
                   std::size_t limit) {
  const char* name = in_name.c_str();
  // This must be tested first: a plan that could drop nothing and is still too big also has equal
  // sizes, and would be reported as fitting.
  if (!plan.fits) {
    return store::Format(
        "fit-dictionary: %s cannot fit in %zu bytes: its first line, its %zu "
        "common words and a line for each of its %zu first characters come "
        "to %zu bytes, %zu too many\n",
        name, limit, plan.common_lines, plan.first_characters, plan.out_bytes,
        plan.out_bytes - limit);
  }
  // A line has at least one byte, so equal sizes mean that nothing was dropped.
  if (plan.out_bytes == plan.in_bytes) {
    return store::Format(
        "fit-dictionary: %s fits already (%zu bytes, %zu lines): copied as it "
        "is\n",
        name, plan.in_bytes, plan.lines.size());
  }
  std::size_t dropped = 0;
  for (std::size_t n : plan.dropped_lines) dropped += n;
  std::string out = store::Format(
      "fit-dictionary: %s: %zu bytes in %zu lines, more than %zu\n", name,
      plan.in_bytes, plan.lines.size(), limit);
  if (plan.prefix) {
    out += store::Format(
        "  cut after its last line feed within the limit: %zu lines (%zu "
        "bytes) left out\n",
        dropped, plan.in_bytes - plan.out_bytes);
  } else {
    out += store::Format("  left out %zu lines (%zu bytes):\n", dropped,
                         plan.in_bytes - plan.out_bytes);
    for (int c = 0; c < kClasses; ++c) {
      const auto i = static_cast<std::size_t>(c);
      // 36 columns hold the longest class name, 35 characters, with its colon.
      out += store::Format("    %-36s %7zu lines %9zu bytes\n",
                           (std::string(kClassNames[c]) + ":").c_str(),
                           plan.dropped_lines[i], plan.dropped_bytes[i]);
    }
  }
  out += store::Format("  kept %zu lines, %zu bytes\n",
                       plan.lines.size() - dropped, plan.out_bytes);
  // PlanPrefix spares neither common words nor first characters and does not count them, so this
  // is not said of its plans.
  if (!plan.prefix) {
    out += store::Format(
        "  kept every common word (%zu lines marked (P)) and every first "
        "character (%zu)\n",
        plan.common_lines, plan.first_characters_kept);
  }
  return out;
}

}  // namespace fit
