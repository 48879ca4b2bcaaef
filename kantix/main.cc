// KANTIX [dictionary [index]]: builds the Japanese index of an EDICT
// dictionary. Defaults "EDICT" and "KANTIX.DIC".
#include "base/console.h"
#include "base/threads.h"
#include "builder/driver.h"
#include "format/file_names.h"
#include "kantix/japanese_builder.h"

int main(int argc, char** argv) {
  base::Console console;
  builder::BuildRequest request;
  request.dictionary = argc > 1 ? argv[1] : format::kDictionaryName;
  request.index = argc > 2 ? argv[2] : format::kJapaneseIndexName;
  // Set by the build for this program alone.
  request.budget = STORE_BUDGET;
  request.least_slice = SCAN_CHUNK_BYTES;
  base::Status s = base::ScanThreads("EDICT: ", &request.threads);
  if (s.ok()) s = kantix::BuildJapaneseIndex(request, console);
  if (!s.ok()) console.Write(s.message());
  console.Flush();
  return s.ok() ? 0 : 1;
}
