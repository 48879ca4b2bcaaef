/*
 * Checks both index files against the dictionary itself. Expect() walks the dictionary once and
 * collects the lists, Leads and kana runs that the indexes should hold; CheckEnglish() and
 * CheckJapanese() then compare each file with them. CheckTable() has to pass first, since the
 * later reads take their bounds from the table. Findings go through one Problems object per file,
 * and Check() turns their count into its return value.
 */
#include "lookix/check.h"

#include <algorithm>
#include <cstdarg>
#include <vector>

#include "glosix/english_index.h"
#include "glosix/gloss_words.h"
#include "kantix/japanese_index.h"
#include "kantix/kana_groups.h"
#include "kantix/line_keys.h"
#include "lookix/index_files.h"
#include "lookix/mapped_file.h"
#include "store/coding.h"
#include "store/layout.h"

namespace lookix {

namespace {

constexpr int kReportsPerFile = 20;

using Lists = std::vector<std::vector<std::uint32_t>>;

// Problems of one file: the first few are printed, all are counted.
class Problems {
 public:
  Problems(std::FILE* out, const std::string& file) : out_(out), file_(file) {}
  // Runs when the block in Check() ends, so the surplus line follows the last report of its file.
  // With 25 problems, 20 are printed and this line says 5 more; with 20 or fewer it stays silent.
  ~Problems() {
    if (count_ > kReportsPerFile) {
      std::fprintf(out_, "%s: %d more problems\n", file_.c_str(),
                   count_ - kReportsPerFile);
    }
  }
  // The attribute counts the implicit `this` as argument 1, so the format is argument 2 and its
  // values start at 3.
  void Add(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    if (++count_ > kReportsPerFile) return;
    va_list args;
    va_start(args, format);
    std::fprintf(out_, "%s: ", file_.c_str());
    std::vfprintf(out_, format, args);
    std::fputc('\n', out_);
    va_end(args);
  }
  int count() const { return count_; }

