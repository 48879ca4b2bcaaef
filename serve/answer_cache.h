// The answers a set of files gave, kept for the requests that ask again:
// the ones used last, up to a number of bytes. An answer is let go when
// that much newer ones came after it, and freed outside the lock, so a
// stream of new queries neither grows the server nor stalls the requests
// of other threads.
#ifndef SERVE_ANSWER_CACHE_H_
#define SERVE_ANSWER_CACHE_H_

#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace serve {

class AnswerCache {
 public:
  // Keeps answers (their keys and bodies) of up to `bytes` in all.
  explicit AnswerCache(std::size_t bytes) : budget_(bytes) {}

  // The answer kept under `key`, or null.
  std::shared_ptr<const std::string> Find(const std::string& key);
  // Keeps `body` under `key`; one larger than the whole budget is not kept.
  void Keep(const std::string& key, std::string body);

 private:
  struct Kept {
    std::string key;
    std::shared_ptr<const std::string> body;
  };
  static std::size_t Size(const Kept& k) {
    return k.key.size() + k.body->size();
  }

  const std::size_t budget_;
  std::mutex mutex_;
  std::list<Kept> order_;  // the one used last first
  std::unordered_map<std::string, std::list<Kept>::iterator> where_;
  std::size_t bytes_ = 0;
};

}  // namespace serve

#endif  // SERVE_ANSWER_CACHE_H_
