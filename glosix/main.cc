// GLOSIX [dictionary [index [trace]]]: builds the English index of an EDICT
// dictionary. Defaults "EDICT" and "GLOSIX.DIC"; any third argument prints a
// trace line for every add to a bucket of more than 400 bytes.
#include "builder/program.h"
#include "format/file_names.h"
#include "glosix/english_builder.h"

int main(int argc, char** argv) {
  // The budget and the least slice are set by the build for this program
  // alone.
  const builder::ProgramSettings glosix{"GLOSIX",
                                        "GLOSIX: ", format::kEnglishIndexName,
                                        STORE_BUDGET, SCAN_CHUNK_BYTES};
  return builder::BuilderMain(
      argc, argv, glosix,
      [&](const builder::BuildRequest& request, base::Console& console) {
        return glosix::BuildEnglishIndex(request, argc > 3, console);
      });
}
