#include "check/check.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "base/coding.h"
#include "base/mapped_file.h"
#include "base/slices.h"
#include "base/threads.h"
#include "format/edict_encoding.h"
#include "format/english_index.h"
#include "format/gloss_words.h"
#include "format/japanese_index.h"
#include "format/kana_runs.h"
#include "format/kanji_keys.h"
#include "format/layout.h"
#include "format/line_keys.h"
#include "format/line_pieces.h"
#include "format/offset_table.h"
#include "reader/index_files.h"

namespace lookix {

namespace {

constexpr int kReportsPerFile = 20;

// Problems of one file: the first few are told, all are counted. Both
// files are checked at once, and each one's report is printed whole.
class Problems {
 public:
  explicit Problems(const std::string& file) : file_(file) {}
  void Add(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    if (++count_ > kReportsPerFile) return;
    va_list args;
    va_start(args, format);
    text_ += file_ + ": " + base::FormatV(format, args) + "\n";
    va_end(args);
  }
  int count() const { return count_; }
  // The first few problems, and how many more there are.
  void Print(std::FILE* out) const {
    std::fputs(text_.c_str(), out);
    if (count_ > kReportsPerFile) {
      std::fprintf(out, "%s: %d more problems\n", file_.c_str(),
                   count_ - kReportsPerFile);
    }
  }

 private:
  std::string file_;
  std::string text_;
  int count_ = 0;
};

// Offsets listed by key: key k's list runs from starts[k] to starts[k + 1].
struct KeyLists {
  std::unique_ptr<std::uint32_t[]> offsets;
  std::vector<std::uint32_t> starts;
  std::span<const std::uint32_t> operator[](std::size_t k) const {
    return {offsets.get() + starts[k], starts[k + 1] - starts[k]};
  }
};

// What the dictionary gives: its pieces and the keys of each index.
struct Expected {
  // Bit `at` is set when a piece begins at byte `at`.
  std::vector<std::uint64_t> piece_bits;
  std::size_t pieces = 0;
  KeyLists english;
  KeyLists kanji;
  format::KanjiLeadTable leads;
  std::vector<std::vector<KanaRange>> kana =
      std::vector<std::vector<KanaRange>>(format::kKanaGroups);

  bool IsPieceStart(std::uint32_t at) const {
    return at / 64 < piece_bits.size() &&
           (piece_bits[at / 64] >> (at % 64) & 1);
  }
};

struct ExpectSlice;

// The lines of one slice of the dictionary under the keys of one index, in
// the order the scan finds them, each line once a key.
class SliceKeys {
 public:
  // Room for `keys` keys and about `expected` lines found: all is allocated
  // before the threads start, since growing a heap on one stalls them all.
  void Reset(std::size_t keys, std::size_t expected) {
    last_.assign(keys, 0);
    count_.assign(keys, 0);
    found_.reserve(expected);
  }
  void Add(std::size_t key, std::uint32_t offset) {
    if (last_[key] == offset + 1) return;
    last_[key] = offset + 1;
    ++count_[key];
    found_.push_back({static_cast<std::uint32_t>(key), offset});
  }

