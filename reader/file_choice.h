// Which files a look-up reads when its options do not name them all.
//
// A file an option names is that file. The others are taken from the
// current directory when it holds every one of them (EDICT, GLOSIX.DIC,
// KANTIX.DIC), else from the system index when it holds every one, else
// from the current directory all the same, so that the message names the
// file that is missing there.
#ifndef READER_FILE_CHOICE_H_
#define READER_FILE_CHOICE_H_

#include <optional>
#include <string>

namespace lookix {

// The three files of a look-up or a check.
struct FilePaths {
  std::string dictionary;
  std::string english;
  std::string japanese;
};

struct NamedFiles {
  std::optional<std::string> dictionary, english, japanese;
};

// The directory of the system index: LOOKIX_INDEX_DIR when set, else the
// one the package builds when it is installed.
std::string SystemIndexDir();

FilePaths ChooseFiles(const NamedFiles& named, const std::string& system_dir);

}  // namespace lookix

#endif  // READER_FILE_CHOICE_H_
