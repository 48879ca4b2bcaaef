// KANJIDIC as the server reads it: opened once, kept open, and opened again
// when the file on disk is no longer the one opened. Optional: without the
// file the server answers everything else.
#ifndef SERVE_KANJIDIC_CACHE_H_
#define SERVE_KANJIDIC_CACHE_H_

#include <memory>
#include <mutex>
#include <string>

#include "kanjidic/kanjidic.h"

namespace serve {

class KanjidicCache {
 public:
  explicit KanjidicCache(std::string path) : path_(std::move(path)) {}

  // The file in force, opened again when it changed; null when it cannot
  // be opened, with why in *fault. Safe on many threads.
  std::shared_ptr<const lookix::Kanjidic> Current(std::string* fault);

 private:
  const std::string path_;
  std::mutex mutex_;
  std::shared_ptr<const lookix::Kanjidic> current_;
};

}  // namespace serve

#endif  // SERVE_KANJIDIC_CACHE_H_
