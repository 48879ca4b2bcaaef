#include "reader/file_choice.h"

#include <unistd.h>

#include <cstdlib>

#include "format/file_names.h"

namespace lookix {

namespace {

// Every file not named is in `dir`.
bool HoldsTheRest(const NamedFiles& named, const std::string& dir) {
  const std::pair<const std::optional<std::string>*, const char*> files[] = {
      {&named.dictionary, format::kDictionaryName},
      {&named.english, format::kEnglishIndexName},
      {&named.japanese, format::kJapaneseIndexName}};
  for (const auto& [given, name] : files) {
    if (!given->has_value() && ::access((dir + name).c_str(), R_OK) != 0)
      return false;
  }
  return true;
}

}  // namespace

std::string SystemIndexDir() {
  const char* dir = std::getenv("LOOKIX_INDEX_DIR");
  return dir != nullptr && *dir != '\0' ? dir : LOOKIX_SYSTEM_INDEX_DIR;
}

FilePaths ChooseFiles(const NamedFiles& named, const std::string& system_dir) {
  std::string dir;  // the current directory
  if (!HoldsTheRest(named, "") && !system_dir.empty()) {
    const std::string sys =
        system_dir.back() == '/' ? system_dir : system_dir + "/";
    if (HoldsTheRest(named, sys)) dir = sys;
  }
  return {named.dictionary.value_or(dir + format::kDictionaryName),
          named.english.value_or(dir + format::kEnglishIndexName),
          named.japanese.value_or(dir + format::kJapaneseIndexName)};
}

base::Status ChooseSet(const NamedFiles& named, const std::string& system_dir,
                       SetPaths* set) {
  if (named.set.has_value()) return ReadSet(*named.set, set);
  const bool any_named = named.dictionary || named.english || named.japanese;
  const auto has_set = [](const std::string& dir) {
    return ::access((dir + kSetFileName).c_str(), R_OK) == 0;
  };
  // A set's folder holds EDICT, GLOSIX.DIC and KANTIX.DIC too, links to its
  // first part for MOJIKA: its SET says what it is.
  if (!any_named && has_set("./")) return ReadSet("./", set);
  if (!any_named && !HoldsTheRest(named, "")) {
    const std::string sys = system_dir.empty() || system_dir.back() == '/'
                                ? system_dir
                                : system_dir + "/";
    if (!sys.empty() && has_set(sys)) return ReadSet(sys, set);
  }
  *set = LoneDictionary(ChooseFiles(named, system_dir));
  return base::Status::Ok();
}

bool NothingToRead(const NamedFiles& named, const std::string& system_dir) {
  if (named.set || named.dictionary || named.english || named.japanese)
    return false;
  const auto here = [](const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0;
  };
  if (here(format::kDictionaryName) || here(format::kEnglishIndexName) ||
      here(format::kJapaneseIndexName) || here(kSetFileName))
    return false;
  if (system_dir.empty()) return true;
  const std::string sys =
      system_dir.back() == '/' ? system_dir : system_dir + "/";
  return !here(sys + kSetFileName) && !HoldsTheRest(named, sys);
}

std::string NoIndexHelp(const std::string& system_dir) {
  return "LOOKIX: there is no dictionary to look words up in: the current "
         "directory holds no EDICT and its index files, and there is no "
         "system index in " +
         system_dir +
         ".\n"
         "LOOKIX: the Debian packages edict (the dictionary) and "
         "edict-indexes (these programs) build the system index when both "
         "are installed:\n"
         "LOOKIX:     sudo apt install edict edict-indexes\n"
         "LOOKIX: or build the index of an EDICT file in the current "
         "directory by hand, with these two commands there:\n"
         "LOOKIX:     GLOSIX\n"
         "LOOKIX:     KANTIX\n"
         "LOOKIX: (a dictionary larger than 16 MiB, as Debian's, fitted to "
         "them first: fit-dictionary /usr/share/edict/edict EDICT)\n";
}

}  // namespace lookix
