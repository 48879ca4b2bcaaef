#include "fit/parts.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "base/status.h"
#include "fit/fit_dictionary.h"
#include "format/edict_encoding.h"

namespace fit {

namespace {

// Cuts `lines` (in order, none with the first line) into parts that each
// hold `head` and lines after it, as few as can and of about one size;
// false when one line and `head` exceed the limit.
bool CutInOrder(std::string_view dict, const std::vector<Line>& lines,
                std::string_view head, std::size_t limit,
                std::vector<Part>* parts, std::string* why) {
  if (lines.empty()) return true;
  const std::size_t room = limit - std::min(limit, head.size());
  std::size_t total = 0;
  for (const Line& l : lines) {
    if (l.size > room) {
      *why = base::Format(
          "its line at byte %u (%u bytes) and its first line exceed the %zu "
          "bytes an index addresses",
          l.begin, l.size, limit);
      return false;
    }
    total += l.size;
  }
  // As few parts as hold them, each filled to about one size; a part that
  // would pass the room makes one more.
  for (std::size_t n = (total + room - 1) / room;; ++n) {
    const std::size_t target = (total + n - 1) / n;
    std::vector<Part> cut;
    std::size_t at = 0;
    bool fits = true;
    while (at < lines.size() && fits) {
      Part part = {head};
      std::size_t size = head.size(), taken = 0;
      while (at < lines.size() && taken < target &&
             size + lines[at].size <= limit) {
        const Line& l = lines[at++];
        const std::string_view bytes = dict.substr(l.begin, l.size);
        // Lines next to each other make one stretch.
        if (part.size() > 1 &&
            part.back().data() + part.back().size() == bytes.data()) {
          part.back() = std::string_view(part.back().data(),
                                         part.back().size() + bytes.size());
        } else {
          part.push_back(bytes);
        }
        size += l.size;
        taken += l.size;
      }
      cut.push_back(std::move(part));
      fits = cut.size() <= n;
    }
    if (fits) {
      parts->insert(parts->end(), cut.begin(), cut.end());
      return true;
    }
  }
}

// Cuts the lines of `dict` from `begin` on, one after the other, into parts
// that each hold `head` and then lines, of about one size; the first part's
// head is the first line where it stands. False when a line and `head`
// exceed the limit.
bool CutRange(std::string_view dict, std::size_t begin, std::string_view head,
              std::size_t limit, std::vector<Part>* parts, std::string* why) {
  const std::size_t room = limit - std::min(limit, head.size());
  const std::size_t body = dict.size() - begin;
  const std::size_t n = (body + room - 1) / room;
  const std::size_t target = (body + n - 1) / n;
  for (std::size_t at = begin; at < dict.size();) {
    std::size_t cut = dict.size();
    if (dict.size() - at > room) {
      // The end of the line that the part's size reaches, or of the last
      // line that fits.
      std::size_t end = dict.find('\n', at + target - 1);
      if (end == std::string_view::npos || end + 1 - at > room)
        end = dict.rfind('\n', at + room - 1);
      if (end == std::string_view::npos || end < at) {
        *why = base::Format(
            "its line at byte %zu and its first line exceed the %zu bytes an "
            "index addresses",
            at, limit);
        return false;
      }
      cut = end + 1;
    }
    if (at == begin) {
      parts->push_back({dict.substr(0, cut)});
    } else {
      parts->push_back({head, dict.substr(at, cut - at)});
    }
    at = cut;
  }
  return true;
}

}  // namespace

bool CutParts(std::string_view dict, bool after_fit, std::vector<Part>* parts,
              std::string* why, std::size_t limit) {
  parts->clear();
  if (dict.size() <= limit) {
    parts->push_back({dict});
    return true;
  }
  const std::size_t lf = dict.find('\n');
  const std::string_view head =
      dict.substr(0, lf == std::string_view::npos ? dict.size() : lf + 1);
  if (after_fit) {
    const FitPlan plan = PlanFit(dict, limit);
    if (!plan.fits) {
      *why = Report(plan, "it", limit);
      return false;
    }
    parts->push_back(Pieces(dict, plan, false));
    return CutInOrder(dict, plan.dropped, head, limit, parts, why);
  }
  return CutRange(dict, head.size(), head, limit, parts, why);
}

namespace {

// Whether `line` (no line feed) is a headword, a blank and glosses between
// slashes, in EUC-JP: two-byte characters, half-width kana after 0x8E and
// the supplementary plane after 0x8F, among ASCII that is no control.
bool IsEdictLine(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.size() < 3 || line.back() != '/' ||
      line.find(" /") == std::string_view::npos)
    return false;
  const auto* p = reinterpret_cast<const unsigned char*>(line.data());
  const std::size_t n = line.size();
  for (std::size_t i = 0; i < n;) {
    // Eight bytes of ASCII at a time: most of a line is its glosses.
    std::uint64_t eight;
    if (i + 8 <= n) {
      std::memcpy(&eight, p + i, 8);
      // No high bit, and no byte below 0x20 (a control): adding 0x60 to
      // each carries into its high bit only from 0x20 up.
      if ((eight & 0x8080808080808080ull) == 0 &&
          ((eight + 0x6060606060606060ull) & 0x8080808080808080ull) ==
              0x8080808080808080ull) {
        i += 8;
        continue;
      }
    }
    const unsigned char b = p[i];
    const auto at = [&](std::size_t k) { return i + k < n ? p[i + k] : 0; };
    const auto cell = [](unsigned char c) { return c >= 0xA1 && c <= 0xFE; };
    if (b < 0x80) {
      if (b < 0x20 && b != '\t') return false;
      i += 1;
    } else if (b == 0x8E) {
      if (at(1) < 0xA1 || at(1) > 0xDF) return false;
      i += 2;
    } else if (b == 0x8F) {
      if (!cell(at(1)) || !cell(at(2))) return false;
      i += 3;
    } else {
      if (!cell(b) || !cell(at(1))) return false;
      i += 2;
    }
  }
  return true;
}

}  // namespace