 private:
  std::FILE* out_;
  std::string file_;
  int count_ = 0;
};

const std::uint8_t* Bytes(std::string_view s) {
  return reinterpret_cast<const std::uint8_t*>(s.data());
}

// What the dictionary gives: its pieces and the keys of each index.
struct Expected {
  // One flag per byte of the dictionary and one more, so that an offset equal to the dictionary's
  // size can be looked up and is found not to start a piece.
  std::vector<bool> piece_start;
  std::size_t pieces = 0;
  Lists english = Lists(glosix::kEnglishBuckets);
  Lists kanji = Lists(kantix::kLastListedKey + 1);
  kantix::KanjiLeadTable leads;
  std::vector<std::vector<KanaRange>> kana =
      std::vector<std::vector<KanaRange>>(kantix::kKanaGroups);
};

struct ExpectSink {
  Expected* e;
  kantix::KanaRunTracker tracker;
  void Lead(int key, std::uint32_t offset) { e->leads.Record(key, offset); }
  // A run is known only when it has ended, so the tracker may hand back an earlier run while it
  // notes this character. The run goes under its own group, taken from `run`, not from b1 and b2.
  bool Kana(unsigned char b1, unsigned char b2, std::uint32_t offset) {
    kantix::KanaRun run;
    if (tracker.Note(b1, b2, offset, &run)) {
      e->kana[static_cast<std::size_t>(run.group)].push_back(
          {run.start, run.end});
    }
    return true;
  }
  bool Kanji(int key, std::uint32_t offset) {
    auto& list = e->kanji[static_cast<std::size_t>(key)];
    // A key met twice in one piece is listed once. Looking at the last element is enough because
    // the pieces come in ascending order of offset.
    if (list.empty() || list.back() != offset) list.push_back(offset);
    return true;
  }
};

// Cuts the dictionary into pieces with PieceAt() and feeds each to the key code of both indexes,
// with the piece's offset as the value listed. The offsets are 32 bits wide, so Check() turns away
// a dictionary that is too large before it calls this.
void Expect(std::string_view dict, Expected* e) {
  e->piece_start.assign(dict.size() + 1, false);
  ExpectSink sink{e, {}};
  char lowered[1024];
  for (std::uint32_t at = 0; at < dict.size();) {
    std::string_view piece = PieceAt(dict, at);
    e->piece_start[at] = true;
    ++e->pieces;
    glosix::CutGlossWords(
        piece, lowered, [&](std::string_view w, std::int32_t sum) {
          if (!glosix::IsIndexedWord(w)) return;
          auto& list =
              e->english[static_cast<std::size_t>(glosix::EnglishBucket(sum))];
          if (list.empty() || list.back() != at) list.push_back(at);
        });
    kantix::TakeJapaneseKeys(piece, at, sink);
    at += static_cast<std::uint32_t>(piece.size());
  }
  kantix::KanaRun run;
  // The run still open after the last piece has no later character to end it, so it is closed
  // here; otherwise the last run would be absent from the expected ones.
  if (sink.tracker.Finish(&run)) {
    e->kana[static_cast<std::size_t>(run.group)].push_back(
        {run.start, run.end});
  }
  e->leads.Complete(static_cast<std::uint32_t>(dict.size()));
}

// Checks one list of a record against what the dictionary gives for its
// key: offsets at piece starts, ascending (a repeat only side by side),
// none missing and none extra.
void CheckList(std::string_view file, std::uint32_t begin, std::uint32_t end,
               const std::vector<std::uint32_t>& want, const Expected& e,
               const char* what, int key, Problems& p, std::size_t* offsets) {
  std::vector<std::uint32_t> got;
  for (std::uint32_t at = begin; at + 3 <= end; at += 3) {
    std::uint32_t off = store::DecodeFixed24(Bytes(file) + at);
    ++*offsets;
    if (off >= e.piece_start.size() || !e.piece_start[off]) {
      p.Add(
          "%s %d, byte %u: offset %u is not the start of a line of the "
          "dictionary",
          what, key, at, off);
      // A bad offset is reported and left out of `got`, so the comparison below does not report it
      // a second time as an extra line.
      continue;
    }
    // Dropping an offset that goes back keeps `got` ascending, which the merge below needs. For
    // 10, 30, 20 the 20 is dropped here; if the dictionary wants 20, it is then also reported as
    // lacking.
    if (!got.empty() && off < got.back()) {
      p.Add(
          "%s %d, byte %u: offset %u comes after %u: the list is out of order",
          what, key, at, off, got.back());
      continue;
    }
    if (got.empty() || got.back() != off) got.push_back(off);
  }
  // Walks two ascending lists side by side. The smaller head is the one that the other list lacks:
  // with got 10, 30 and want 10, 20, 30, the 10s match, 20 is lacking, and the 30s match.
  std::size_t i = 0, j = 0;
  while (i < got.size() || j < want.size()) {
    // When `want` is used up, the loop condition ensures that got[i] exists; the test of j comes
    // first so that want[j] is not read past its end.
    if (j == want.size() || (i < got.size() && got[i] < want[j])) {
      p.Add("%s %d: lists the line at %u, which does not carry its key", what,
            key, got[i]);
      ++i;
    } else if (i == got.size() || want[j] < got[i]) {
      p.Add("%s %d: lacks the line at %u, which carries its key", what, key,
            want[j]);
      ++j;
    } else {
      ++i;
      ++j;
    }
  }
}

// The table must begin just past itself, ascend, and stay inside the file.
bool CheckTable(std::string_view file, std::size_t entries, const char* kind,
                Problems& p) {
  const std::size_t table = 4 * entries;
  if (file.size() < table) {
    p.Add("too short for %s index: %zu bytes, its table alone is %zu", kind,
          file.size(), table);
    return false;
  }
  // The data follows the table directly, so entry 0 must equal the table's own size. A table with
  // another number of entries gives another value here.
  if (TableEntry(file, 0) != table) {
    p.Add(
        "not %s index: table entry 0 is %u, not %zu (another kind of index, or "
        "a file "
        "written only up to its placeholder)",
        kind, TableEntry(file, 0), table);
    return false;
  }
  bool ok = true;
  // Entry 0 is already known to lie in the file, so once this loop finds nothing, every span
  // between neighbours is inside the file and its unsigned length cannot wrap. In a file of 500
  // bytes, entries 100, 900, 120 give two reports: 900 is outside, and 120 is below the entry
  // before it.
  for (std::size_t i = 1; i < entries; ++i) {
    std::uint32_t prev = TableEntry(file, i - 1), cur = TableEntry(file, i);
    if (cur < prev || cur > file.size()) {
      p.Add(
          "table entry %zu is %u: %s", i, cur,
          cur > file.size() ? "outside the file" : "below the entry before it");
      ok = false;
    }
  }
  return ok;
}

void CheckEnglish(std::string_view f, const Expected& e, Problems& p,
                  std::size_t* offsets) {
  if (!CheckTable(f, glosix::kEnglishTableEntries, "an English", p)) return;
  // The entry after the last bucket ends that bucket's list, so it has to be the file's size. A
  // mismatch is counted, but the buckets are still checked.
  if (TableEntry(f, glosix::kEnglishBuckets) != f.size()) {
    p.Add("table entry %d is %u, not the end of the file (%zu)",
          glosix::kEnglishBuckets, TableEntry(f, glosix::kEnglishBuckets),
          f.size());
  }
  for (int k = 0; k < glosix::kEnglishBuckets; ++k) {
    std::uint32_t begin = TableEntry(f, static_cast<std::size_t>(k));
    std::uint32_t end = TableEntry(f, static_cast<std::size_t>(k) + 1);
    // Offsets take 3 bytes each: a span of 6 holds two, while one of 7 cannot be split and its
    // bucket is skipped.
    if ((end - begin) % 3 != 0) {
      p.Add("bucket %d, byte %u: %u bytes, not a whole number of offsets", k,
            begin, end - begin);
      continue;
    }
    CheckList(f, begin, end, e.english[static_cast<std::size_t>(k)], e,
              "bucket", k, p, offsets);
  }
}

void CheckJapanese(std::string_view f, const Expected& e, Problems& p,
                   std::size_t* offsets, std::size_t* kana_records) {
  if (!CheckTable(f, kantix::kJapaneseTableEntries, "a Japanese", p)) return;
  const std::uint32_t notice = TableEntry(f, kantix::kJapaneseTableEntries - 1);
  const std::string_view want_notice(kantix::kTrailingNotice,
                                     sizeof kantix::kTrailingNotice - 1);
  // The substring runs to the end of the file, so bytes after the notice count as a mismatch too.
  // CheckTable() has made sure that `notice` is not past the end, where substr() would throw.
  if (f.substr(notice) != want_notice) {
    p.Add("byte %u: the file does not end with its 62-byte notice", notice);
  }
  for (int k = 0; k < kantix::kKanjiRecords; ++k) {
    std::uint32_t begin = TableEntry(f, static_cast<std::size_t>(k));
    std::uint32_t end = TableEntry(f, static_cast<std::size_t>(k) + 1);
    // A record is a Lead followed by 3-byte offsets, so a Lead alone is a valid record with an
    // empty list. The end slot must be exactly that.
    if (end - begin < kantix::kLeadBytes || (end - begin) % 3 != 0 ||
        (k == kantix::kEndSlot && end - begin != kantix::kLeadBytes)) {
      p.Add("kanji record %d, byte %u: %u bytes, not a Lead and whole offsets",
            k, begin, end - begin);
      continue;
    }
    std::uint32_t lead = store::DecodeFixed24(Bytes(f) + begin);
    if (lead != e.leads.lead(k)) {
      p.Add("kanji record %d, byte %u: Lead %u, the dictionary gives %u", k,
            begin, lead, e.leads.lead(k));
    }
    // The end slot has a Lead but no list, so there is nothing to compare beyond this point.
    if (k == kantix::kEndSlot) continue;
    CheckList(f, begin + kantix::kLeadBytes, end,
              e.kanji[static_cast<std::size_t>(k)], e, "kanji record", k, p,
              offsets);
  }
  // Each group ends where the next entry begins, so the last group, which has no such entry, is
  // left out.
  for (int g = 0; g + 1 < kantix::kKanaGroups; ++g) {
    std::uint32_t begin =
        TableEntry(f, static_cast<std::size_t>(kantix::kFirstKanaEntry + g));
    std::uint32_t end = TableEntry(
        f, static_cast<std::size_t>(kantix::kFirstKanaEntry + g) + 1);
    if ((end - begin) % kantix::kKanaRecordBytes != 0) {
      p.Add("kana group %d, byte %u: %u bytes, not whole 6-byte records", g,
            begin, end - begin);
      continue;
    }
    const auto& want = e.kana[static_cast<std::size_t>(g)];
    std::size_t n = (end - begin) / kantix::kKanaRecordBytes;
    *kana_records += n;
    // Runs are compared by position, not merged as in CheckList(). If the file lacks the second of
    // three runs, the third is reported as differing from the second, and then the third as
    // lacking.
    for (std::size_t i = 0; i < std::max(n, want.size()); ++i) {
      std::uint32_t at =
          begin + static_cast<std::uint32_t>(i * kantix::kKanaRecordBytes);
      if (i >= n) {
        p.Add("kana group %d: lacks the run from %u to %u", g, want[i].start,
              want[i].end);
        continue;
      }
      std::uint32_t s = store::DecodeFixed24(Bytes(f) + at);
      std::uint32_t t = store::DecodeFixed24(Bytes(f) + at + 3);
      if (i >= want.size()) {
        p.Add(
            "kana group %d, byte %u: the run from %u to %u is not in the "
            "dictionary",
            g, at, s, t);
      } else if (s != want[i].start || t != want[i].end) {
        p.Add(
            "kana group %d, byte %u: the run from %u to %u, the dictionary "
            "gives %u to %u",
            g, at, s, t, want[i].start, want[i].end);
      }
    }
  }
}

}  // namespace

// Returns 0 when both indexes agree with the dictionary, 1 when problems were found, and 2 when a
// file could not be opened or was damaged while in use. Findings go to `out`, failures to `err`.
int Check(const CheckFiles& files, std::FILE* out, std::FILE* err) {
  MappedFile dict, english, japanese;
  for (auto [file, path] : {std::pair{&dict, &files.dictionary},
                            std::pair{&english, &files.english},
                            std::pair{&japanese, &files.japanese}}) {
    store::Status s = file->Open(*path);
    if (!s.ok()) {
      std::fputs(s.message().c_str(), err);
      return 2;
    }
  }
  int problems = 0;
  // This counts as a finding about the dictionary, hence 1 and not 2, and the indexes are not
  // looked at.
  if (dict.size() > static_cast<std::size_t>(store::kMaxDictionaryBytes)) {
    std::fprintf(out, "%s: %zu bytes, more than an index can address (%ld)\n",
                 files.dictionary.c_str(), dict.size(),
                 static_cast<long>(store::kMaxDictionaryBytes));
    return 1;
  }
  Expected e;
  Expect(dict.bytes(), &e);
  std::size_t english_offsets = 0, japanese_offsets = 0, kana_records = 0;
  {
    Problems p(out, files.english);
    CheckEnglish(english.bytes(), e, p, &english_offsets);
    problems += p.count();
  }
  {
    Problems p(out, files.japanese);
    CheckJapanese(japanese.bytes(), e, p, &japanese_offsets, &kana_records);
    problems += p.count();
  }
  for (const MappedFile* file : {&dict, &english, &japanese}) {
    // Asked only after all reading is done. Results from a damaged mapping mean nothing, so 2
    // takes precedence over both other outcomes, even if problems have been printed by then.
    if (file->damaged()) {
      std::fputs(file->Changed().message().c_str(), err);
      return 2;
    }
  }
  if (problems > 0) return 1;
  std::fprintf(out,
               "%s (%zu lines), %s (%d buckets, %zu offsets) and %s (%d kanji "
               "records, %zu "
               "offsets, %zu kana runs) checked: all is well\n",
               files.dictionary.c_str(), e.pieces, files.english.c_str(),
               glosix::kEnglishBuckets, english_offsets, files.japanese.c_str(),
               kantix::kKanjiRecords, japanese_offsets, kana_records);
  return 0;
}

}  // namespace lookix
