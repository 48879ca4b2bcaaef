// KANTIX [dictionary [index]]: builds the Japanese index of an EDICT
// dictionary. Defaults "EDICT" and "KANTIX.DIC".
#include "builder/program.h"
#include "format/file_names.h"
#include "kantix/japanese_builder.h"

int main(int argc, char** argv) {
  // The budget and the least slice are set by the build for this program
  // alone.
  const builder::ProgramSettings kantix{"KANTIX",
                                        "EDICT: ", format::kJapaneseIndexName,
                                        STORE_BUDGET, SCAN_CHUNK_BYTES};
  return builder::BuilderMain(argc, argv, kantix, kantix::BuildJapaneseIndex);
}
