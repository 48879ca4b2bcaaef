/*
 * Decides which dictionary and index files a look-up reads, by probing paths with access() before
 * anything opens them. ChooseSet() tries a set an option names, then a set in the current
 * directory, then one in the system directory, and at last wraps the three files ChooseFiles()
 * picks as a lone dictionary. NothingToRead() probes the same places to tell whether the help
 * texts are called for. No state is kept between calls, so a file can still come or go between the
 * choice and its opening.
 */
#include "reader/file_choice.h"

#include <unistd.h>

#include <cerrno>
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
    // `dir` is put before the name as it stands, so it must be empty or end in '/'. A file that
    // was named is not probed here, wherever it lies; with all three named the answer is true for
    // any `dir`.
    if (!given->has_value() && ::access((dir + name).c_str(), R_OK) != 0)
      return false;
  }
  return true;
}

}  // namespace

std::string SystemIndexDir() {
  const char* dir = std::getenv("LOOKIX_INDEX_DIR");
  // An empty variable counts as unset and gives the built-in directory.
  return dir != nullptr && *dir != '\0' ? dir : LOOKIX_SYSTEM_INDEX_DIR;
}

FilePaths ChooseFiles(const NamedFiles& named, const std::string& system_dir) {
  std::string dir;  // the current directory
  // The files not named are taken from one directory together, so that an index is not paired with
  // a dictionary from elsewhere. If the current directory holds the dictionary alone and the
  // system directory holds all three, all three come from the system directory.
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
  // A named set wins over named files: when both are given, the files are not looked at.
  if (named.set.has_value()) {
    const std::string& folder = *named.set;
    const std::string file =
        (folder.empty() || folder.back() == '/' ? folder : folder + "/") +
        kSetFileName;
    // errno is read straight after access() failed, before another call can change it. Only a SET
    // that does not exist gets the help on building one; other failures, such as a folder that may
    // not be searched, go on to ReadSet() for their own message.
    if (::access(file.c_str(), F_OK) != 0 && errno == ENOENT)
      return base::Status::Missing(MissingSetHelp(folder));
    return ReadSet(folder, set);
  }
  // One named file is enough to pass over the sets of both directories and go on to the choice of
  // three files.
  const bool any_named = named.dictionary || named.english || named.japanese;
  const auto has_set = [](const std::string& dir) {
    return ::access((dir + kSetFileName).c_str(), R_OK) == 0;
  };
  // A set's folder holds EDICT, GLOSIX.DIC and KANTIX.DIC too, links to its
  // first part for MOJIKA: its SET says what it is.
  if (!any_named && has_set("./")) return ReadSet("./", set);
  if (!any_named && !HoldsTheRest(named, "")) {
    // An empty system_dir stays empty: with a slash added it would become "/", the root directory.
    // The test of `sys` below then skips it.
    const std::string sys = system_dir.empty() || system_dir.back() == '/'
                                ? system_dir
                                : system_dir + "/";
    if (!sys.empty() && has_set(sys)) return ReadSet(sys, set);
  }
  *set = LoneDictionary(ChooseFiles(named, system_dir));
  // Ok means that paths were chosen, not that the files are there: ChooseFiles() can return paths
  // that do not exist, and opening them gives the error.
  return base::Status::Ok();
}

bool NothingToRead(const NamedFiles& named, const std::string& system_dir) {
  if (named.set || named.dictionary || named.english || named.japanese)
    return false;
  const auto here = [](const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0;
  };
  // One of these files is enough to answer false, even one that cannot be read: the look-up then
  // goes on and can name the file it lacks, which says more than the general help.
  if (here(format::kDictionaryName) || here(format::kEnglishIndexName) ||
      here(format::kJapaneseIndexName) || here(kSetFileName))
    return false;
  if (system_dir.empty()) return true;
  const std::string sys =
      system_dir.back() == '/' ? system_dir : system_dir + "/";
  // No file is named at this point, so HoldsTheRest() asks for all three. A system directory with
  // just one or two of them counts as holding nothing.
  return !here(sys + kSetFileName) && !HoldsTheRest(named, sys);
}

std::string NoIndexHelp(const std::string& system_dir,
                        const std::string& installed_words) {
  // Each line of the text begins with "LOOKIX: " and ends with a line feed; the string pieces
  // between run together into one line, so a new line needs both.
  std::string text =
      "LOOKIX: there is no dictionary to look words up in: the current "
      "directory holds no EDICT and its index files, and there is no "
      "system index in " +
      system_dir + ".\n";
  if (::access(installed_words.c_str(), R_OK) == 0) {
    text += "LOOKIX: the dictionary " + installed_words +
            " is installed; the Debian package edict-indexes builds the "
            "system index of it when it is installed:\n"
            "LOOKIX:     sudo apt install edict-indexes\n"
            "LOOKIX: or build the set of the installed dictionaries in a "
            "folder of your own, and name it:\n"
            "LOOKIX:     build-dictionary-set ~/edict-set\n"
            "LOOKIX:     LOOKIX --set ~/edict-set water\n";
  } else {
    text +=
        "LOOKIX: the Debian packages edict (the dictionary) and "
        "edict-indexes (these programs) build the system index when both "
        "are installed:\n"
        "LOOKIX:     sudo apt install edict edict-indexes\n"
        "LOOKIX: or build a set of an EDICT file of your own in a folder, "
        "and name it:\n"
        "LOOKIX:     build-dictionary-set --words FILE ~/edict-set\n"
        "LOOKIX:     LOOKIX --set ~/edict-set water\n";
  }
  return text +
         "LOOKIX: (in a set's folder, LOOKIX reads the set without --set; "
         "an EDICT below 16 MiB is indexed in its own directory by GLOSIX "
         "and KANTIX run there)\n";
}

// The path in brackets follows the same slash rule as the one ChooseSet() probes, so the message
// names the very file that was not found: "x" and "x/" both give "x/" and the file name.
std::string MissingSetHelp(const std::string& folder) {
  return "LOOKIX: there is no set in " + folder + " (no " +
         (folder.empty() || folder.back() == '/' ? folder : folder + "/") +
         kSetFileName +
         "): a set's folder holds a file SET, which names the "
         "dictionaries, and a folder for each part of each (words/1, "
         "names/1, ...) with its EDICT, GLOSIX.DIC and KANTIX.DIC.\n"
         "LOOKIX: build-dictionary-set builds one of the installed "
         "dictionaries (or of those --words, --names and --computing name):\n"
         "LOOKIX:     build-dictionary-set " +
         folder + "\n";
}

}  // namespace lookix
