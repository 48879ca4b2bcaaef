/*
 * Reads the description of a set of dictionaries, narrows it to chosen kinds, and opens its parts
 * while keeping track of those that fail. ReadSet or LoneDictionary fills a SetPaths, SelectKinds
 * may cut it down, and the DictionarySet constructor flattens it into one list whose positions are
 * the part numbers in a LineRef. Opening goes through Use in the header, which calls MarkMissing
 * here; the stamps kept then let Identity and Outdated take account of parts that could not be
 * opened.
 */
#include "reader/dictionary_set.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "base/fnv.h"
#include "format/file_names.h"

namespace lookix {

namespace {

// Indexed by the value of DictionaryKind, so the order must stay that of the enum.
constexpr const char* kKindNames[kKinds] = {"words", "names", "computing"};

base::Status SetFault(const std::string& file, int line,
                      const std::string& why) {
  return base::Status::Invalid(
      base::Format("%s: line %d: %s", file.c_str(), line, why.c_str()));
}

FilePaths PartFiles(const std::string& folder) {
  // An empty folder stays empty: adding a slash to it would point at the root directory.
  const std::string dir =
      folder.empty() || folder.back() == '/' ? folder : folder + "/";
  return {dir + format::kDictionaryName, dir + format::kEnglishIndexName,
          dir + format::kJapaneseIndexName};
}

}  // namespace

const char* KindName(DictionaryKind kind) {
  return kKindNames[static_cast<int>(kind)];
}

// The match is exact, case included, and *kind is left untouched on failure, so callers may read
// it only after true.
bool ParseKind(std::string_view name, DictionaryKind* kind) {
  for (int k = 0; k < kKinds; ++k) {
    if (name == kKindNames[k]) {
      *kind = static_cast<DictionaryKind>(k);
      return true;
    }
  }
  return false;
}

SetPaths LoneDictionary(const FilePaths& files) {
  SetPaths set;
  // The set's folder is left empty here, which is what makes lone() true.
  set.dictionaries.push_back(
      {DictionaryKind::kWords, files.dictionary, {{std::string(), files}}});
  return set;
}

base::Status ReadSet(const std::string& folder, SetPaths* set) {
  set->folder = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  set->dictionaries.clear();
  const std::string file = set->folder + kSetFileName;
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    return base::Status::Missing(
        base::Format("%s: can't read it", file.c_str()));
  }
  std::vector<std::string> seen_parts;
  std::string text;
  // Blank and comment lines are counted too, so that a fault names the line as an editor shows it.
  for (int number = 1; std::getline(in, text); ++number) {
    std::istringstream words(text);
    std::string kind_name;
    if (!(words >> kind_name) || kind_name[0] == '#') continue;
    DictionaryPaths d;
    if (!ParseKind(kind_name, &d.kind)) {
      return SetFault(file, number,
                      "\"" + kind_name +
                          "\" is no kind of dictionary (words, names or "
                          "computing)");
    }
    for (const DictionaryPaths& other : set->dictionaries) {
      if (other.kind == d.kind)
        return SetFault(file, number, "a second dictionary of " + kind_name);
    }
    words >> d.source;
    for (std::string part; words >> part;) {
      // The list spans all the dictionaries, so one folder name can't serve two kinds either.
      if (std::find(seen_parts.begin(), seen_parts.end(), part) !=
          seen_parts.end())
        return SetFault(file, number, "the part " + part + " is named twice");
      seen_parts.push_back(part);
      // With the set in "d/", the part "names/2" has its files in "d/names/2/".
      d.parts.push_back({part, PartFiles(set->folder + part)});
    }
    if (d.parts.empty())
      return SetFault(file, number,
                      "the dictionary of " + kind_name + " has no part");
    set->dictionaries.push_back(std::move(d));
  }
  if (set->dictionaries.empty()) {
    return base::Status::Invalid(
        base::Format("%s: it names no dictionary", file.c_str()));
  }
  // Part numbers follow this order, and LineRef compares by them, so words come before names even
  // if SET lists names first.
  std::stable_sort(set->dictionaries.begin(), set->dictionaries.end(),
                   [](const DictionaryPaths& a, const DictionaryPaths& b) {
                     return a.kind < b.kind;
                   });
  return base::Status::Ok();
}

