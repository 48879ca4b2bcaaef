// The Host of a request, as a server on a loopback address must weigh it.
//
// A request names the host it is meant for (RFC 9112, section 3.2): HTTP/1.1
// must name one, once, and a name is an authority's host and port, with no
// blank in it. A server on loopback answers pages and look-ups to a browser
// on this machine; a page of any other site that the browser runs could
// reach it too, by a name that resolves to 127.0.0.1 (DNS rebinding), and
// read the answers. Such a request names that other site's host: on a
// loopback listener, only loopback names and addresses (and those the
// server is told to allow) are answered.
#ifndef SERVE_HTTP_HOST_CHECK_H_
#define SERVE_HTTP_HOST_CHECK_H_

#include <string>
#include <string_view>
#include <vector>

namespace serve {

struct HostRule {
  bool loopback_only = true;         // the server listens on loopback alone
  std::vector<std::string> allowed;  // --allow-host: names also answered
};

enum class HostVerdict { kGood, kMalformed, kNotHere };

// `host`: the Host field's value. Its name is compared case aside.
HostVerdict CheckHost(std::string_view host, const HostRule& rule);

// Whether `address` (a listening address as given) is a loopback one.
bool IsLoopbackAddress(std::string_view address);

}  // namespace serve

#endif  // SERVE_HTTP_HOST_CHECK_H_
