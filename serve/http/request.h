// An HTTP request as the transport read it, in the words the route table
// weighs it by: no socket, no parser, views of the bytes the transport
// keeps while the request is answered.
#ifndef SERVE_HTTP_REQUEST_H_
#define SERVE_HTTP_REQUEST_H_

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

namespace serve {

struct Request {
  std::string_view method;
  std::string_view target;  // as sent, %-escapes and all
  unsigned version = 11;    // HTTP/1.0 is 10, HTTP/1.1 11
  // The header's fields in order, names as sent.
  std::vector<std::pair<std::string_view, std::string_view>> fields;
  std::string_view body;  // read only where a route takes one
  // A body follows the header that was not read.
  bool body_unread = false;

  // The value of the first field named `name` (case aside), or empty.
  std::string_view Field(std::string_view name) const;
  // How many fields are named `name`.
  std::size_t Count(std::string_view name) const;
};

}  // namespace serve

#endif  // SERVE_HTTP_REQUEST_H_
