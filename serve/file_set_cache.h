// The files the server's answers come from, kept open and opened again when
// a build replaces them, with the answers each set of files gave.
#ifndef SERVE_FILE_SET_CACHE_H_
#define SERVE_FILE_SET_CACHE_H_

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

#include "base/mapped_file.h"
#include "base/status.h"
#include "query/suggest.h"
#include "reader/dictionary_set.h"
#include "reader/file_choice.h"
#include "serve/answer_cache.h"

namespace serve {

// One opening of the set's files (each part's dictionary and its two
// indexes), and the answers given from it: an answer is a function of the
// files and the request alone, so the answers of a set are kept, up to a
// number of bytes, and go with it.
struct FileSet {
  FileSet(const lookix::SetPaths& paths, std::size_t answer_bytes)
      : files(paths), answers(answer_bytes) {}
  lookix::DictionarySet files;
  AnswerCache answers;
  // The nearest words to a query that finds nothing, read from `files`
  // when first needed.
  lookix::SuggesterOnce suggestions;
  // Whether the server's log has been told that a file of the set is
  // damaged: once is enough.
  std::atomic<bool> damage_told{false};
  // Whether it has been told that the files changed under a look-up.
  std::atomic<bool> change_told{false};
  // Whether it has been told that a part of the set is missing.
  std::atomic<bool> missing_told{false};
  // SET's stamp when the set was read (a set's, not a lone dictionary's).
  base::FileStamp set_stamp;
  // The entity tag of every answer made from these files: it names them,
  // so that other files, or another version of the server, give another.
  std::string etag;
};

// The entity tag of answers from files whose identity is `identity`.
std::string EntityTag(std::uint64_t identity);

// A request takes the set in force; when one of the files on disk is no
// longer the one opened, or the set's SET is no longer the one read (a
// rebuild with parts or dictionaries added or taken away), the next request
// reads SET again and opens them all again, and until they agree (a build is
// rewriting them) there is no set. Sets in use by a request stay open until
// it is done. Safe on many threads.
class FileSetCache {
 public:
  // Faults met when the files are opened again go to `log`, each once.
  // Each set keeps answers of up to `answer_bytes`.
  FileSetCache(const lookix::SetPaths& paths, std::FILE* log,
               std::size_t answer_bytes = kAnswerBytes)
      : paths_(paths), log_(log), answer_bytes_(answer_bytes) {}

  // What a server's set keeps: the answers of a few thousand queries.
  static constexpr std::size_t kAnswerBytes = 64 << 20;

  // Opens the files the first time: the fault when they cannot be opened
  // or do not agree.
  base::Status Open();
  // The set in force, opened again when a file changed; null while the
  // files do not agree, or are not there.
  std::shared_ptr<FileSet> Current();
  // Whether, when Current() last found no set, a file was not there at all
  // (rather than there but not agreeing with the others: a build under
  // way).
  bool Missing();
  // A look-up found a file of `set` changed under it: open them all again.
  void Invalidate(const std::shared_ptr<FileSet>& set);
  // How many times the files were opened again after a change.
  std::uint64_t reloads() const {
    return reloads_.load(std::memory_order_relaxed);
  }

 private:
  // Whether SET is no longer the one `set` was read from.
  bool SetChanged(const FileSet& set) const;
  // A fresh opening of the set as SET describes it now.
  std::shared_ptr<FileSet> OpenFresh(base::Status* s);

  lookix::SetPaths paths_;  // as SET last described them; under mutex_
  std::FILE* const log_;
  const std::size_t answer_bytes_;
  std::mutex mutex_;
  std::shared_ptr<FileSet> current_;
  std::string last_fault_;
  bool missing_ = false;
  std::atomic<std::uint64_t> reloads_{0};
};

}  // namespace serve

#endif  // SERVE_FILE_SET_CACHE_H_
