// Where the running program's file is, for the programs installed beside
// it.
#ifndef BASE_PROGRAM_DIR_H_
#define BASE_PROGRAM_DIR_H_

#include <string>

namespace base {

// The folder of the running program's file, ending in '/'; empty when it
// cannot be told.
std::string ProgramDir();

}  // namespace base

#endif  // BASE_PROGRAM_DIR_H_
