// A set of dictionaries searched together: EDICT's words, ENAMDICT's names,
// COMPDIC's computing terms. The index files address 16 MiB of dictionary,
// so a larger one is cut into parts, each a dictionary of its own with its
// own two indexes, the files MOJIKA reads.
//
// A set is a folder holding a file SET, a line a dictionary:
//
//   KIND SOURCE PART...
//
// its kind (words, names or computing), the file it was cut from, and the
// folders of its parts, relative to the set's, in the order of their lines;
// each folder holds EDICT, GLOSIX.DIC and KANTIX.DIC. Blank lines and lines
// that begin with '#' say nothing. Every part begins with its dictionary's
// first line, so that each is an EDICT file as any other; in the parts after
// the first, that line is a copy, no line of the dictionary.
//
// A lone dictionary (the three files a look-up has always read) is a set of
// one dictionary of words in one part.
#ifndef READER_DICTIONARY_SET_H_
#define READER_DICTIONARY_SET_H_

#include <compare>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "reader/index_set.h"

namespace lookix {

// In the order their lines are shown: words, then names, then computing
// terms.
enum class DictionaryKind { kWords, kNames, kComputing };
inline constexpr int kKinds = 3;

// Kinds as bits, for a choice of them.
inline constexpr std::uint32_t KindBit(DictionaryKind kind) {
  return 1u << static_cast<int>(kind);
}
inline constexpr std::uint32_t kAllKinds = (1u << kKinds) - 1;

// "words", "names", "computing".
const char* KindName(DictionaryKind kind);
bool ParseKind(std::string_view name, DictionaryKind* kind);

// The name of the file that describes a set, in its folder.
inline constexpr char kSetFileName[] = "SET";

struct PartPaths {
  std::string name;  // "names/2", the folder; empty for a lone dictionary
  FilePaths files;
};

struct DictionaryPaths {
  DictionaryKind kind = DictionaryKind::kWords;
  std::string source;  // the file it was cut from
  std::vector<PartPaths> parts;
};

struct SetPaths {
  std::string folder;  // the set's, ending in '/'; empty for a lone one
  std::vector<DictionaryPaths> dictionaries;  // in the order of their kinds
  bool lone() const { return folder.empty(); }
};

// A set of one dictionary of words, in one part: `files`.
SetPaths LoneDictionary(const FilePaths& files);

// The set described in `folder`'s SET. Fails, naming the file and the line,
// on a kind that is none or stands twice, a part named twice, or a
// dictionary with no part.
base::Status ReadSet(const std::string& folder, SetPaths* set);

// Keeps the dictionaries of `set` whose kinds `kinds` names, between commas
// ("words,names"). Fails on a name that is no kind, or a kind that the set
// lacks.
base::Status SelectKinds(std::string_view kinds, SetPaths* set);

// A line of a set: the part it lies in (its place among the set's parts)
// and its offset there. Lines compare in the set's order: the parts', then
// each part's.
struct LineRef {
  std::uint32_t part = 0;
  std::uint32_t offset = 0;
  auto operator<=>(const LineRef&) const = default;
};

// A part that cannot be read, and why: the others answer without it.
struct MissingPart {
  std::string name;  // of its folder, or its dictionary's file
  std::string why;
};

// The files of every part of a set, each opened when first asked for, as
// IndexSet opens them. Not safe on many threads but for the parts' own
// reads (IndexSet::Heads) once OpenAll() has opened them.
class DictionarySet {
 public:
  explicit DictionarySet(const SetPaths& paths);
  DictionarySet(const DictionarySet&) = delete;
  DictionarySet& operator=(const DictionarySet&) = delete;

  struct Part {
    DictionaryKind kind;
    std::string name;   // "names/2"; empty for a lone dictionary
    bool first = true;  // its dictionary's first part
    std::unique_ptr<IndexSet> files;
    bool missing = false;  // could not be opened
    // Its files' stamps when it could not be opened: missing until they
    // change.
    std::vector<base::FileStamp> stamps;
  };

  std::size_t size() const { return parts_.size(); }
  Part& part(std::size_t i) { return parts_[i]; }
  const Part& part(std::size_t i) const { return parts_[i]; }
  const SetPaths& paths() const { return paths_; }
  bool lone() const { return paths_.lone(); }
  // Whether the set holds a dictionary of `kind`.
  bool Has(DictionaryKind kind) const;

  // Opens the files of part i if they are not open, with `opener` (its
  // files' Dictionary(), English(), ...). A part of a set that cannot be
  // opened is missing from then on, its fault kept, and false is returned
  // with an ok status: the others answer. A lone dictionary's fault is the
  // status, and so is a file that changed under the read, which voids the
  // whole answer.
  template <typename Open>
  bool Use(std::size_t i, base::Status* status, Open&& opener) {
    Part& p = parts_[i];
    if (p.missing) return false;
    base::Status s = opener(*p.files);
    if (s.ok()) return true;
    if (base::Status changed = p.files->AfterRead(); !changed.ok()) {
      *status = changed;
      return false;
    }
    if (lone()) {
      *status = s;
      return false;
    }
    MarkMissing(i, s);
    return false;
  }

  // Opens every part and checks that each part's files agree
  // (IndexSet::OpenAll); those that do not are missing. Fails when no part
  // opens, with the first part's fault.
  base::Status OpenAll();

  // The parts that could not be opened, in order, with why.
  const std::vector<MissingPart>& missing() const { return missing_; }

  // Whether the line at `ref` counts: the copy of a dictionary's first
  // line at the head of its later parts does not.
  bool Counts(LineRef ref) const {
    return ref.offset != 0 || parts_[ref.part].first;
  }
  // The bytes of the line at `ref`, its part open: up to and including its
  // line feed, as IndexSet::Line reads them (none once its dictionary
  // changed under the look-up).
  std::string_view Line(LineRef ref) const;
  // The dictionary of part i, open.
  std::string_view DictionaryOf(std::size_t i) const;

  // After a read: the fault of a file that changed under it, if any.
  base::Status AfterRead() const;
  // Whether a file is no longer the one opened, or was cut short, or a
  // missing part's files have come back.
  bool Outdated() const;
  // A number that names the files of every part as they were opened
  // (IndexSet::Identity), the parts missing too.
  std::uint64_t Identity() const;

 private:
  void MarkMissing(std::size_t i, const base::Status& why);

  SetPaths paths_;
  std::vector<Part> parts_;
  std::vector<MissingPart> missing_;
};

}  // namespace lookix

#endif  // READER_DICTIONARY_SET_H_
