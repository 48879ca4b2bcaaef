/*
 * Opens a dictionary and its two indexes at first need, and tests that they belong together.
 * OpenAll() compares tables and sizes first, then Agree() follows the offsets into the dictionary,
 * and AfterRead() makes sure that no file changed meanwhile. A look-up works the same way: it
 * opens what it needs, reads lines with Line(), and its answer stands only if AfterRead() is ok at
 * the end. The open flags have no lock, so files must be opened before threads share the set.
 */
#include "reader/index_set.h"

#include <utility>

#include "base/coding.h"
#include "base/fnv.h"
#include "format/edict_encoding.h"
#include "format/english_index.h"
#include "format/japanese_index.h"
#include "format/kanji_keys.h"
#include "format/line_keys.h"
#include "format/line_pieces.h"
#include "format/offset_table.h"

namespace lookix {

namespace {

// Where the pieces of a dictionary begin, found in one pass.
class PieceStarts {
 public:
  // Keeps one bit for each byte of the dictionary, set where a piece begins: offset 130 is bit 2
  // of word 2. The extra word gives room for the bytes after the last full 64.
  explicit PieceStarts(std::string_view dict)
      : bits_(dict.size() / 64 + 1, 0), size_(dict.size()) {
    for (std::size_t at = 0; at < dict.size();) {
      bits_[at / 64] |= std::uint64_t{1} << (at % 64);
      // The loop ends only because a piece of text that is not empty is at least one byte long;
      // PieceLength() must keep to that.
      at += format::PieceLength(dict.substr(at));
    }
  }
  // The size is tested first: an offset read from a foreign index can lie far past the end of the
  // bits.
  bool Holds(std::uint32_t at) const {
    return at < size_ && (bits_[at / 64] >> (at % 64) & 1) != 0;
  }

