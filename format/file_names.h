// The names of every file the programs read and write, in one place.
#ifndef FORMAT_FILE_NAMES_H_
#define FORMAT_FILE_NAMES_H_

#include <string>

namespace format {

// What a program reads and writes when its command line names nothing.
inline constexpr char kDictionaryName[] = "EDICT";
inline constexpr char kEnglishIndexName[] = "GLOSIX.DIC";
inline constexpr char kJapaneseIndexName[] = "KANTIX.DIC";

// The temporary files of a build, in the current directory: the run files
// of each builder and KANTIX's kana group files, numbered from 0.
inline constexpr char kEnglishRunPattern[] = "GLOSIX.%03d";
inline constexpr char kJapaneseRunPattern[] = "EDICT.%03d";
inline constexpr char kKanaGroupPattern[] = "EdicKana.%03d";

// `pattern` (one of the above) with its number n.
std::string NumberedName(const char* pattern, int n);

}  // namespace format

#endif  // FORMAT_FILE_NAMES_H_
