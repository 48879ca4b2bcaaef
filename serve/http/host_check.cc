/*
 * Splits a Host value into name and port, checks the syntax of both, and only then weighs the
 * lower-cased name against the loopback names and the allowed list. Nothing is resolved: the
 * verdict rests on the text alone. The HTTP session answers kMalformed with 400 and kNotHere with
 * 421.
 */
#include "serve/http/host_check.h"

#include <algorithm>
#include <cctype>

#include "base/number.h"

namespace serve {

namespace {

// The characters of a reg-name or an IPv4 address (RFC 3986, section 3.2.2):
// unreserved, sub-delims and %-escapes.
bool IsNameChar(char c) {
  // The cast matters: a negative char passed to isalnum is undefined behaviour.
  return std::isalnum(static_cast<unsigned char>(c)) ||
         std::string_view("-._~!$&'()*+,;=%").find(c) != std::string_view::npos;
}

bool IsIpv6Char(char c) {
  return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// 127.0.0.0/8, written as four numbers.
bool IsLoopbackIpv4(std::string_view name) {
  if (!name.starts_with("127.")) return false;
  int parts = 0;
  while (!name.empty()) {
    const std::size_t dot = name.find('.');
    long n = 0;
    if (!base::ParseNumber(name.substr(0, dot), 0, 255, &n)) return false;
    ++parts;
    if (dot == std::string_view::npos) break;
    name.remove_prefix(dot + 1);
  }
  // Short forms fail here: "127.1" counts two parts.
  return parts == 4;
}

bool IsLoopbackName(std::string_view name) {
  return name == "localhost" || name.ends_with(".localhost") ||
         name == "[::1]" || IsLoopbackIpv4(name);
}

}  // namespace

HostVerdict CheckHost(std::string_view host, const HostRule& rule) {
  // The name, and the port after it.
  std::string_view name = host, port;
  if (host.starts_with('[')) {
    const std::size_t close = host.find(']');
    if (close == std::string_view::npos) return HostVerdict::kMalformed;
    // The brackets stay in the name, as IsLoopbackName expects: "[::1]:80" gives "[::1]" and
    // ":80".
    name = host.substr(0, close + 1);
    port = host.substr(close + 1);
    if (!std::all_of(name.begin() + 1, name.end() - 1, IsIpv6Char) ||
        name.size() < 3)
      return HostVerdict::kMalformed;
  } else {
    // The port keeps its colon: "localhost:80" gives "localhost" and ":80". An unbracketed "::1"
    // leaves an empty name, so it is malformed.
    const std::size_t colon = host.find(':');
    name = host.substr(0, colon);
    port = colon == std::string_view::npos ? std::string_view()
                                           : host.substr(colon);
    if (name.empty() || !std::all_of(name.begin(), name.end(), IsNameChar))
      return HostVerdict::kMalformed;
  }
  long n = 0;
  // The port may be empty after its colon.
  if (!port.empty() &&
      (port.front() != ':' ||
       (port.size() > 1 && !base::ParseNumber(port.substr(1), 0, 65535, &n))))
    return HostVerdict::kMalformed;
  // Without the loopback rule any well-formed host passes, and `allowed` is not consulted.
  if (!rule.loopback_only) return HostVerdict::kGood;
  const std::string lower = Lower(name);
  if (IsLoopbackName(lower)) return HostVerdict::kGood;
  for (const std::string& allowed : rule.allowed) {
    // Compared with the name alone, so an entry written with a port never matches.
    if (Lower(allowed) == lower) return HostVerdict::kGood;
  }
  return HostVerdict::kNotHere;
}

// Takes IPv6 without brackets, unlike a Host name.
bool IsLoopbackAddress(std::string_view address) {
  return IsLoopbackIpv4(address) || address == "::1" || address == "localhost";
}

}  // namespace serve
