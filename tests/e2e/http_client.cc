#include "tests/e2e/http_client.h"

#include <cctype>
#include <utility>

// Boost 1.74's Asio uses std::exchange without including <utility>, which
// the headers above include.
// clang-format off
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
// clang-format on

namespace testing_util {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

// The stream refers to ioc, so ioc is declared first and destroyed last.
struct HttpClient::Connection {
  int port;
  std::chrono::milliseconds timeout;
  net::io_context ioc;
  std::optional<beast::tcp_stream> stream;
  // A read may take in more than one reply needs; what is left over stays here for the next read
  // on the same connection.
  beast::flat_buffer buffer;

  bool Connect() {
    stream.emplace(ioc);
    stream->expires_after(timeout);
    beast::error_code ec;
    stream->connect(tcp::endpoint(net::ip::make_address("127.0.0.1"),
                                  static_cast<unsigned short>(port)),
                    ec);
    // Bytes left from the old connection must not be parsed as the start of a reply on the new
    // one.
    buffer.clear();
    return !ec;
  }

  std::optional<HttpReply> Once(const std::string& method,
                                const std::string& target,
                                const std::string& body) {
    if (!stream && !Connect()) return std::nullopt;
    http::request<http::string_body> req;
    req.method_string(method);
    req.target(target);
    req.version(11);
    req.set(http::field::host, "127.0.0.1");
    if (!body.empty()) {
      req.body() = body;
      req.set(http::field::content_type, "text/plain");
    }
    req.prepare_payload();
    beast::error_code ec;
    stream->expires_after(timeout);
    http::write(*stream, req, ec);
    if (ec) return std::nullopt;
    http::response_parser<http::string_body> parser;
    // 64 << 20 is 67108864 bytes; a longer body is an error and gives no reply.
    parser.body_limit(64 << 20);
    // A reply to HEAD may carry a Content-Length but has no body, so the parser must not wait for
    // one.
    parser.skip(method == "HEAD");
    http::read(*stream, buffer, parser, ec);
    if (ec) return std::nullopt;
    const auto& res = parser.get();
    HttpReply reply;
    reply.status = static_cast<int>(res.result_int());
    reply.body = res.body();
    for (const auto& field : res) {
      std::string name(field.name_string());
      for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      // When a header is repeated, the last value wins.
      reply.headers[name] = std::string(field.value());
    }
    if (!res.keep_alive()) stream.reset();
    return reply;
  }
};

std::string HttpReply::Header(const std::string& name) const {
  std::string lower = name;
  for (char& c : lower)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const auto it = headers.find(lower);
  return it == headers.end() ? std::string() : it->second;
}

HttpClient::HttpClient(int port, std::chrono::milliseconds timeout)
    : connection_(new Connection{port, timeout, {}, {}, {}}) {}
// Defined here because unique_ptr needs the complete Connection to delete it.
HttpClient::~HttpClient() = default;
HttpClient::HttpClient(HttpClient&&) noexcept = default;

std::optional<HttpReply> HttpClient::Send(const std::string& method,
                                          const std::string& target,
                                          const std::string& body) {
  // A connection the server closed since the last request: once more on a
  // new one.
  const bool reused = connection_->stream.has_value();
  // A failed connect also leaves the stream set, so the next Send counts it as reused and its
  // second try opens a new one.
  std::optional<HttpReply> reply = connection_->Once(method, target, body);
  if (!reply && reused) {
    connection_->stream.reset();
    reply = connection_->Once(method, target, body);
  }
  return reply;
}

std::optional<HttpReply> HttpClient::Get(const std::string& target) {
  return Send("GET", target);
}

std::optional<HttpReply> HttpClient::Head(const std::string& target) {
  return Send("HEAD", target);
}

// For example, the bytes BF E5 become "%BF%E5" and a blank becomes "%20", not "+".
std::string EncodeQuery(const std::string& s) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace testing_util