bool LooksLikeEdict(std::string_view dict, const std::string& path,
                    std::string* why) {
  if (const format::EncodingGuess g = format::GuessEncoding(dict);
      g.encoding != format::Encoding::kEucJp) {
    *why = format::NotEucJp(path);
    return false;
  }
  // Lines spread evenly through it: a file of another kind, or in another
  // encoding, shows in any of them, and reading these takes a millisecond
  // where all of a large dictionary's would take tens.
  constexpr std::size_t kSampled = 20000;
  const std::size_t first_lf = dict.find('\n');
  const std::size_t body =
      first_lf == std::string_view::npos ? dict.size() : first_lf + 1;
  const std::size_t step =
      std::max<std::size_t>(1, (dict.size() - body) / kSampled);
  std::size_t lines = 0, bad = 0, first_bad = 0;
  for (std::size_t at = body; at < dict.size();) {
    const void* lf = std::memchr(dict.data() + at, '\n', dict.size() - at);
    const std::size_t end =
        lf == nullptr ? dict.size()
                      : static_cast<std::size_t>(static_cast<const char*>(lf) -
                                                 dict.data());
    ++lines;
    if (!IsEdictLine(dict.substr(at, end - at)) && bad++ == 0) first_bad = at;
    // On to the line that begins after the next step.
    if (end + 1 >= dict.size() || step == 1) {
      at = end + 1;
      continue;
    }
    const std::size_t next = std::max(end + 1, at + step);
    const void* after =
        next >= dict.size()
            ? nullptr
            : std::memchr(dict.data() + next - 1, '\n', dict.size() - next + 1);
    at = after == nullptr ? dict.size()
                          : static_cast<std::size_t>(
                                static_cast<const char*>(after) - dict.data()) +
                                1;
  }
  if (bad * 100 <= lines && lines > 0) return true;
  *why = lines == 0
             ? std::string("it holds no line after its first")
             : base::Format(
                   "it is not an EDICT dictionary in EUC-JP: %zu of %zu of "
                   "its lines read are no headword, blank and glosses between "
                   "slashes in EUC-JP, the first at byte %zu (a dictionary "
                   "in another encoding, convert with iconv -f ENCODING -t "
                   "EUC-JP %s > %s.euc)",
                   bad, lines, first_bad, path.c_str(), path.c_str());
  return false;
}

}  // namespace fit