base::Status SelectKinds(std::string_view kinds, SetPaths* set) {
  std::vector<DictionaryPaths> chosen;
  // For "words,names" the comma is at 5: "words" is taken, 6 characters are dropped, and "names"
  // is the last round, having no comma. An empty list or a trailing comma gives an empty name,
  // which fails as no kind.
  while (true) {
    const std::size_t comma = kinds.find(',');
    const std::string name(kinds.substr(0, comma));
    DictionaryKind kind;
    if (!ParseKind(name, &kind)) {
      return base::Status::Invalid(
          "\"" + name +
          "\" is no kind of dictionary: words, names or computing");
    }
    const auto it =
        std::find_if(set->dictionaries.begin(), set->dictionaries.end(),
                     [&](const DictionaryPaths& d) { return d.kind == kind; });
    if (it == set->dictionaries.end()) {
      return base::Status::NotFound(
          "there is no dictionary of " + name + " in " +
          (set->lone() ? set->dictionaries.front().source
                       : set->folder + kSetFileName));
    }
    // A kind named twice is taken once, without a fault.
    if (std::none_of(chosen.begin(), chosen.end(),
                     [&](const DictionaryPaths& d) { return d.kind == kind; }))
      chosen.push_back(*it);
    if (comma == std::string_view::npos) break;
    kinds.remove_prefix(comma + 1);
  }
  std::stable_sort(chosen.begin(), chosen.end(),
                   [](const DictionaryPaths& a, const DictionaryPaths& b) {
                     return a.kind < b.kind;
                   });
  // The set is replaced only here, so a failure above leaves it as it was.
  set->dictionaries = std::move(chosen);
  return base::Status::Ok();
}

DictionarySet::DictionarySet(const SetPaths& paths) : paths_(paths) {
  for (const DictionaryPaths& d : paths_.dictionaries) {
    for (std::size_t i = 0; i < d.parts.size(); ++i) {
      Part p;
      p.kind = d.kind;
      p.name = d.parts[i].name;
      // Counts reads this to pass over offset 0 of later parts, where the copied first line lies.
      p.first = i == 0;
      p.files = std::make_unique<IndexSet>(d.parts[i].files);
      parts_.push_back(std::move(p));
    }
  }
}

bool DictionarySet::Has(DictionaryKind kind) const {
  return std::any_of(parts_.begin(), parts_.end(),
                     [&](const Part& p) { return p.kind == kind; });
}

void DictionarySet::MarkMissing(std::size_t i, const base::Status& why) {
  Part& p = parts_[i];
  p.missing = true;
  const FilePaths& f = p.files->paths();
  // Stamped in the order dictionary, English, Japanese; Outdated builds its list in the same
  // order, and a change to one alone would make a missing part look changed.
  p.stamps = {base::StampOf(f.dictionary), base::StampOf(f.english),
              base::StampOf(f.japanese)};
  std::string message = why.message();
  while (!message.empty() && message.back() == '\n') message.pop_back();
  missing_.push_back({p.name, message});
}

base::Status DictionarySet::OpenAll() {
  base::Status first = base::Status::Ok();
  bool any = false;
  for (std::size_t i = 0; i < parts_.size(); ++i) {
    base::Status s = base::Status::Ok();
    if (Use(i, &s, [](IndexSet& files) { return files.OpenAll(); })) {
      any = true;
    } else if (first.ok()) {
      // Use gives false with an ok status for a missing part, so the fault has to come from the
      // missing list instead.
      first = s.ok() ? base::Status::Missing(missing_.back().name + ": " +
                                             missing_.back().why)
                     : s;
    }
  }
  // One part that opens is enough for success, whatever befell the others.
  return any ? base::Status::Ok() : first;
}

std::string_view DictionarySet::Line(LineRef ref) const {
  return parts_[ref.part].files->Line(ref.offset);
}

std::string_view DictionarySet::DictionaryOf(std::size_t i) const {
  return parts_[i].files->dictionary_bytes();
}

base::Status DictionarySet::AfterRead() const {
  for (const Part& p : parts_) {
    // A missing part gave nothing to the answer, so its files can't void it.
    if (p.missing) continue;
    base::Status s = p.files->AfterRead();
    if (!s.ok()) return s;
  }
  return base::Status::Ok();
}

std::uint64_t DictionarySet::Identity() const {
  base::Fnv1a h;
  for (const Part& p : parts_) {
    h.Number(p.files->Identity());
    // Stamps are filled only for missing parts, so this adds nothing for the rest.
    for (const base::FileStamp& st : p.stamps) h.Stamp(st);
  }
  return h.value();
}

bool DictionarySet::Outdated() const {
  for (const Part& p : parts_) {
    if (!p.missing) {
      if (p.files->Outdated()) return true;
      continue;
    }
    const FilePaths& f = p.files->paths();
    if (p.stamps != std::vector<base::FileStamp>{base::StampOf(f.dictionary),
                                                 base::StampOf(f.english),
                                                 base::StampOf(f.japanese)})
      return true;
  }
  return false;
}

}  // namespace lookix