 private:
  friend void PlanKeys(std::vector<ExpectSlice>&, SliceKeys ExpectSlice::*,
                       KeyLists*);
  friend void CopyKeys(SliceKeys&, KeyLists*);
  struct Found {
    std::uint32_t key, offset;
  };
  std::vector<Found> found_;
  std::vector<std::uint32_t> last_;   // per key: the last line found, plus 1
  std::vector<std::uint32_t> count_;  // per key: the lines found
};

// What one slice of the dictionary (whole lines) gives. Its thread changes
// it at every line: no cache line holds two.
struct alignas(64) ExpectSlice {
  std::size_t begin = 0, end = 0;
  std::size_t pieces = 0;
  SliceKeys english;
  SliceKeys kanji;
  format::KanjiLeadTable leads;
  format::SliceKanaRuns kana;
};

// Makes each slice's count of a key of one index where its part of the
// key's list begins, the slices' parts one after the other, and sizes the
// lists.
void PlanKeys(std::vector<ExpectSlice>& slices, SliceKeys ExpectSlice::*which,
              KeyLists* out) {
  const std::size_t keys = (slices.front().*which).count_.size();
  out->starts.assign(keys + 1, 0);
  std::uint32_t at = 0;
  for (std::size_t k = 0; k < keys; ++k) {
    out->starts[k] = at;
    for (ExpectSlice& s : slices) {
      std::uint32_t& count = (s.*which).count_[k];
      const std::uint32_t n = count;
      count = at;
      at += n;
    }
  }
  out->starts[keys] = at;
  out->offsets.reset(new std::uint32_t[at]);
}

// Copies what a slice found under the keys of one index to its parts of
// the lists.
void CopyKeys(SliceKeys& from, KeyLists* out) {
  for (const SliceKeys::Found& f : from.found_)
    out->offsets[from.count_[f.key]++] = f.offset;
}

struct ExpectSink {
  ExpectSlice* s;
  void Lead(int key, std::uint32_t offset) { s->leads.Record(key, offset); }
  bool Kana(unsigned char b1, unsigned char b2, std::uint32_t offset) {
    s->kana.Note(b1, b2, offset);
    return true;
  }
  bool Kanji(int key, std::uint32_t offset) {
    s->kanji.Add(static_cast<std::size_t>(key), offset);
    return true;
  }
};

// Scans the lines of one slice. Neighbouring slices share the words of the
// piece bits at their edges: every bit is set by an atomic or.
void ExpectFromSlice(std::string_view dict, ExpectSlice* s,
                     std::vector<std::uint64_t>& piece_bits) {
  ExpectSink sink{s};
  char lowered[1024];
  for (std::uint32_t at = static_cast<std::uint32_t>(s->begin); at < s->end;) {
    std::string_view piece = format::PieceAt(dict, at);
    std::atomic_ref<std::uint64_t>(piece_bits[at / 64])
        .fetch_or(std::uint64_t{1} << (at % 64), std::memory_order_relaxed);
    ++s->pieces;
    format::CutGlossWords(
        piece, lowered, [&](std::string_view w, std::int32_t sum) {
          if (format::IsIndexedWord(w))
            s->english.Add(static_cast<std::size_t>(format::EnglishBucket(sum)),
                           at);
        });
    format::TakeJapaneseKeys(piece, at, sink);
    at += static_cast<std::uint32_t>(piece.size());
  }
  s->kana.Finish();
}

// The dictionary read in slices of whole lines, one thread each: a line's
// keys depend on that line alone, and every list is in dictionary order,
// so the slices' lists one after the other are the lists of the whole.
// The slices are left in *slices: freeing them takes a few milliseconds,
// best spent while the files are checked.
void Expect(std::string_view dict, const CheckScan& scan, Expected* e,
            std::vector<ExpectSlice>* scanned, CheckRead* read) {
  e->piece_bits.assign(dict.size() / 64 + 1, 0);
  std::vector<ExpectSlice>& slices = *scanned;
  {
    const std::vector<base::LineSlice> cuts =
        base::LineSlices(dict, scan.threads, scan.least_slice);
    slices.resize(std::max<std::size_t>(cuts.size(), 1));
    for (std::size_t i = 0; i < cuts.size(); ++i) {
      slices[i].begin = cuts[i].begin;
      slices[i].end = cuts[i].end;
    }
  }
  // The real dictionary lists a line under an English key every 16 bytes
  // and under a kanji every 60; twice that costs only address space.
  for (ExpectSlice& s : slices) {
    s.english.Reset(format::kEnglishBuckets, (s.end - s.begin) / 8 + 16);
    s.kanji.Reset(format::kLastListedKey + 1, (s.end - s.begin) / 30 + 16);
  }
  read->slices = slices.size();
  read->threads = base::RunOnThreads(slices.size(), [&](std::size_t i, bool) {
    ExpectFromSlice(dict, &slices[i], e->piece_bits);
  });
  PlanKeys(slices, &ExpectSlice::english, &e->english);
  PlanKeys(slices, &ExpectSlice::kanji, &e->kanji);
  base::RunOnThreads(slices.size(), [&](std::size_t i, bool) {
    CopyKeys(slices[i].english, &e->english);
    CopyKeys(slices[i].kanji, &e->kanji);
  });
  e->leads = format::JoinLeads(
      slices.size(),
      [&](std::size_t i) -> const format::KanjiLeadTable& {
        return slices[i].leads;
      },
      static_cast<std::uint32_t>(dict.size()));
  for (const ExpectSlice& s : slices) e->pieces += s.pieces;
  const auto keep = [e](const format::KanaRun& run) {
    e->kana[static_cast<std::size_t>(run.group)].push_back(
        {run.start, run.end});
    return base::Status::Ok();
  };
  format::KanaRun open;
  (void)format::JoinSliceRuns(
      slices.size(),
      [&](std::size_t i) -> const format::SliceKanaRuns& {
        return slices[i].kana;
      },
      keep, &open);
  if (open.group >= 0) (void)keep(open);
}

// Checks one list of a record against what the dictionary gives for its
// key: offsets at piece starts, ascending (a repeat only side by side),
// none missing and none extra.
void CheckList(std::string_view file, std::uint32_t begin, std::uint32_t end,
               std::span<const std::uint32_t> want, const Expected& e,
               const char* what, int key, Problems& p, std::size_t* offsets) {
  std::vector<std::uint32_t> got;
  for (std::uint32_t at = begin; at + 3 <= end; at += 3) {
    std::uint32_t off = base::DecodeFixed24(file, at);
    ++*offsets;
    if (!e.IsPieceStart(off)) {
      p.Add(
          "%s %d, byte %u: offset %u is not the start of a line of the "
          "dictionary",
          what, key, at, off);
      continue;
    }
    if (!got.empty() && off < got.back()) {
      p.Add(
          "%s %d, byte %u: offset %u comes after %u: the list is out of order",
          what, key, at, off, got.back());
      continue;
    }
    if (got.empty() || got.back() != off) got.push_back(off);
  }
  std::size_t i = 0, j = 0;
  while (i < got.size() || j < want.size()) {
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
bool CheckIndexTable(std::string_view file, std::size_t entries,
                     const char* kind, Problems& p) {
  const std::size_t table = 4 * entries;
  return format::CheckTable(file, entries, [&](const format::TableFault& f) {
    switch (f.kind) {
      case format::TableFault::kTooShort:
        p.Add("too short for %s index: %zu bytes, its table alone is %zu", kind,
              file.size(), table);
        break;
      case format::TableFault::kWrongStart:
        p.Add(
            "not %s index: table entry 0 is %u, not %zu (another kind of "
            "index, or a file written only up to its placeholder)",
            kind, f.value, table);
        break;
      case format::TableFault::kOutside:
        p.Add("table entry %zu is %u: outside the file", f.entry, f.value);
        break;
      case format::TableFault::kDescends:
        p.Add("table entry %zu is %u: below the entry before it", f.entry,
              f.value);
        break;
    }
  });
}

void CheckEnglish(std::string_view f, const Expected& e, Problems& p,
                  std::size_t* offsets) {
  if (!CheckIndexTable(f, format::kEnglishTableEntries, "an English", p))
    return;
  if (format::TableEntry(f, format::kEnglishBuckets) != f.size()) {
    p.Add("table entry %d is %u, not the end of the file (%zu)",
          format::kEnglishBuckets,
          format::TableEntry(f, format::kEnglishBuckets), f.size());
  }
  for (int k = 0; k < format::kEnglishBuckets; ++k) {
    std::uint32_t begin = format::TableEntry(f, static_cast<std::size_t>(k));
    std::uint32_t end = format::TableEntry(f, static_cast<std::size_t>(k) + 1);
    if ((end - begin) % 3 != 0) {
      p.Add("bucket %d, byte %u: %u bytes, not a whole number of offsets", k,
            begin, end - begin);
      continue;
    }
    CheckList(f, begin, end, e.english[static_cast<std::size_t>(k)], e,
              "bucket", k, p, offsets);
  }
}

void CheckKanjiRecords(std::string_view f, const Expected& e, Problems& p,
                       std::size_t* offsets) {
  for (int k = 0; k < format::kKanjiRecords; ++k) {
    std::uint32_t begin = format::TableEntry(f, static_cast<std::size_t>(k));
    std::uint32_t end = format::TableEntry(f, static_cast<std::size_t>(k) + 1);
    if (end - begin < format::kLeadBytes || (end - begin) % 3 != 0 ||
        (k == format::kEndSlot && end - begin != format::kLeadBytes)) {
      p.Add("kanji record %d, byte %u: %u bytes, not a Lead and whole offsets",
            k, begin, end - begin);
      continue;
    }
    std::uint32_t lead = base::DecodeFixed24(f, begin);
    if (lead != e.leads.lead(k)) {
      p.Add("kanji record %d, byte %u: Lead %u, the dictionary gives %u", k,
            begin, lead, e.leads.lead(k));
    }
    if (k == format::kEndSlot) continue;
    CheckList(f, begin + format::kLeadBytes, end,
              e.kanji[static_cast<std::size_t>(k)], e, "kanji record", k, p,
              offsets);
  }
}

// The records of kana group g, from `begin` to `end`, against the runs the
// dictionary gives.
void CheckKanaGroup(std::string_view f, int g, std::uint32_t begin,
                    std::uint32_t end, const std::vector<KanaRange>& want,
                    Problems& p) {
  const std::size_t n = (end - begin) / format::kKanaRecordBytes;
  for (std::size_t i = 0; i < std::max(n, want.size()); ++i) {
    std::uint32_t at =
        begin + static_cast<std::uint32_t>(i * format::kKanaRecordBytes);
    if (i >= n) {
      p.Add("kana group %d: lacks the run from %u to %u", g, want[i].start,
            want[i].end);
      continue;
    }
    std::uint32_t s = base::DecodeFixed24(f, at);
    std::uint32_t t = base::DecodeFixed24(f, at + 3);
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

void CheckJapanese(std::string_view f, const Expected& e, Problems& p,
                   std::size_t* offsets, std::size_t* kana_records) {
  if (!CheckIndexTable(f, format::kJapaneseTableEntries, "a Japanese", p))
    return;
  const std::uint32_t notice =
      format::TableEntry(f, format::kJapaneseTableEntries - 1);
  const std::string_view want_notice(format::kTrailingNotice,
                                     sizeof format::kTrailingNotice - 1);
  if (f.substr(notice) != want_notice) {
    p.Add("byte %u: the file does not end with its 62-byte notice", notice);
  }
  CheckKanjiRecords(f, e, p, offsets);
  for (int g = 0; g + 1 < format::kKanaGroups; ++g) {
    std::uint32_t begin = format::TableEntry(
        f, static_cast<std::size_t>(format::kFirstKanaEntry + g));
    std::uint32_t end = format::TableEntry(
        f, static_cast<std::size_t>(format::kFirstKanaEntry + g) + 1);
    if ((end - begin) % format::kKanaRecordBytes != 0) {
      p.Add("kana group %d, byte %u: %u bytes, not whole 6-byte records", g,
            begin, end - begin);
      continue;
    }
    *kana_records += (end - begin) / format::kKanaRecordBytes;
    CheckKanaGroup(f, g, begin, end, e.kana[static_cast<std::size_t>(g)], p);
  }
}

// A dictionary in another encoding than EUC-JP is a problem the indexes
// cannot show, built as they are over its bytes: said on `out`; 1 if so.
int CheckEncoding(const std::string& path, std::string_view dict,
                  std::FILE* out) {
  const format::EncodingGuess g = format::GuessEncoding(dict);
  if (g.encoding == format::Encoding::kEucJp) return 0;
  std::fprintf(out, "%s: %s, and build its indexes again\n", path.c_str(),
               format::NotEucJp(path).c_str());
  return 1;
}

}  // namespace

int Check(const FilePaths& files, std::FILE* out, std::FILE* err,
          const CheckScan& scan, CheckRead* read) {
  CheckRead unasked;
  if (read == nullptr) read = &unasked;
  base::MappedFile dict, english, japanese;
  for (auto [file, path] : {std::pair{&dict, &files.dictionary},
                            std::pair{&english, &files.english},
                            std::pair{&japanese, &files.japanese}}) {
    base::Status s = file->Open(*path, "");
    if (!s.ok()) {
      std::fputs(s.Line("LOOKIX").c_str(), err);
      return 2;
    }
  }
  int problems = CheckEncoding(files.dictionary, dict.bytes(), out);
  if (dict.size() > static_cast<std::size_t>(format::kMaxDictionaryBytes)) {
    std::fprintf(out, "%s: %zu bytes, more than an index can address (%ld)\n",
                 files.dictionary.c_str(), dict.size(),
                 static_cast<long>(format::kMaxDictionaryBytes));
    return 1;
  }
  Expected e;
  std::vector<ExpectSlice> slices;
  Expect(dict.bytes(), scan, &e, &slices, read);
  std::size_t english_offsets = 0, japanese_offsets = 0, kana_records = 0;
  Problems english_problems(files.english), japanese_problems(files.japanese);
  {
    base::SideTask release([&slices] { slices = {}; });
    base::SideTask japanese_check([&] {
      CheckJapanese(japanese.bytes(), e, japanese_problems, &japanese_offsets,
                    &kana_records);
    });
    CheckEnglish(english.bytes(), e, english_problems, &english_offsets);
  }
  english_problems.Print(out);
  japanese_problems.Print(out);
  problems += english_problems.count() + japanese_problems.count();
  for (const base::MappedFile* file : {&dict, &english, &japanese}) {
    if (file->damaged()) {
      std::fputs(file->Changed().Line("LOOKIX").c_str(), err);
      return 2;
    }
  }
  if (problems > 0) return 1;
  std::fprintf(out,
               "%s (%zu lines), %s (%d buckets, %zu offsets) and %s (%d kanji "
               "records, %zu "
               "offsets, %zu kana runs) checked: all is well\n",
               files.dictionary.c_str(), e.pieces, files.english.c_str(),
               format::kEnglishBuckets, english_offsets, files.japanese.c_str(),
               format::kKanjiRecords, japanese_offsets, kana_records);
  return 0;
}

int CheckSet(const SetPaths& set, std::FILE* out, std::FILE* err,
             const CheckScan& scan, CheckRead* read) {
  int worst = 0;
  for (const DictionaryPaths& d : set.dictionaries) {
    std::string first;  // the first line of its first part
    for (std::size_t i = 0; i < d.parts.size(); ++i) {
      const FilePaths& files = d.parts[i].files;
      const int status = Check(files, out, err, scan, read);
      worst = std::max(worst, status);
      if (status == 2 || d.parts.size() == 1) continue;
      base::MappedFile dict;
      if (!dict.Open(files.dictionary, "").ok()) continue;
      const std::string line(format::LineAt(dict.bytes(), 0));
      if (i == 0) {
        first = line;
      } else if (line != first) {
        std::fprintf(out,
                     "%s: its first line is not its dictionary's first line, "
                     "the first line of %s\n",
                     files.dictionary.c_str(),
                     d.parts[0].files.dictionary.c_str());
        worst = std::max(worst, 1);
      }
    }
  }
  return worst;
}

}  // namespace lookix
