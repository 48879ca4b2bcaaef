// The codes of the labels that EDICT puts before a gloss, "(v5k,vt)",
// "(uk)", "(comp)", and those with which ENAMDICT says what a name names,
// "(s)", "(st)", in the words a learner reads: one table for every reader
// of a line, the command line, the page, the API and the DICT protocol.
//
// A group in parentheses at the start of a gloss is a label when it holds
// nothing but codes of this table, between commas ("(n,adj-no)"), or a
// sense number; any other ("(not) very", "(one's) house") is the gloss's
// own text.
#ifndef FORMAT_EDICT_CODES_H_
#define FORMAT_EDICT_CODES_H_

#include <string>
#include <string_view>

namespace format {

enum class CodeKind {
  kPartOfSpeech,  // noun, Godan verb in -ku, transitive
  kUsage,         // honorific, archaic, irregular kanji: a register, an
                  // age or a spelling out of use
  kForm,          // usually written in kana, abbreviation, idiom
  kField,         // computing, Buddhism, sumo
  kDialect,       // Kansai dialect
  kName,          // ENAMDICT's: surname, place name, station
};

struct Code {
  std::string_view code;
  std::string_view words;
  CodeKind kind;
};

// The code `code`, or null when it is none.
const Code* FindCode(std::string_view code);

// Whether the inside of a group in parentheses is a label: codes alone,
// between commas, or a sense number.
bool IsLabel(std::string_view inside);

// The words of a label's codes, between commas: "noun, suru verb"; codes
// not in the table as they stand.
std::string LabelWords(std::string_view inside);

}  // namespace format

#endif  // FORMAT_EDICT_CODES_H_
