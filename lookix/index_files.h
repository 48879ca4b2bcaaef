// Reading the two index files through their layout, and the dictionary
// lines their offsets lead to. Every value read from a file is checked
// before it is used: a damaged or foreign file gives an error naming the
// file and the reason, never a read outside it.
#ifndef LOOKIX_INDEX_FILES_H_
#define LOOKIX_INDEX_FILES_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lookix/mapped_file.h"
#include "store/status.h"

namespace lookix {

// The piece of the dictionary that begins at `offset` as the builders cut
// it: up to and including its line feed, at most 1023 bytes.
std::string_view PieceAt(std::string_view dict, std::uint32_t offset);
// The text from `offset` up to and including the next line feed.
std::string_view LineAt(std::string_view dict, std::uint32_t offset);

// The headword of a piece: its bytes up to the first blank or line end.
std::string_view Headword(std::string_view piece);
// The reading of a piece: from the byte after '[' up to ']' or line end;
// empty when the piece has none.
std::string_view Reading(std::string_view piece);

class EnglishIndexFile {
 public:
  // Fails when the file is missing, too short or not of the layout.
  store::Status Open(const std::string& path);
  // The offsets listed in bucket `bucket`, as they stand.
  store::Status Bucket(int bucket, std::vector<std::uint32_t>* offsets) const;
  const MappedFile& file() const { return file_; }

 private:
  MappedFile file_;
};

struct KanjiRecord {
  std::uint32_t lead = 0;
  std::uint32_t next_lead = 0;  // the Lead of the record after it
  std::vector<std::uint32_t> lines;
};

struct KanaRange {
  std::uint32_t start, end;
};

class JapaneseIndexFile {
 public:
  store::Status Open(const std::string& path);
  // Record `key`, 0 to 6398, and the Lead of record key + 1.
  store::Status Kanji(int key, KanjiRecord* record) const;
  store::Status Kana(int group, std::vector<KanaRange>* ranges) const;
  const MappedFile& file() const { return file_; }

 private:
  store::Status Span(std::size_t entry, std::uint32_t* begin,
                     std::uint32_t* end) const;
  MappedFile file_;
};

// The table entry `i` of a mapped index, unbiased.
std::uint32_t TableEntry(std::string_view file, std::size_t i);

}  // namespace lookix

#endif  // LOOKIX_INDEX_FILES_H_
