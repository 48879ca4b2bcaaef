#include "fit/fit_dictionary.h"

#include <algorithm>
#include <bitset>
#include <cstring>
#include <functional>
#include <thread>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "base/slices.h"
#include "base/status.h"
#include "base/threads.h"
#include "format/edict_line.h"

namespace fit {

const char* const kClassNames[kClasses] = {
    "archaic, obsolete, obscure or rare",
    "irregular or outdated spellings",
    "expressions, idioms, proverbs, yoji",
    "other lines",
};

namespace {

// The markers of classes 0 to 2 after their '(', and the common mark.
struct Marker {
  std::string_view text;
  int klass;  // -1: the common mark
};
constexpr Marker kMarkers[] = {
    {"arch)", 0}, {"obs)", 0},
    {"obsc)", 0}, {"rare)", 0},
    {"iK)", 1},   {"ik)", 1},
    {"io)", 1},   {"oK)", 1},
    {"ok)", 1},   {"exp)", 2},
    {"id)", 2},   {"proverb)", 2},
    {"yoji)", 2}, {format::kCommonMark.substr(1), -1},
};

// The bytes that begin a marker.
constexpr std::bitset<256> MarkerStarts() {
  std::bitset<256> starts;
  for (const Marker& m : kMarkers)
    starts.set(static_cast<unsigned char>(m.text[0]));
  return starts;
}
const std::bitset<256> kMarkerStarts = MarkerStarts();

// The first character of a line as an index into a table of
// kCharacterSlots, or -1 for a line that begins with no headword (a blank,
// a line feed, or nothing at all). EUC-JP characters are two bytes, three
// after 0x8F; any other byte is one. A line feed ends a character as it
// ends the line.
constexpr std::size_t kCharacterSlots = 256 + 2 * 65536;

std::int64_t FirstCharacter(std::string_view line) {
  if (line.empty()) return -1;
  const auto b0 = static_cast<unsigned char>(line[0]);
  if (b0 == ' ' || b0 == '\n' || b0 == '\r') return -1;
  auto at = [&](std::size_t i) -> std::int64_t {
    if (i >= line.size() || line[i] == '\n') return 0;
    return static_cast<unsigned char>(line[i]);
  };
  if (b0 < 0x80) return b0;
  const std::int64_t b1 = at(1);
  if (b0 != 0x8F) return 256 + (std::int64_t{b0} << 8 | b1);
  return 256 + 65536 + (b1 == 0 ? 0 : (b1 << 8 | at(2)));
}

// What the marker that follows the '(' at `paren` of `text` says of its
// line: its class and the common mark are folded into *best and *common.
// No marker holds a line feed, so one that runs into the next line never
// matches.
void NoteMarker(std::string_view text, std::size_t paren, int* best,
                bool* common) {
  const std::string_view rest = text.substr(paren + 1);
  // Most '(' open a part of speech: one test puts them aside.
  if (rest.empty() || !kMarkerStarts.test(static_cast<unsigned char>(rest[0])))
    return;
  for (const Marker& m : kMarkers) {
    if (m.text[0] != rest[0] || !rest.starts_with(m.text)) continue;
    if (m.klass < 0) {
      // Only the mark as a field of its own: "phosphorus (P)" is a gloss.
      *common = *common || format::IsCommonMarkAt(text, paren);
    } else if (m.klass < *best) {
      *best = m.klass;
    }
    return;
  }
}

// The class of a line and whether it is a common word, in one look at
// each '(' it holds.
int Classify(std::string_view line, bool* common) {
  int best = kClasses - 1;
  *common = false;
  for (std::size_t at = line.find('('); at != std::string_view::npos;
       at = line.find('(', at + 1)) {
    NoteMarker(line, at, &best, common);
  }
  return best;
}

// Calls f(i) for every i where `text` holds a line feed or a '(', in order:
// the only bytes the analysis looks at, found 16 at a time.
template <typename F>
void ForEachStop(std::string_view text, F&& f) {
  const char* const p = text.data();
  const std::size_t n = text.size();
  std::size_t i = 0;
#ifdef __SSE2__
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i paren = _mm_set1_epi8('(');
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    auto m = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, paren))));
    for (; m != 0; m &= m - 1)
      f(i + static_cast<std::size_t>(__builtin_ctz(m)));
  }
#endif
  for (; i < n; ++i) {
    if (p[i] == '\n' || p[i] == '(') f(i);
  }
}

}  // namespace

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

