// A plain HTTP client for the server's tests: one keep-alive connection,
// opened again when the server closed it.
#ifndef TESTS_E2E_HTTP_CLIENT_H_
#define TESTS_E2E_HTTP_CLIENT_H_

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace testing_util {

struct HttpReply {
  int status = 0;
  std::string body;
  std::map<std::string, std::string> headers;  // names in lower case
  // The value of header `name` (any case), or empty.
  std::string Header(const std::string& name) const;
};

class HttpClient {
 public:
  explicit HttpClient(
      int port, std::chrono::milliseconds timeout = std::chrono::seconds(10));
  ~HttpClient();
  HttpClient(HttpClient&&) noexcept;

  // The reply, or nothing when the server gave none.
  std::optional<HttpReply> Get(const std::string& target);
  std::optional<HttpReply> Head(const std::string& target);
  std::optional<HttpReply> Send(const std::string& method,
                                const std::string& target,
                                const std::string& body = "");

 private:
  struct Connection;
  std::unique_ptr<Connection> connection_;
};

// `s` as a query parameter's value: every byte but the unreserved ones
// %-escaped.
std::string EncodeQuery(const std::string& s);

}  // namespace testing_util

#endif  // TESTS_E2E_HTTP_CLIENT_H_
