#include "serve/file_set_cache.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string_view>
#include <thread>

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

// Whether a file of `paths`, or their SET, is not there at all.
bool SetMissing(const lookix::SetPaths& paths) {
  return AnyFileMissing(paths) ||
         (!paths.lone() &&
          base::StampOf(paths.folder + lookix::kSetFileName).size < 0);
}

// How often, and how far apart, a set gone missing is looked for again.
constexpr int kSwapTries = 10;
constexpr auto kSwapPause = std::chrono::milliseconds(5);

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

bool FileSetCache::SetChanged(const FileSet& set) const {
  return !paths_.lone() &&
         base::StampOf(paths_.folder + lookix::kSetFileName) != set.set_stamp;
}

std::shared_ptr<FileSet> FileSetCache::OpenFresh(base::Status* s) {
  *s = base::Status::Ok();
  base::FileStamp stamp;
  if (!paths_.lone()) {
    // The stamp first: a SET replaced while it is read is read again.
    stamp = base::StampOf(paths_.folder + lookix::kSetFileName);
    lookix::SetPaths now;
    *s = lookix::ReadSet(paths_.folder, &now);
    if (!s->ok()) return nullptr;
    paths_ = std::move(now);
  }
  auto set = std::make_shared<FileSet>(paths_, answer_bytes_);
  *s = set->files.OpenAll();
  if (!s->ok()) return nullptr;
  set->set_stamp = stamp;
  set->etag = EntityTag(set->files.Identity());
  return set;
}

base::Status FileSetCache::Open() {
  std::lock_guard<std::mutex> lock(mutex_);
  base::Status s = base::Status::Ok();
  std::shared_ptr<FileSet> set = OpenFresh(&s);
  if (s.ok()) current_ = std::move(set);
  return s;
}

std::shared_ptr<FileSet> FileSetCache::Current() {
  std::shared_ptr<FileSet> set;
  bool changed = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    set = current_;
    changed = set != nullptr && SetChanged(*set);
  }
  // The files are looked at without the lock: requests go on in parallel.
  if (set != nullptr && !changed && !set->files.Outdated()) return set;
  std::lock_guard<std::mutex> lock(mutex_);
  if (current_ != set) return current_;  // another request opened them again
  current_.reset();
  base::Status s = base::Status::Ok();
  std::shared_ptr<FileSet> fresh = OpenFresh(&s);
  // A build swaps a set's folder for the new one in two renames: a set
  // that went missing a moment ago is looked for again a few times, so
  // that the requests of that moment find the new set.
  for (int again = 0;
       set != nullptr && !s.ok() && SetMissing(paths_) && again < kSwapTries;
       ++again) {
    std::this_thread::sleep_for(kSwapPause);
    fresh = OpenFresh(&s);
  }
  missing_ = !s.ok() && SetMissing(paths_);
  if (s.ok()) {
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