 private:
  std::vector<std::uint64_t> bits_;
  std::size_t size_;
};

// Entries 0 to entries - 1 ascend and stay inside the file.
bool TableInside(std::string_view f, std::size_t entries) {
  // The faults are dropped, as the callers need just a yes or no and word their own message.
  return format::CheckTable(
      f, entries, [](const format::TableFault&) {}, true);
}

// The dictionary: one in another encoding than EUC-JP is refused, for no
// look-up would read it right.
base::Status Open(base::MappedFile& file, const std::string& path) {
  base::Status s = file.Open(path, "");
  // The guess counts only when the file was opened, so a failure to open keeps its own message.
  if (const format::EncodingGuess g = format::GuessEncoding(file.bytes());
      s.ok() && g.encoding != format::Encoding::kEucJp) {
    s = base::Status::Damaged(
        base::Format("%s: %s, and build its indexes again", path.c_str(),
                     format::NotEucJp(path).c_str()));
  }
  return s;
}
// Gives the index files the same call as the dictionary, so that OpenOnce() serves both.
template <typename Index>
base::Status Open(IndexFile<Index>& file, const std::string& path) {
  return file.Open(path);
}

}  // namespace

template <typename File>
base::Status IndexSet::OpenOnce(File& file, bool& open,
                                const std::string& path) {
  if (open) return base::Status::Ok();
  base::Status s = Open(file, path);
  // A failure leaves the flag false, so the next call tries again, also for a dictionary refused
  // for its encoding.
  open = s.ok();
  return s;
}

base::Status IndexSet::Dictionary(std::string_view* dict) {
  // The bytes are fetched after the opening, since the view is copied out and one taken before
  // would be empty.
  base::Status s = OpenOnce(dict_, dict_open_, paths_.dictionary);
  *dict = dict_.bytes();
  return s;
}

// The pointer is to a member of this set, which Open() fills in place, so it can be given out
// before the opening. It lasts as long as the set; what it points to is of use only when the
// status is ok.
base::Status IndexSet::English(const EnglishIndex** index) {
  *index = &english_.index();
  return OpenOnce(english_, english_open_, paths_.english);
}

base::Status IndexSet::Japanese(const JapaneseIndex** index) {
  *index = &japanese_.index();
  return OpenOnce(japanese_, japanese_open_, paths_.japanese);
}

base::Status IndexSet::Heads(const KanaHeads** heads) {
  std::string_view dict;
  const JapaneseIndex* index;
  base::Status s = Dictionary(&dict);
  if (s.ok()) s = Japanese(&index);
  if (!s.ok()) return s;
  // The first thread to come builds the heads and the others wait for it. Both files are open by
  // now, so a failed opening does not use up the flag, and a later call can still build them.
  std::call_once(heads_made_,
                 [&] { heads_ = std::make_unique<KanaHeads>(dict, *index); });
  *heads = heads_.get();
  return s;
}

base::Status IndexSet::Others(const OtherHeads** others) {
  std::string_view dict;
  base::Status s = Dictionary(&dict);
  if (!s.ok()) return s;
  // Built once, like the kana heads, but from the dictionary alone, so a missing Japanese index
  // does not stand in the way.
  std::call_once(others_made_,
                 [&] { others_ = std::make_unique<OtherHeads>(dict); });
  *others = others_.get();
  return s;
}

base::Status IndexSet::OpenAll() {
  std::string_view dict;
  const EnglishIndex* english;
  const JapaneseIndex* japanese;
  base::Status s = Dictionary(&dict);
  if (s.ok()) s = English(&english);
  if (s.ok()) s = Japanese(&japanese);
  if (!s.ok()) return s;

  const std::string_view e = english->bytes();
  // The entry after the last bucket is where its list ends, which must be the end of the file: an
  // index cut short or with bytes added fails here.
  if (!TableInside(e, format::kEnglishTableEntries) ||
      format::TableEntry(e, format::kEnglishBuckets) != e.size()) {
    return FileFault(english->name(), "its table does not match its size");
  }
  for (std::size_t at = format::kEnglishDataStart; at + 3 <= e.size();
       at += 3) {
    const std::uint32_t offset = base::DecodeFixed24(e, at);
    // An offset equal to the size is already outside: in a dictionary of 1000 bytes the last good
    // one is 999.
    if (offset >= dict.size()) {
      return FileFault(
          english->name(),
          base::Format("lists offset %u, past the end of %s (%zu "
                       "bytes): it was not built from it",
                       offset, paths_.dictionary.c_str(), dict.size()));
    }
  }

  const std::string_view j = japanese->bytes();
  const std::uint32_t notice =
      format::TableEntry(j, format::kJapaneseTableEntries - 1);
  // TableInside() must come first: substr() throws when `notice` lies past the end of the file.
  // The size is less one to leave out the zero that ends the literal.
  if (!TableInside(j, format::kJapaneseTableEntries) ||
      j.substr(notice) !=
          std::string_view(format::kTrailingNotice,
                           sizeof format::kTrailingNotice - 1)) {
    return FileFault(japanese->name(), "its table does not match its size");
  }
  // The end slot's Lead holds the length of the dictionary the index was built from, so one number
  // shows a dictionary of another size. Its place is tested before its 3 bytes are read.
  const std::uint32_t end_lead = format::TableEntry(j, format::kEndSlot);
  if (end_lead + 3 > j.size() ||
      base::DecodeFixed24(j, end_lead) != dict.size()) {
    return FileFault(japanese->name(), base::Format("it was not built from %s",
                                                    paths_.dictionary.c_str()));
  }
  // Comes last, as it reads through the whole dictionary and both indexes, and the cheaper tests
  // above find most mismatches of size first.
  s = Agree(dict, *english, *japanese);
  if (!s.ok()) return s;
  return AfterRead();
}

base::Status IndexSet::Agree(std::string_view dict, const EnglishIndex& english,
                             const JapaneseIndex& japanese) const {
  // A dictionary of the same size but other lines (a copy renamed over it
  // before its indexes were built again) agrees with the sizes above: the
  // indexes then point into the middle of its lines, and at lines that do
  // not begin with their keys.
  const PieceStarts starts(dict);
  const auto not_built = [&](std::string_view name, const std::string& why) {
    return FileFault(name,
                     why + ": it was not built from " + paths_.dictionary);
  };
  const std::string_view e = english.bytes();
  for (std::size_t at = format::kEnglishDataStart; at + 3 <= e.size();
       at += 3) {
    const std::uint32_t offset = base::DecodeFixed24(e, at);
    if (!starts.Holds(offset))
      return not_built(
          english.name(),
          base::Format("lists offset %u, where no line begins", offset));
  }
  KanjiRecord record;
  for (int k = 0; k < format::kLastListedKey; ++k) {
    base::Status s = japanese.Kanji(k, &record);
    if (!s.ok()) return s;
    // Equal Leads mean that the kanji has no lines, and its Lead then belongs to a later record.
    // With Leads 500, 500 and 620 the first record is passed over and the second is tested at 500.
    if (record.lead == record.next_lead) continue;
    const std::string_view line = format::PieceAt(dict, record.lead);
    // A line start alone is not enough, for it could be the line of another kanji: the first two
    // bytes must give back the key k.
    if (!starts.Holds(record.lead) ||
        format::KanjiIndex(format::ByteAt(line, 0), format::ByteAt(line, 1)) !=
            k)
      return not_built(japanese.name(),
                       base::Format("the Lead of kanji record %d is no line "
                                    "of its kanji",
                                    k));
  }
  std::vector<KanaRange> runs;
  for (int g = 0; g < format::kKanaGroups; ++g) {
    base::Status s = japanese.Kana(g, &runs);
    if (!s.ok()) return s;
    // Starts again for each group, as the runs must ascend only within one. After a run from 100
    // to 200, one from 200 is good, and one from 180 fails because it overlaps. An empty or
    // reversed run fails too.
    std::uint32_t after = 0;
    for (const KanaRange& r : runs) {
      if (r.start < after || r.end <= r.start || !starts.Holds(r.start) ||
          !format::KanaKeysOf(format::PieceAt(dict, r.start)).Has(g))
        return not_built(
            japanese.name(),
            base::Format("a kana run of group %d begins at %u, where no "
                         "line of its kana does",
                         g, r.start));
      after = r.end;
    }
  }
  return base::Status::Ok();
}

base::Status IndexSet::AfterRead() const {
  // A file cut short under its map shows as damaged; one rewritten in place
  // to the same size or more shows new bytes through the map without a
  // fault, and only its stamp tells.
  for (auto [open, file] : {std::pair{dict_open_, &dict_},
                            std::pair{english_open_, &english_.file()},
                            std::pair{japanese_open_, &japanese_.file()}}) {
    // Files not opened yet are passed over. The stamp is taken anew by path, so a new file renamed
    // over the old one counts as a change, though the map still shows the old bytes.
    if (open &&
        (file->damaged() || base::StampOf(file->path()) != file->stamp()))
      return file->Changed();
  }
  return base::Status::Ok();
}

std::string_view IndexSet::Line(std::uint32_t offset) const {
  const std::string_view dict = dict_.bytes();
  if (dict_.damaged()) return {};
  std::string_view line = format::PieceAt(dict, offset);
  // A piece that ends neither in a line feed nor at the end of the dictionary is the first part of
  // a longer line. Only then is the stamp compared and the rest read, so a line that fits in one
  // piece is spared that check. An offset past the end gives an empty line, which counts as whole.
  const bool whole = line.empty() || line.back() == '\n' ||
                     offset + line.size() == dict.size();
  if (!whole) {
    if (base::StampOf(dict_.path()) != dict_.stamp()) return {};
    line = format::LineAt(dict, offset);
  }
  // The read itself may have met the end of a file cut short.
  return dict_.damaged() ? std::string_view() : line;
}

bool IndexSet::Outdated() const { return !AfterRead().ok(); }

// Uses the stamps taken at opening, so the number stays the same when a file changes on disk;
// Outdated() tells that. The open flags go in too, so a set with one file open differs from the
// same set with three: compare numbers taken after the same files were opened.
std::uint64_t IndexSet::Identity() const {
  base::Fnv1a h;
  for (auto [open, file] : {std::pair{dict_open_, &dict_},
                            std::pair{english_open_, &english_.file()},
                            std::pair{japanese_open_, &japanese_.file()}})
    h.Number(open).Stamp(file->stamp());
  return h.value();
}

}  // namespace lookix