namespace {

// A line that may leave, with its first character, so that the choice
// never goes back to the dictionary's bytes.
struct Candidate {
  std::uint64_t key;
  std::int64_t first;
  std::uint32_t begin() const { return static_cast<std::uint32_t>(key); }
  std::uint32_t size() const { return ~static_cast<std::uint32_t>(key >> 32); }
  bool operator>(const Candidate& o) const { return key > o.key; }
};

Candidate MakeCandidate(std::size_t begin, std::size_t size,
                        std::int64_t first) {
  return {std::uint64_t{~static_cast<std::uint32_t>(size)} << 32 | begin,
          first};
}

// What the fit needs of the dictionary: its lines, how many lines begin
// with each first character, and the lines that may leave, by class, as
// keys that sort longest first and, of one length, earliest first.
// Each thread fills one; one cache line never holds two, or the threads'
// counts would bounce between their cores.
struct alignas(64) Analysis {
  std::size_t lines = 0;
  std::vector<std::uint32_t> with_first;
  std::array<std::vector<Candidate>, kClasses> candidates;
  std::size_t common_lines = 0;
};

// One pass over the stretch [begin, end) of the dictionary, which begins
// at a line start: a look at each line feed and each '('. `header`: the
// stretch begins with the first line, which always stays.
void Analyze(std::string_view dict, std::size_t begin, std::size_t end,
             bool classify, bool header, Analysis* a) {
  a->with_first.assign(kCharacterSlots, 0);
  // Most lines are candidates of the last class: room for them at once.
  if (classify) a->candidates[kClasses - 1].reserve((end - begin) / 64 + 1);
  int best = kClasses - 1;
  bool common = false;
  const auto end_line = [&](std::size_t stop) {
    ++a->lines;
    const std::int64_t first = FirstCharacter(dict.substr(begin, stop - begin));
    if (first >= 0) ++a->with_first[static_cast<std::size_t>(first)];
    if (classify) {
      a->common_lines += common;
      if (!common && !header) {
        a->candidates[static_cast<std::size_t>(best)].push_back(
            MakeCandidate(begin, stop - begin, first));
      }
      best = kClasses - 1;
      common = false;
      header = false;
    }
    begin = stop;
  };
  const std::string_view stretch = dict.substr(begin, end - begin);
  const std::size_t base = begin;
  ForEachStop(stretch, [&](std::size_t i) {
    if (stretch[i] == '\n') {
      end_line(base + i + 1);
    } else if (classify) {
      NoteMarker(dict, base + i, &best, &common);
    }
  });
  if (begin < end) end_line(end);
}

// The analysis of the whole dictionary, its stretches taken by threads of
// their own. Each stretch begins at a line start, so its lines are lines of
// the whole. A stretch is large: a thread costs more to start on a busy
// machine than a megabyte costs to scan.
Analysis AnalyzeAll(std::string_view dict, bool classify) {
  constexpr std::size_t kStretchBytes = 4 << 20;
  const int most =
      static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
  const std::vector<base::LineSlice> stretches =
      base::LineSlices(dict, most, kStretchBytes);
  const std::size_t threads = std::max<std::size_t>(stretches.size(), 1);
  std::vector<Analysis> parts(threads);
  base::RunOnThreads(threads, [&](std::size_t t, bool) {
    const base::LineSlice s =
        t < stretches.size() ? stretches[t] : base::LineSlice{0, dict.size()};
    Analyze(dict, s.begin, s.end, classify, t == 0, &parts[t]);
  });
  Analysis all = std::move(parts[0]);
  for (std::size_t t = 1; t < threads; ++t) {
    Analysis& p = parts[t];
    all.lines += p.lines;
    for (std::size_t k = 0; k < kCharacterSlots; ++k)
      all.with_first[k] += p.with_first[k];
    for (int c = 0; c < kClasses; ++c) {
      auto& to = all.candidates[static_cast<std::size_t>(c)];
      auto& from = p.candidates[static_cast<std::size_t>(c)];
      to.insert(to.end(), from.begin(), from.end());
    }
    all.common_lines += p.common_lines;
  }
  return all;
}

// The number of lines in `text`, the last one without a line feed counted.
std::size_t CountLines(std::string_view text) {
  std::size_t n = 0;
  for (const char c : text) n += c == '\n';
  return n + (!text.empty() && text.back() != '\n');
}

}  // namespace

