// lookix-serve: the look-up page and its API on a local HTTP port, run by
// `LOOKIX serve`. It serves nothing but the page and look-ups in its three
// files, and opens them again when a build has replaced them.
#include <httplib.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>

#include "base/status.h"
#include "lookix/file_choice.h"
#include "serve/api.h"
#include "serve/file_set_cache.h"
#include "serve/page_files.h"

namespace serve {
namespace {

using lookix::ChooseFiles;
using lookix::FilePaths;
using lookix::NamedFiles;
using lookix::SystemIndexDir;

struct ServeOptions {
  NamedFiles named;
  FilePaths files;  // as chosen once the options are read
  std::string address = "127.0.0.1";
  int port = 8080;
};

int UsageError(const std::string& what) {
  std::fprintf(stderr, "LOOKIX: serve: %s\nTry 'LOOKIX --help'.\n",
               what.c_str());
  return 2;
}

// -1 when the options are good, else the exit status. argv[1] is "serve".
int Parse(int argc, char** argv, ServeOptions* o) {
  for (int i = 2; i < argc; ++i) {
    std::string_view a = argv[i];
    if (a == "-h" || a == "--help") {
      std::fputs(
          "Usage: LOOKIX serve [-d DICT] [-e FILE] [-j FILE] [--port N] "
          "[--listen ADDR]\n"
          "Serves the look-up page on http://127.0.0.1:8080/ (see LOOKIX "
          "--help).\n",
          stdout);
      return std::fflush(stdout) == 0 ? 0 : 2;
    }
    if (i + 1 >= argc) {
      return UsageError(a == "-d" || a == "-e" || a == "-j" || a == "--port" ||
                                a == "--listen"
                            ? "option " + std::string(a) + " needs a value"
                            : "unknown option " + std::string(a));
    }
    std::string value = argv[++i];
    if (a == "-d") {
      o->named.dictionary = value;
    } else if (a == "-e") {
      o->named.english = value;
    } else if (a == "-j") {
      o->named.japanese = value;
    } else if (a == "--listen") {
      o->address = value;
    } else if (a == "--port") {
      char* end = nullptr;
      long port = std::strtol(value.c_str(), &end, 10);
      if (value.empty() || *end != '\0' || port < 0 || port > 65535)
        return UsageError("--port takes a number from 0 to 65535");
      o->port = static_cast<int>(port);
    } else {
      return UsageError("unknown option " + std::string(a));
    }
  }
  o->files = ChooseFiles(o->named, SystemIndexDir());
  return -1;
}

bool IsLoopback(const std::string& address) {
  return address.rfind("127.", 0) == 0 || address == "::1" ||
         address == "localhost";
}

void Json(httplib::Response& res, int status, const std::string& body) {
  res.status = status;
  res.set_content(body, "application/json; charset=utf-8");
}

void Routes(httplib::Server& server, FileSetCache& library) {
  const auto page = [](std::string_view bytes, const char* type) {
    return [bytes, type](const httplib::Request&, httplib::Response& res) {
      res.set_content(bytes.data(), bytes.size(), type);
      res.set_header("Cache-Control", "no-cache");
    };
  };
  server.Get("/", page(kIndexHtml, "text/html; charset=utf-8"));
  server.Get("/page.css", page(kPageCss, "text/css; charset=utf-8"));
  server.Get("/page.js", page(kPageJs, "text/javascript; charset=utf-8"));
  server.Get("/api/lookup",
             [&library](const httplib::Request& req, httplib::Response& res) {
               auto param = [&req](const char* name) -> const std::string* {
                 auto it = req.params.find(name);
                 return it == req.params.end() ? nullptr : &it->second;
               };
               std::shared_ptr<FileSet> g = library.Current();
               if (g == nullptr) return Json(res, 503, ErrorJson(kRebuilding));
               std::string key;
               for (const char* name : {"q", "contains", "limit"}) {
                 const std::string* value = param(name);
                 key += value == nullptr ? std::string("\x01") : *value;
                 key += '\0';
               }
               if (auto kept = g->Find(key)) return Json(res, 200, *kept);
               ApiAnswer answer = AnswerLookup(param("q"), param("contains"),
                                               param("limit"), g->files);
               if (answer.status == 503) {
                 std::fputs(answer.fault.c_str(), stderr);
                 library.Invalidate(g);
               }
               if (answer.status == 200) g->Keep(key, answer.body);
               Json(res, answer.status, answer.body);
             });
  const auto not_allowed = [](const httplib::Request&, httplib::Response& res) {
    res.set_header("Allow", "GET, HEAD");
    Json(res, 405, ErrorJson("only GET and HEAD are served"));
  };
  server.Post(".*", not_allowed);
  server.Put(".*", not_allowed);
  server.Patch(".*", not_allowed);
  server.Delete(".*", not_allowed);
  server.Options(".*", not_allowed);
  // Every error has a JSON body; the library's own (a bad request line, an
  // unknown path) gets one here, and a handler's answer is kept as it is.
  server.set_error_handler(httplib::Server::HandlerWithResponse(
      [](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Handled;
        Json(res, res.status,
             ErrorJson(res.status == 404 ? "there is nothing at this path"
                       : res.status == 400
                           ? "the request is not one this server "
                             "understands"
                           : "the request failed"));
        return httplib::Server::HandlerResponse::Handled;
      }));
}

int Main(int argc, char** argv) {
  ServeOptions o;
  if (int status = Parse(argc, argv, &o); status >= 0) return status;
  FileSetCache library(o.files, stderr);
  base::Status s = library.Open();
  if (!s.ok()) {
    std::fputs(s.message().c_str(), stderr);
    return 2;
  }

  // SIGINT and SIGTERM wait for a thread of their own, which stops the
  // server: nothing runs inside a signal handler.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  ::signal(SIGPIPE, SIG_IGN);

  httplib::Server server;
  const unsigned cores = std::thread::hardware_concurrency();
  const std::size_t threads = std::clamp<std::size_t>(2 * cores, 16, 64);
  server.new_task_queue = [threads] {
    return new httplib::ThreadPool(threads);
  };
  server.set_keep_alive_max_count(1000);
  // Headers and body go in separate writes: without this, each answer
  // waits for the client's delayed acknowledgement.
  server.set_tcp_nodelay(true);
  server.set_payload_max_length(1 << 16);
  server.set_default_headers({{"X-Content-Type-Options", "nosniff"},
                              {"Content-Security-Policy", "default-src 'self'"},
                              {"Referrer-Policy", "no-referrer"}});
  Routes(server, library);

  int port = o.port;
  bool bound = port == 0 ? (port = server.bind_to_any_port(o.address)) > 0
                         : server.bind_to_port(o.address, port);
  if (!bound) {
    std::fprintf(stderr, "LOOKIX: serve: can't listen on %s port %d: %s\n",
                 o.address.c_str(), o.port, std::strerror(errno));
    return 2;
  }
  if (!IsLoopback(o.address)) {
    std::fprintf(stderr,
                 "LOOKIX: warning: listening on %s: the page is reachable "
                 "from other machines\n",
                 o.address.c_str());
  }
  const bool v6 = o.address.find(':') != std::string::npos;
  std::printf("LOOKIX: serving %s at http://%s%s%s:%d/\n",
              o.files.dictionary.c_str(), v6 ? "[" : "", o.address.c_str(),
              v6 ? "]" : "", port);
  if (std::fflush(stdout) != 0) return 2;

  std::atomic<bool> over{false};
  std::thread stopper([&server, &stop_signals, &over] {
    int sig = 0;
    sigwait(&stop_signals, &sig);
    // A stop before the server runs would be lost on it: wait for it.
    while (!server.is_running() && !over)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    server.stop();
  });
  bool listened = server.listen_after_bind();
  over = true;
  if (!listened) {
    // The server stopped on its own: wake the thread that waits for a signal.
    pthread_kill(stopper.native_handle(), SIGTERM);
  }
  stopper.join();
  return 0;
}

}  // namespace
}  // namespace serve

int main(int argc, char** argv) { return serve::Main(argc, argv); }
