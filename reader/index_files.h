// Reading the two index files through their layouts (format/), and the
// dictionary lines their offsets lead to. Every value read from a file is
// checked before it is used: a damaged or foreign file gives an error naming
// the file and the reason, never a read outside it.
//
// EnglishIndex and JapaneseIndex read bytes they are given (a mapped file,
// or a test's string); the ...File classes map a file and check its table
// before they hand out its index.
#ifndef READER_INDEX_FILES_H_
#define READER_INDEX_FILES_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/mapped_file.h"
#include "base/status.h"

namespace lookix {

// "<name>: <why>", damaged.
base::Status FileFault(std::string_view name, const std::string& why);

class EnglishIndex {
 public:
  EnglishIndex() = default;
  // `bytes` named `name` in messages, both outliving it.
  EnglishIndex(std::string_view bytes, std::string_view name)
      : bytes_(bytes), name_(name) {}
  // Fails when the bytes are too short or not of the layout.
  static base::Status Check(std::string_view bytes, std::string_view name);
  // The offsets listed in bucket `bucket`, as they stand.
  base::Status Bucket(int bucket, std::vector<std::uint32_t>* offsets) const;
  std::string_view bytes() const { return bytes_; }
  std::string_view name() const { return name_; }

 private:
  std::string_view bytes_, name_;
};

struct KanjiRecord {
  std::uint32_t lead = 0;
  std::uint32_t next_lead = 0;  // the Lead of the record after it
  std::vector<std::uint32_t> lines;
};

struct KanaRange {
  std::uint32_t start, end;
};

class JapaneseIndex {
 public:
  JapaneseIndex() = default;
  JapaneseIndex(std::string_view bytes, std::string_view name)
      : bytes_(bytes), name_(name) {}
  static base::Status Check(std::string_view bytes, std::string_view name);
  // Record `key`, 0 to 6398, and the Lead of record key + 1.
  base::Status Kanji(int key, KanjiRecord* record) const;
  base::Status Kana(int group, std::vector<KanaRange>* ranges) const;
  std::string_view bytes() const { return bytes_; }
  std::string_view name() const { return name_; }

 private:
  base::Status Span(std::size_t entry, std::uint32_t* begin,
                    std::uint32_t* end) const;
  std::string_view bytes_, name_;
};

// An index file, mapped, whose table was checked when it was opened.
template <typename Index>
class IndexFile {
 public:
  base::Status Open(const std::string& path) {
    base::Status s = file_.Open(path, "");
    if (s.ok()) s = Index::Check(file_.bytes(), file_.path());
    if (s.ok()) index_ = Index(file_.bytes(), file_.path());
    return s;
  }
  const Index& index() const { return index_; }
  const base::MappedFile& file() const { return file_; }

 private:
  base::MappedFile file_;
  Index index_;
};

using EnglishIndexFile = IndexFile<EnglishIndex>;
using JapaneseIndexFile = IndexFile<JapaneseIndex>;

}  // namespace lookix

#endif  // READER_INDEX_FILES_H_