FitPlan PlanFit(std::string_view dict, std::size_t limit) {
  FitPlan plan;
  Analysis a = AnalyzeAll(dict, dict.size() > limit);
  plan.lines = a.lines;
  plan.in_bytes = plan.out_bytes = dict.size();
  plan.common_lines = a.common_lines;
  // Lines kept so far, per first character.
  std::vector<std::uint32_t>& kept_with_first = a.with_first;
  for (std::uint32_t n : kept_with_first) plan.first_characters += n > 0;

  for (std::size_t c = 0; c < kClasses; ++c) {
    if (plan.out_bytes <= limit) break;
    // Usually few of a class leave: a heap gives them without sorting all.
    std::vector<Candidate>& list = a.candidates[c];
    const auto later = std::greater<Candidate>();
    std::make_heap(list.begin(), list.end(), later);
    for (auto end = list.end(); end != list.begin(); --end) {
      std::pop_heap(list.begin(), end, later);
      if (plan.out_bytes <= limit) break;
      const Candidate& next = *(end - 1);
      const Line l{next.begin(), next.size()};
      const std::int64_t first = next.first;
      if (first >= 0) {
        std::uint32_t& left = kept_with_first[static_cast<std::size_t>(first)];
        if (left == 1) continue;  // the last line of its first character
        --left;
      }
      plan.dropped.push_back(l);
      plan.out_bytes -= l.size;
      ++plan.dropped_lines[c];
      plan.dropped_bytes[c] += l.size;
    }
  }
  std::sort(plan.dropped.begin(), plan.dropped.end(),
            [](const Line& x, const Line& y) { return x.begin < y.begin; });
  for (std::uint32_t left : kept_with_first) {
    if (left > 0) ++plan.first_characters_kept;
  }
  plan.fits = plan.out_bytes <= limit;
  return plan;
}

FitPlan PlanPrefix(std::string_view dict, std::size_t limit) {
  FitPlan plan;
  plan.prefix = true;
  plan.lines = CountLines(dict);
  plan.in_bytes = plan.out_bytes = dict.size();
  if (dict.size() > limit) {
    // The last line feed within the limit ends the prefix.
    const std::size_t lf =
        limit == 0 ? std::string_view::npos : dict.rfind('\n', limit - 1);
    const std::size_t kept = lf == std::string_view::npos ? 0 : lf + 1;
    plan.out_bytes = kept;
    plan.dropped.push_back({static_cast<std::uint32_t>(kept),
                            static_cast<std::uint32_t>(dict.size() - kept)});
    plan.dropped_lines[3] = CountLines(dict.substr(kept));
    plan.dropped_bytes[3] = dict.size() - kept;
  }
  plan.fits = true;
  return plan;
}

std::vector<std::string_view> Pieces(std::string_view dict, const FitPlan& plan,
                                     bool dropped) {
  std::vector<std::string_view> out;
  if (dropped) {
    for (const Line& l : plan.dropped) {
      if (!out.empty() &&
          out.back().data() + out.back().size() == dict.data() + l.begin) {
        out.back() =
            std::string_view(out.back().data(), out.back().size() + l.size);
      } else {
        out.push_back(dict.substr(l.begin, l.size));
      }
    }
    return out;
  }
  std::size_t at = 0;  // the kept stretches lie between the dropped ones
  for (const Line& l : plan.dropped) {
    if (l.begin > at) out.push_back(dict.substr(at, l.begin - at));
    at = l.begin + l.size;
  }
  if (at < dict.size()) out.push_back(dict.substr(at));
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
  if (!plan.fits) {
    return base::Format(
        "fit-dictionary: %s cannot fit in %zu bytes: its first line, its %zu "
        "common words and a line for each of its %zu first characters come "
        "to %zu bytes, %zu too many\n",
        name, limit, plan.common_lines, plan.first_characters, plan.out_bytes,
        plan.out_bytes - limit);
  }
  if (plan.out_bytes == plan.in_bytes) {
    return base::Format(
        "fit-dictionary: %s fits already (%zu bytes, %zu lines): copied as it "
        "is\n",
        name, plan.in_bytes, plan.lines);
  }
  std::size_t dropped = 0;
  for (std::size_t n : plan.dropped_lines) dropped += n;
  std::string out = base::Format(
      "fit-dictionary: %s: %zu bytes in %zu lines, more than %zu\n", name,
      plan.in_bytes, plan.lines, limit);
  if (plan.prefix) {
    out += base::Format(
        "  cut after its last line feed within the limit: %zu lines (%zu "
        "bytes) left out\n",
        dropped, plan.in_bytes - plan.out_bytes);
  } else {
    out += base::Format("  left out %zu lines (%zu bytes):\n", dropped,
                        plan.in_bytes - plan.out_bytes);
    for (int c = 0; c < kClasses; ++c) {
      const auto i = static_cast<std::size_t>(c);
      out += base::Format("    %-36s %7zu lines %9zu bytes\n",
                          (std::string(kClassNames[c]) + ":").c_str(),
                          plan.dropped_lines[i], plan.dropped_bytes[i]);
    }
  }
  out += base::Format("  kept %zu lines, %zu bytes\n", plan.lines - dropped,
                      plan.out_bytes);
  if (!plan.prefix) {
    out += base::Format(
        "  kept every common word (%zu lines marked (P)) and every first "
        "character (%zu)\n",
        plan.common_lines, plan.first_characters_kept);
  }
  return out;
}

}  // namespace fit
