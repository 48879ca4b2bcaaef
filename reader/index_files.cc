/*
 * Reads lists of 3-byte numbers out of the two index files. Each file begins with a table of
 * 4-byte offsets, in which entry n tells where record n begins and entry n + 1 where it ends.
 * Check() tests just the head of the table and must have passed before a look-up, since the
 * look-ups read table entries without asking whether the table is there. Each look-up then tests
 * the entries it uses before it decodes what lies between them, and reports bad ones through
 * FileFault().
 */
#include "reader/index_files.h"

#include "base/coding.h"
#include "format/english_index.h"
#include "format/japanese_index.h"
#include "format/kanji_keys.h"
#include "format/offset_table.h"

namespace lookix {

namespace {

// The caller has checked that `begin` to `end` lies inside the file. The list is cleared first, so
// one vector can serve many calls. From 100 to 109 it reads at 100, 103 and 106; equal bounds give
// an empty list.
void Offsets(std::string_view file, std::uint32_t begin, std::uint32_t end,
             std::vector<std::uint32_t>* out) {
  out->clear();
  for (std::uint32_t at = begin; at + 3 <= end; at += 3) {
    out->push_back(base::DecodeFixed24(file, at));
  }
}

// Checks what every look-up relies on: the table is there and its first
// entry points just past it.
base::Status CheckIndex(std::string_view bytes, std::string_view name,
                        std::size_t entries, const char* kind) {
  const std::optional<format::TableFault> fault =
      format::TableHeadFault(bytes, entries);
  if (!fault) return base::Status::Ok();
  if (fault->kind == format::TableFault::kTooShort) {
    return FileFault(name, base::Format("too short for %s index: %zu bytes, "
                                        "its table alone is %zu",
                                        kind, bytes.size(), 4 * entries));
  }
  // The first record follows the table directly, so the first entry must equal the table's size:
  // with 10 entries of 4 bytes it would be 40.
  return FileFault(name, base::Format("not %s index: its table does not "
                                      "begin with the offset %zu",
                                      kind, 4 * entries));
}

}  // namespace

// A string_view need not end in a zero byte, so the name is printed by its length; the precision
// of "%.*s" has to be an int.
base::Status FileFault(std::string_view name, const std::string& why) {
  return base::Status::Damaged(base::Format("%.*s: %s",
                                          static_cast<int>(name.size()),
                                          name.data(), why.c_str()));
}

base::Status EnglishIndex::Check(std::string_view bytes,
                                 std::string_view name) {
  return CheckIndex(bytes, name, format::kEnglishTableEntries, "an English");
}

// `bucket` runs from 0 to kEnglishBuckets - 1, so that the entry after it, where its list ends,
// exists too.
base::Status EnglishIndex::Bucket(int bucket,
                                  std::vector<std::uint32_t>* offsets) const {
  const std::string_view f = bytes_;
  const std::uint32_t begin =
      format::TableEntry(f, static_cast<std::size_t>(bucket));
  const std::uint32_t end =
      format::TableEntry(f, static_cast<std::size_t>(bucket) + 1);
  // The order of the bounds is tested before the subtraction, which would wrap round in unsigned
  // numbers. The lower limit keeps a list out of the table itself. Bounds 7 bytes apart are
  // refused, as no list of 3-byte offsets fits; equal ones are an empty bucket.
  if (begin > end || end > f.size() || begin < format::kEnglishDataStart ||
      (end - begin) % 3 != 0) {
    return FileFault(
        name_,
        base::Format("damaged: table entries %d and %d do not bound a list",
                     bucket, bucket + 1));
  }
  Offsets(f, begin, end, offsets);
  return base::Status::Ok();
}

base::Status JapaneseIndex::Check(std::string_view bytes,
                                  std::string_view name) {
  return CheckIndex(bytes, name, format::kJapaneseTableEntries, "a Japanese");
}

// Tests the bounds alone; whether the length fits whole records is left to the callers, whose
// records differ in size. The outputs are set even on failure and must not be used then.
base::Status JapaneseIndex::Span(std::size_t entry, std::uint32_t* begin,
                                 std::uint32_t* end) const {
  const std::string_view f = bytes_;
  *begin = format::TableEntry(f, entry);
  *end = format::TableEntry(f, entry + 1);
  if (*begin > *end || *end > f.size() || *begin < format::kKanjiSectionStart) {
    return FileFault(
        name_,
        base::Format("damaged: table entries %zu and %zu do not bound a record",
                     entry, entry + 1));
  }
  return base::Status::Ok();
}

// A record is its Lead and then the offsets of its lines, 3 bytes each: 12 bytes are a Lead and
// three lines, 3 bytes a Lead and an empty list. The Lead after it is read from the next record,
// so both spans must be good. On failure `record` is left as it was.
base::Status JapaneseIndex::Kanji(int key, KanjiRecord* record) const {
  std::uint32_t begin, end, next_begin, next_end;
  base::Status s = Span(static_cast<std::size_t>(key), &begin, &end);
  if (s.ok())
    s = Span(static_cast<std::size_t>(key) + 1, &next_begin, &next_end);
  if (!s.ok()) return s;
  // Of the next record only the Lead is used, so it need only be long enough for that; its list is
  // tested when it is asked for itself.
  if (end - begin < 3 || (end - begin) % 3 != 0 || next_end - next_begin < 3) {
    return FileFault(
        name_,
        base::Format("damaged: kanji record %d is not a Lead and a list", key));
  }
  record->lead = base::DecodeFixed24(bytes_, begin);
  record->next_lead = base::DecodeFixed24(bytes_, next_begin);
  Offsets(bytes_, begin + 3, end, &record->lines);
  return base::Status::Ok();
}

base::Status JapaneseIndex::Kana(int group,
                                 std::vector<KanaRange>* ranges) const {
  // Cleared before any return, so that the last group and a failure both leave an empty list.
  ranges->clear();
  // The last group has no end entry; it never has records.
  if (group + 1 >= format::kKanaGroups) return base::Status::Ok();
  std::uint32_t begin, end;
  base::Status s = Span(
      static_cast<std::size_t>(format::kFirstKanaEntry + group), &begin, &end);
  if (!s.ok()) return s;
  if ((end - begin) % format::kKanaRecordBytes != 0) {
    return FileFault(
        name_,
        base::Format("damaged: kana group %d is not whole records", group));
  }
  // Each record gives two 3-byte numbers, the start and the end of a run in the dictionary. They
  // are passed on as they stand; IndexSet::Agree() compares them with the dictionary.
  for (std::uint32_t at = begin; at < end; at += format::kKanaRecordBytes) {
    ranges->push_back(
        {base::DecodeFixed24(bytes_, at), base::DecodeFixed24(bytes_, at + 3)});
  }
  return base::Status::Ok();
}

}  // namespace lookix
