/*
 * Holds answers in a list, the last used at the front, with a map from key to list node; one mutex
 * guards both and the byte count.
 */
#include "serve/answer_cache.h"

namespace serve {

std::shared_ptr<const std::string> AnswerCache::Find(const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = where_.find(key);
  if (it == where_.end()) return nullptr;
  // Splicing moves the node itself, so the iterator in where_ stays good.
  order_.splice(order_.begin(), order_, it->second);
  return it->second->body;
}

void AnswerCache::Keep(const std::string& key, std::string body) {
  Kept kept{key, std::make_shared<const std::string>(std::move(body))};
  if (Size(kept) > budget_) return;
  // Freed after the lock is let go.
  std::list<Kept> gone;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (auto it = where_.find(key); it != where_.end()) {
      bytes_ -= Size(*it->second);
      gone.splice(gone.end(), order_, it->second);
      where_.erase(it);
    }
    bytes_ += Size(kept);
    order_.push_front(std::move(kept));
    where_.emplace(order_.front().key, order_.begin());
    // The new answer fits the budget by itself, so the loop ends before it reaches the front.
    while (bytes_ > budget_) {
      auto last = std::prev(order_.end());
      bytes_ -= Size(*last);
      where_.erase(last->key);
      gone.splice(gone.end(), order_, last);
    }
  }
}

}  // namespace serve
