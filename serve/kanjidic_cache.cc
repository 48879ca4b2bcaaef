/*
 * Hands out one shared open KANJIDIC, opened again under the lock once AfterRead() fails; a reader
 * already handed out lives while a caller holds it.
 */
#include "serve/kanjidic_cache.h"

namespace serve {

std::shared_ptr<const lookix::Kanjidic> KanjidicCache::Current(
    std::string* fault) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (current_ != nullptr && current_->AfterRead().ok()) return current_;
  current_.reset();
  auto fresh = std::make_shared<lookix::Kanjidic>();
  base::Status s = fresh->Open(path_);
  if (!s.ok()) {
    *fault = s.message();
    return nullptr;
  }
  current_ = std::move(fresh);
  return current_;
}

}  // namespace serve
