#include "serve/file_set_cache.h"

#include <unistd.h>

#include <cstdio>
#include <string_view>

#include "base/fnv.h"
#include "base/version.h"

namespace serve {

namespace {

// Whether a file of some part of `paths` is not there at all.
bool AnyFileMissing(const lookix::SetPaths& paths) {
  for (const lookix::DictionaryPaths& d : paths.dictionaries) {
    for (const lookix::PartPaths& p : d.parts) {
      for (const std::string* f :
           {&p.files.dictionary, &p.files.english, &p.files.japanese}) {
        if (::access(f->c_str(), F_OK) != 0) return true;
      }
    }
  }
  return false;
}

}  // namespace

std::string EntityTag(std::uint64_t identity) {
  // The version too: another server may answer the same files otherwise.
  const std::uint64_t named =
      base::Fnv1a().Number(identity).Bytes(base::kVersion).value();
  char tag[24];
  std::snprintf(tag, sizeof tag, "\"%016llx\"",
                static_cast<unsigned long long>(named));
  return tag;
}

base::Status FileSetCache::Open() {
  auto set = std::make_shared<FileSet>(paths_, answer_bytes_);
  base::Status s = set->files.OpenAll();
  set->etag = EntityTag(set->files.Identity());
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
  missing_ = !s.ok() && AnyFileMissing(paths_);
  if (s.ok()) {
    fresh->etag = EntityTag(fresh->files.Identity());
    reloads_.fetch_add(1, std::memory_order_relaxed);
    current_ = std::move(fresh);
    last_fault_.clear();
  } else if (s.message() != last_fault_) {
    last_fault_ = s.message();
    std::fputs(s.Line("LOOKIX").c_str(), log_);
  }
  return current_;
}

bool FileSetCache::Missing() {
  std::lock_guard<std::mutex> lock(mutex_);
  return missing_;
}

void FileSetCache::Invalidate(const std::shared_ptr<FileSet>& set) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (current_ == set) current_.reset();
}

}  // namespace serve
