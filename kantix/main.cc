// KANTIX [dictionary [index]]: builds the Japanese index of an EDICT
// dictionary. Defaults "EDICT" and "KANTIX.DIC".
#include "kantix/build.h"
#include "store/bucket_store.h"
#include "store/console.h"
#include "store/parallel_scan.h"

int main(int argc, char** argv) {
  store::Console console;
  int threads = 1;
  store::Status s = store::ScanThreads("EDICT: ", &threads);
  if (s.ok()) {
    s = kantix::BuildJapaneseIndex(
        argc > 1 ? argv[1] : "EDICT", argc > 2 ? argv[2] : "KANTIX.DIC",
        store::kDefaultStoreBudget, console, threads);
  }
  if (!s.ok()) console.Write(s.message());
  console.Flush();
  return s.ok() ? 0 : 1;
}
