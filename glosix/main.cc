// GLOSIX [dictionary [index [trace]]]: builds the English index of an EDICT
// dictionary. Defaults "EDICT" and "GLOSIX.DIC"; any third argument prints a
// trace line for every add to a bucket of more than 400 bytes.
#include "base/console.h"
#include "base/threads.h"
#include "builder/driver.h"
#include "format/file_names.h"
#include "glosix/english_builder.h"

int main(int argc, char** argv) {
  base::Console console;
  builder::BuildRequest request;
  request.dictionary = argc > 1 ? argv[1] : format::kDictionaryName;
  request.index = argc > 2 ? argv[2] : format::kEnglishIndexName;
  // Set by the build for this program alone.
  request.budget = STORE_BUDGET;
  request.least_slice = SCAN_CHUNK_BYTES;
  base::Status s = base::ScanThreads("GLOSIX: ", &request.threads);
  if (s.ok()) s = glosix::BuildEnglishIndex(request, argc > 3, console);
  if (!s.ok()) console.Write(s.message());
  console.Flush();
  return s.ok() ? 0 : 1;
}
