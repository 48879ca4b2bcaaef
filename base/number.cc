#include "base/number.h"

#include <charconv>

namespace base {

bool ParseNumber(std::string_view text, long low, long high, long* n) {
  // from_chars takes a minus sign, which no number here has.
  if (text.empty() || text.front() < '0' || text.front() > '9') return false;
  long value = 0;
  const char* end = text.data() + text.size();
  const auto [p, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || p != end || value < low || value > high)
    return false;
  *n = value;
  return true;
}

}  // namespace base
