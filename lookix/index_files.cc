/*
 * Reads single records of the English and Japanese index files, and pieces, lines, headwords and
 * readings of the dictionary text. Open() goes through OpenIndex(), which makes sure that the
 * offset table is present; the look-ups rely on that and must come after a successful Open(). Each
 * look-up takes two neighbouring table entries as the bounds of its record, checks them, and only
 * then decodes. A bad span gives an error Status naming the file.
 */
#include "lookix/index_files.h"

#include <cstring>

#include "glosix/english_index.h"
#include "kantix/japanese_index.h"
#include "store/coding.h"
#include "store/layout.h"
#include "store/line_reader.h"

namespace lookix {

namespace {

const std::uint8_t* Bytes(std::string_view s) {
  return reinterpret_cast<const std::uint8_t*>(s.data());
}

store::Status Damaged(const std::string& path, const std::string& why) {
  return store::Status::Error(
      store::Format("LOOKIX: %s: %s\n", path.c_str(), why.c_str()));
}

void Offsets(std::string_view file, std::uint32_t begin, std::uint32_t end,
             std::vector<std::uint32_t>* out) {
  out->clear();
  // Offsets are 3 bytes each: a span from 100 to 106 gives those at 100 and 103. The bounds are
  // not checked against the file here, so the callers do that first.
  for (std::uint32_t at = begin; at + 3 <= end; at += 3) {
    out->push_back(store::DecodeFixed24(Bytes(file) + at));
  }
}

// Checks what every look-up relies on: the table is there and its first
// entry points just past it.
store::Status OpenIndex(MappedFile& file, const std::string& path,
                        std::size_t entries, const char* kind) {
  store::Status s = file.Open(path);
  if (!s.ok()) return s;
  const std::size_t table = 4 * entries;
  if (file.size() < table) {
    return Damaged(
        path, store::Format(
                  "too short for %s index: %zu bytes, its table alone is %zu",
                  kind, file.size(), table));
  }
  // Tells one kind of index from another as long as their tables differ in length, since entry 0
  // must equal the table's size in bytes.
  if (TableEntry(file.bytes(), 0) != table) {
    return Damaged(
        path, store::Format(
                  "not %s index: its table does not begin with the offset %zu",
                  kind, table));
  }
  return store::Status::Ok();
}

}  // namespace

// Entries are 4 bytes wide and stored with a bias, which is removed here. There is no bounds
// check: the caller must know that the file holds entry i.
std::uint32_t TableEntry(std::string_view file, std::size_t i) {
  return store::UnbiasedOffset(store::DecodeFixed32(Bytes(file) + 4 * i));
}

// Gives the piece as the line reader cuts it, which need not be the whole line; LineAt() goes on
// to the line feed. Both return an empty view for an offset at or past the end.
std::string_view PieceAt(std::string_view dict, std::uint32_t offset) {
  if (offset >= dict.size()) return {};
  std::string_view rest = dict.substr(offset);
  return rest.substr(0, store::PieceLength(rest));
}

std::string_view LineAt(std::string_view dict, std::uint32_t offset) {
  if (offset >= dict.size()) return {};
  std::string_view rest = dict.substr(offset);
  std::size_t lf = rest.find('\n');
  return lf == std::string_view::npos ? rest : rest.substr(0, lf + 1);
}

std::string_view Headword(std::string_view piece) {
  std::size_t end = piece.find_first_of(" \n");
  return end == std::string_view::npos ? piece : piece.substr(0, end);
}

// Ends at the closing bracket, or at the line feed when the bracket is absent, so a reading never
// runs into the next line.
std::string_view Reading(std::string_view piece) {
  std::size_t at = kantix::FindReading(piece);
  if (at == kantix::kNoReading) return {};
  std::string_view rest = piece.substr(at);
  std::size_t end = rest.find_first_of("]\n");
  return end == std::string_view::npos ? rest : rest.substr(0, end);
}

store::Status EnglishIndexFile::Open(const std::string& path) {
  return OpenIndex(file_, path, glosix::kEnglishTableEntries, "an English");
}

store::Status EnglishIndexFile::Bucket(
    int bucket, std::vector<std::uint32_t>* offsets) const {
  std::string_view f = file_.bytes();
  std::uint32_t begin = TableEntry(f, static_cast<std::size_t>(bucket));
  std::uint32_t end = TableEntry(f, static_cast<std::size_t>(bucket) + 1);
  // begin > end is tested before the subtraction, which is unsigned and would otherwise wrap. On
  // an error `offsets` keeps its old contents, as it is cleared only in Offsets().
  if (begin > end || end > f.size() || begin < glosix::kEnglishDataStart ||
      (end - begin) % 3 != 0) {
    return Damaged(
        file_.path(),
        store::Format("damaged: table entries %d and %d do not bound a list",
                      bucket, bucket + 1));
  }
  Offsets(f, begin, end, offsets);
  return store::Status::Ok();
}

store::Status JapaneseIndexFile::Open(const std::string& path) {
  return OpenIndex(file_, path, kantix::kJapaneseTableEntries, "a Japanese");
}

store::Status JapaneseIndexFile::Span(std::size_t entry, std::uint32_t* begin,
                                      std::uint32_t* end) const {
  std::string_view f = file_.bytes();
  *begin = TableEntry(f, entry);
  *end = TableEntry(f, entry + 1);
  // Serves kanji records and kana groups alike, so the lower bound is the start of the kanji
  // section. It needs entry + 1 to be in the table.
  if (*begin > *end || *end > f.size() || *begin < kantix::kKanjiSectionStart) {
    return Damaged(
        file_.path(),
        store::Format(
            "damaged: table entries %zu and %zu do not bound a record", entry,
            entry + 1));
  }
  return store::Status::Ok();
}

// Also reads the record after `key`, because next_lead is stored there. That record may be a Lead
// alone, so it needs only 3 bytes. A record of 9 bytes gives a Lead and two lines. `record` is not
// touched on an error.
store::Status JapaneseIndexFile::Kanji(int key, KanjiRecord* record) const {
  std::uint32_t begin, end, next_begin, next_end;
  store::Status s = Span(static_cast<std::size_t>(key), &begin, &end);
  if (s.ok())
    s = Span(static_cast<std::size_t>(key) + 1, &next_begin, &next_end);
  if (!s.ok()) return s;
  if (end - begin < 3 || (end - begin) % 3 != 0 || next_end - next_begin < 3) {
    return Damaged(
        file_.path(),
        store::Format("damaged: kanji record %d is not a Lead and a list",
                      key));
  }
  std::string_view f = file_.bytes();
  record->lead = store::DecodeFixed24(Bytes(f) + begin);
  record->next_lead = store::DecodeFixed24(Bytes(f) + next_begin);
  Offsets(f, begin + 3, end, &record->lines);
  return store::Status::Ok();
}

store::Status JapaneseIndexFile::Kana(int group,
                                      std::vector<KanaRange>* ranges) const {
  // Cleared before any check, so an error leaves the ranges empty, unlike in Bucket().
  ranges->clear();
  // The last group has no end entry; it never has records.
  if (group + 1 >= kantix::kKanaGroups) return store::Status::Ok();
  std::uint32_t begin, end;
  store::Status s = Span(
      static_cast<std::size_t>(kantix::kFirstKanaEntry + group), &begin, &end);
  if (!s.ok()) return s;
  if ((end - begin) % kantix::kKanaRecordBytes != 0) {
    return Damaged(
        file_.path(),
        store::Format("damaged: kana group %d is not whole records", group));
  }
  std::string_view f = file_.bytes();
  // The length is a whole number of records by now, so the loop stops exactly at `end` and the
  // second offset, 3 bytes in, is inside the span.
  for (std::uint32_t at = begin; at < end; at += kantix::kKanaRecordBytes) {
    ranges->push_back({store::DecodeFixed24(Bytes(f) + at),
                       store::DecodeFixed24(Bytes(f) + at + 3)});
  }
  return store::Status::Ok();
}

}  // namespace lookix
