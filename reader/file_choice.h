// Which files a look-up reads when its options do not name them all.
//
// A set an option names (--set) is that set. A file an option names is
// that file, of a lone dictionary, and the others are taken from the
// current directory when it holds every one of them (EDICT, GLOSIX.DIC,
// KANTIX.DIC), else from the system index when it holds every one, else
// from the current directory all the same, so that the message names the
// file that is missing there. When no option names any, the current
// directory's set (SET) is read when it holds one, whatever else it holds
// (a set's folder holds the three files too, for MOJIKA: links to its
// first part), else its three files when it holds them all, else the
// system index's set, else its three files.
#ifndef READER_FILE_CHOICE_H_
#define READER_FILE_CHOICE_H_

#include <optional>
#include <string>

#include "base/status.h"
#include "reader/dictionary_set.h"

namespace lookix {

struct NamedFiles {
  std::optional<std::string> dictionary, english, japanese;
  std::optional<std::string> set;  // the folder of a set
};

// The directory of the system index: LOOKIX_INDEX_DIR when set, else the
// one the package builds when it is installed.
std::string SystemIndexDir();

FilePaths ChooseFiles(const NamedFiles& named, const std::string& system_dir);

// The set a look-up reads, as above: fails as ReadSet() fails, or, for a
// set named whose SET is not there, with MissingSetHelp().
base::Status ChooseSet(const NamedFiles& named, const std::string& system_dir,
                       SetPaths* set);

// Whether there is nothing to read: no option names a file or a set, the
// current directory holds none of the three files and no set, and the
// system index in `system_dir` is not there.
bool NothingToRead(const NamedFiles& named, const std::string& system_dir);

// What a person can do then, in lines that begin "LOOKIX: ": the packages
// that build the system index (edict-indexes alone when the dictionary
// `installed_words` is there), a set of one's own built with
// build-dictionary-set and named with --set, and the index of an EDICT
// file of one's own built by hand.
std::string NoIndexHelp(
    const std::string& system_dir,
    const std::string& installed_words = "/usr/share/edict/edict");

// The same in a sentence, for the server's answers, which a page shows.
inline constexpr char kNoIndexText[] =
    "the dictionary's files are missing: on Debian, sudo apt install edict "
    "edict-indexes builds the system index; or build a set with "
    "build-dictionary-set DIR and serve it with LOOKIX serve --set DIR";

// The message for a set named (--set `folder`) whose SET is not there: what
// a set's folder holds, and how to build one.
std::string MissingSetHelp(const std::string& folder);

}  // namespace lookix

#endif  // READER_FILE_CHOICE_H_
