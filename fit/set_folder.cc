/*
 * Tells a set's folder from any other by holding its entries against what its SET file names, and
 * removes a set by those same names. ReadOwnSet turns SET into a map from kind to part numbers;
 * LookAt judges every entry found by it, and RemoveOwnSet builds the paths to delete from it.
 * Entry types come from lstat, so a link is never taken for what it points to. RemoveOwnSet does
 * not call LookAt, so a caller that wants foreign entries to stop a removal has to look first.
 */
#include "fit/set_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "format/file_names.h"

namespace fit {

namespace {

constexpr const char* kKinds[] = {"words", "names", "computing"};
constexpr const char* kPartFiles[] = {format::kDictionaryName,
                                      format::kEnglishIndexName,
                                      format::kJapaneseIndexName};
// A SET of more is no SET a build wrote: three lines of a few parts.
constexpr off_t kMostSetBytes = 1 << 16;

bool IsKind(const std::string& name) {
  return std::find(std::begin(kKinds), std::end(kKinds), name) !=
         std::end(kKinds);
}

bool IsPartFile(const std::string& name) {
  return std::find(std::begin(kPartFiles), std::end(kPartFiles), name) !=
         std::end(kPartFiles);
}

// The parts SET names, by kind ("words" -> {"1", "2"}): false when SET is
// not one a build writes.
bool ReadOwnSet(const std::string& file,
                std::map<std::string, std::set<std::string>>* parts) {
  struct stat st;
  if (::lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
      st.st_size > kMostSetBytes)
    return false;
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  for (std::string text; std::getline(in, text);) {
    std::istringstream words(text);
    std::string kind, source;
    if (!(words >> kind) || kind[0] == '#') continue;
    // A kind may stand on one line only, and needs a source after it; the source's text is not
    // checked.
    if (!IsKind(kind) || parts->count(kind) != 0 || !(words >> source))
      return false;
    std::set<std::string>& named = (*parts)[kind];
    for (std::string part; words >> part;) {
      // Parts must be numbered from 1 without a gap: after "words/1" only "words/2" is accepted,
      // not "words/3". As the text must match exactly, no name read from SET can lead out of the
      // folder when paths are built from it.
      const std::string want = kind + "/" + std::to_string(named.size() + 1);
      if (part != want) return false;
      named.insert(std::to_string(named.size() + 1));
    }
    if (named.empty()) return false;
  }
  // getline stops at the end of the file and on a read error alike; bad() tells the second, so a
  // SET read in part is not accepted.
  return !parts->empty() && !in.bad();
}

// The names in folder `dir`, sorted; false, with errno, when it cannot be
// read.
bool Names(const std::string& dir, std::vector<std::string>* names) {
  names->clear();
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end;
       it.increment(ec)) {
    names->push_back(it->path().filename().string());
  }
  if (ec) {
    // Callers word their message with strerror(errno), so the library's error is handed over
    // there.
    errno = ec.value();
    return false;
  }
  std::sort(names->begin(), names->end());
  return true;
}

// The kind of the entry at `path`, not followed if a link.
mode_t TypeOf(const std::string& path) {
  struct stat st;
  // 0 equals none of the S_IF types compared here, so an entry that cannot be looked at is neither
  // accepted as the set's nor unlinked.
  return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

bool IsOwnLink(const std::string& path, const std::string& name) {
  char target[256];
  const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
  // readlink adds no closing NUL, hence the length n; it gives -1 for what is no link. A target
  // longer than the buffer comes back cut to 256 bytes, which cannot equal the short path
  // expected.
  return n > 0 &&
         std::string(target, static_cast<std::size_t>(n)) == "words/1/" + name;
}

// The foreign entries of a part's folder `rel` in `dir`.
void LookAtPart(const std::string& dir, const std::string& rel,
                std::vector<std::string>* foreign) {
  std::vector<std::string> names;
  if (!Names(dir + "/" + rel, &names)) {
    // A part that cannot be read counts as foreign, so the folder is not taken for a set on trust.
    foreign->push_back(rel + "/");
    return;
  }
  for (const std::string& name : names) {
    const mode_t type = TypeOf(dir + "/" + rel + "/" + name);
    if (!IsPartFile(name) || type != S_IFREG)
      foreign->push_back(rel + "/" + name + (type == S_IFDIR ? "/" : ""));
  }
}

}  // namespace

base::Status LookAt(const std::string& dir, FolderLook* look,
                    const char* prefix) {
  *look = FolderLook();
  struct stat st;
  if (::lstat(dir.c_str(), &st) != 0) {
    // What stays kAbsent from the reset above: a missing folder is an answer, not an error.
    if (errno == ENOENT) return base::Status::Ok();
    return base::Status::Error(
        base::Format("%s%s: %s\n", prefix, dir.c_str(), std::strerror(errno)));
  }
  if (!S_ISDIR(st.st_mode)) {
    look->what = FolderLook::What::kNotFolder;
    return base::Status::Ok();
  }
  std::vector<std::string> names;
  if (!Names(dir, &names)) {
    return base::Status::Error(base::Format("%scan't read %s: %s\n", prefix,
                                            dir.c_str(), std::strerror(errno)));
  }
  if (names.empty()) {
    look->what = FolderLook::What::kEmpty;
    return base::Status::Ok();
  }
  std::map<std::string, std::set<std::string>> parts;
  // When this is false, parts may be half filled, so own is tested before parts below; every
  // entry, SET included, is then foreign.
  const bool own = ReadOwnSet(dir + "/SET", &parts);
  for (const std::string& name : names) {
    const std::string path = dir + "/" + name;
    const mode_t type = TypeOf(path);
    if (own && name == "SET") continue;
    if (own && IsPartFile(name) && type == S_IFLNK && IsOwnLink(path, name))
      continue;
    if (!own || parts.count(name) == 0 || type != S_IFDIR) {
      look->foreign.push_back(name + (type == S_IFDIR ? "/" : ""));
      continue;
    }
    std::vector<std::string> numbers;
    if (!Names(path, &numbers)) {
      look->foreign.push_back(name + "/");
      continue;
    }
    // Only entries that exist are judged. A part that SET names but that is gone is not reported,
    // so a set removed half way still counts as one.
    for (const std::string& number : numbers) {
      const std::string rel = name + "/" + number;
      const mode_t part_type = TypeOf(dir + "/" + rel);
      // The number is compared as text, so a folder "01" is foreign. parts[name] adds no key, as
      // the count above has found it.
      if (parts[name].count(number) == 0 || part_type != S_IFDIR) {
        look->foreign.push_back(rel + (part_type == S_IFDIR ? "/" : ""));
      } else {
        LookAtPart(dir, rel, &look->foreign);
      }
    }
  }
  look->what = look->foreign.empty() ? FolderLook::What::kOwnSet
                                     : FolderLook::What::kForeign;
  return base::Status::Ok();
}

std::string FewOf(const std::vector<std::string>& foreign) {
  constexpr std::size_t kFew = 5;
  std::string text;
  for (std::size_t i = 0; i < foreign.size() && i < kFew; ++i)
    text += (i == 0 ? "" : ", ") + foreign[i];
  // With seven entries, five are named and " (and 2 more)" follows.
  if (foreign.size() > kFew)
    text += base::Format(" (and %zu more)", foreign.size() - kFew);
  return text;
}

bool RemoveOwnSet(const std::string& dir) {
  // Private, as a new work folder is: stopped half way, the folder is then
  // a set still, or empty with the mode of a folder a build made, and the
  // next build removes it either way.
  ::chmod(dir.c_str(), 0700);
  std::map<std::string, std::set<std::string>> parts;
  if (ReadOwnSet(dir + "/SET", &parts)) {
    for (const auto& [kind, numbers] : parts) {
      for (const std::string& number : numbers) {
        const std::string part = dir + "/" + kind + "/" + number;
        for (const char* name : kPartFiles) {
          const std::string file = part + "/" + name;
          // A folder or link that bears a part file's name is left, and the rmdir calls after it
          // then fail and keep its folders.
          if (TypeOf(file) == S_IFREG) ::unlink(file.c_str());
        }
        ::rmdir(part.c_str());
      }
      ::rmdir((dir + "/" + kind).c_str());
    }
    // SET is unlinked after the parts and links, since it is what names the parts to a later run.
    for (const char* name : kPartFiles) {
      const std::string link = dir + "/" + name;
      if (TypeOf(link) == S_IFLNK && IsOwnLink(link, name))
        ::unlink(link.c_str());
    }
    ::unlink((dir + "/SET").c_str());
  }
  // rmdir refuses a folder that still holds something, which makes this the test of whether all is
  // gone; one already missing counts as removed.
  return ::rmdir(dir.c_str()) == 0 || errno == ENOENT;
}

}  // namespace fit
