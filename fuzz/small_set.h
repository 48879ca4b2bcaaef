// The files of the targets that fuzz what the server answers: the sample
// dictionary with its two indexes, and a few lines of KANJIDIC, built once
// per process in the scratch directory.
#ifndef FUZZ_SMALL_SET_H_
#define FUZZ_SMALL_SET_H_

#include <string>

#include "reader/dictionary_set.h"

namespace fuzz_util {

struct SmallSet {
  lookix::FilePaths files;  // EDICT, GLOSIX.DIC and KANTIX.DIC
  std::string kanjidic;
};

// Builds them the first time it is called; a build that fails is a
// finding.
const SmallSet& BuildSmallSet();

}  // namespace fuzz_util

#endif  // FUZZ_SMALL_SET_H_
