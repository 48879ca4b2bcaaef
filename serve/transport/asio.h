// Boost.Asio and Beast as the transport includes them, with its short names.
#ifndef SERVE_TRANSPORT_ASIO_H_
#define SERVE_TRANSPORT_ASIO_H_

// Boost 1.74's Asio uses std::exchange without including <utility>.
// clang-format off
#include <utility>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
// clang-format on

namespace serve {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

}  // namespace serve

#endif  // SERVE_TRANSPORT_ASIO_H_
