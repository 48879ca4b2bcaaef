#include "serve/file_set_cache.h"

namespace serve {

base::Status FileSetCache::Open() {
  auto set = std::make_shared<FileSet>(paths_, answer_bytes_);
  base::Status s = set->files.OpenAll();
  std::lock_guard<std::mutex> lock(mutex_);
  if (s.ok()) current_ = std::move(set);
  return s;
}

std::shared_ptr<FileSet> FileSetCache::Current() {
  std::shared_ptr<FileSet> set;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    set = current_;
  }
  // The files are looked at without the lock: requests go on in parallel.
  if (set != nullptr && !set->files.Outdated()) return set;
  std::lock_guard<std::mutex> lock(mutex_);
  if (current_ != set) return current_;  // another request opened them again
  current_.reset();
  auto fresh = std::make_shared<FileSet>(paths_, answer_bytes_);
  base::Status s = fresh->files.OpenAll();
  if (s.ok()) {
    current_ = std::move(fresh);
    last_fault_.clear();
  } else if (s.message() != last_fault_) {
    last_fault_ = s.message();
    std::fputs(s.message().c_str(), log_);
  }
  return current_;
}

void FileSetCache::Invalidate(const std::shared_ptr<FileSet>& set) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (current_ == set) current_.reset();
}

}  // namespace serve
