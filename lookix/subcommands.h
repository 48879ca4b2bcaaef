// What each subcommand of LOOKIX does with its options: each prints what
// it found on standard output and its faults on standard error, and
// returns the program's exit status (0 found, 1 nothing found or a problem
// found, 2 an error). None exits; main flushes and ends.
#ifndef LOOKIX_SUBCOMMANDS_H_
#define LOOKIX_SUBCOMMANDS_H_

#include "lookix/options.h"

namespace lookix {

// The queries looked up: the one answer (answer/answer.h) of each, drawn
// for a terminal or a pipe.
int LookUpAll(const Options& o);
// What KANJIDIC says of each kanji of the queries.
int KanjiAll(const Options& o);
// LOOKIX read: each file of the queries with the readings of its kanji.
int ReadAll(const Options& o);
// The index files compared with the dictionary.
int CheckAll(const Options& o);
// LOOKIX serve: runs the server program with these arguments; returns only
// when it cannot.
int Serve(int argc, char** argv);

}  // namespace lookix

#endif  // LOOKIX_SUBCOMMANDS_H_
