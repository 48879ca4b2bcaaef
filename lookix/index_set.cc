/*
 * Opens the dictionary and its two index files on first use, keeps them open for later look-ups,
 * and tells whether what was read from them still stands. The three accessors go through OpenOnce,
 * and the open flags it sets tell AfterRead which files to examine. OpenAll opens all three, then
 * checks both indexes against the dictionary. As the files are mapped and can change while read, a
 * result counts only once AfterRead, called after the reading, returns Ok.
 */
#include "lookix/index_set.h"

#include <utility>

#include "glosix/english_index.h"
#include "kantix/japanese_index.h"
#include "store/coding.h"

namespace lookix {

namespace {

store::Status Disagree(const std::string& path, const std::string& why) {
  return store::Status::Error(
      store::Format("LOOKIX: %s: %s\n", path.c_str(), why.c_str()));
}

// Entries 0 to entries - 1 ascend and stay inside the file.
bool TableInside(std::string_view f, std::size_t entries) {
  // Entry 0 needs no test of its own: it is at most entry 1, which is at most the file size. Equal
  // neighbours pass.
  for (std::size_t i = 1; i < entries; ++i) {
    std::uint32_t prev = TableEntry(f, i - 1), cur = TableEntry(f, i);
    if (cur < prev || cur > f.size()) return false;
  }
  return true;
}

}  // namespace

template <typename File>
store::Status IndexSet::OpenOnce(File& file, bool& open,
                                 const std::string& path) {
  if (open) return store::Status::Ok();
  store::Status s = file.Open(path);
  // A failed open leaves the flag false, so the next call tries again and AfterRead passes over
  // the file.
  open = s.ok();
  return s;
}

store::Status IndexSet::Dictionary(std::string_view* dict) {
  store::Status s = OpenOnce(dict_, dict_open_, names_.dictionary);
  *dict = dict_.bytes();
  return s;
}

store::Status IndexSet::English(const EnglishIndexFile** index) {
  *index = &english_;
  return OpenOnce(english_, english_open_, names_.english);
}

store::Status IndexSet::Japanese(const JapaneseIndexFile** index) {
  *index = &japanese_;
  return OpenOnce(japanese_, japanese_open_, names_.japanese);
}

store::Status IndexSet::OpenAll() {
  std::string_view dict;
  const EnglishIndexFile* english;
  const JapaneseIndexFile* japanese;
  store::Status s = Dictionary(&dict);
  if (s.ok()) s = English(&english);
  if (s.ok()) s = Japanese(&japanese);
  if (!s.ok()) return s;

  std::string_view e = english->file().bytes();
  const std::string& e_path = english->file().path();
  if (!TableInside(e, glosix::kEnglishTableEntries) ||
      TableEntry(e, glosix::kEnglishBuckets) != e.size()) {
    return Disagree(e_path, "its table does not match its size");
  }
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(e.data());
  for (std::size_t at = glosix::kEnglishDataStart; at + 3 <= e.size();
       at += 3) {
    const std::uint32_t offset = store::DecodeFixed24(bytes + at);
    // Offsets count from 0: with a dictionary of 100 bytes, 99 passes and 100 is refused.
    if (offset >= dict.size()) {
      return Disagree(
          e_path,
          store::Format("lists offset %u, past the end of %s (%zu "
                        "bytes): it was not built from it",
                        offset, names_.dictionary.c_str(), dict.size()));
    }
  }

  std::string_view j = japanese->file().bytes();
  const std::string& j_path = japanese->file().path();
  const std::uint32_t notice = TableEntry(j, kantix::kJapaneseTableEntries - 1);
  // TableInside must come first: it bounds `notice` by the file size, and substr throws when its
  // start lies past the end. The rest of the file must then equal the notice exactly, without its
  // closing NUL.
  if (!TableInside(j, kantix::kJapaneseTableEntries) ||
      j.substr(notice) !=
          std::string_view(kantix::kTrailingNotice,
                           sizeof kantix::kTrailingNotice - 1)) {
    return Disagree(j_path, "its table does not match its size");
  }
  const std::uint32_t end_lead = TableEntry(j, kantix::kEndSlot);
  // The three bytes at the end slot's lead hold the size of the dictionary indexed, so one of
  // another length is refused.
  if (end_lead + 3 > j.size() ||
      store::DecodeFixed24(reinterpret_cast<const std::uint8_t*>(j.data()) +
                           end_lead) != dict.size()) {
    return Disagree(j_path, store::Format("it was not built from %s",
                                          names_.dictionary.c_str()));
  }
  return AfterRead();
}

store::Status IndexSet::AfterRead() const {
  // A file cut short under its map shows as damaged; one rewritten in place
  // to the same size or more shows new bytes through the map without a
  // fault, and only its stamp tells.
  for (auto [open, file] : {std::pair{dict_open_, &dict_},
                            std::pair{english_open_, &english_.file()},
                            std::pair{japanese_open_, &japanese_.file()}}) {
    // A file that can no longer be examined gets a stamp of size -1, which differs from the one
    // kept at opening, so a deleted file counts as changed too.
    if (open && (file->damaged() || StampOf(file->path()) != file->stamp()))
      return file->Changed();
  }
  return store::Status::Ok();
}

bool IndexSet::Outdated() const { return !AfterRead().ok(); }

}  // namespace lookix
