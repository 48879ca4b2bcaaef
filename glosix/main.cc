// GLOSIX [dictionary [index [trace]]]: builds the English index of an EDICT
// dictionary. Defaults "EDICT" and "GLOSIX.DIC"; any third argument prints a
// trace line for every add to a bucket of more than 400 bytes.
#include "glosix/build.h"
#include "store/bucket_store.h"
#include "store/console.h"
#include "store/parallel_scan.h"

int main(int argc, char** argv) {
  store::Console console;
  int threads = 1;
  store::Status s = store::ScanThreads("GLOSIX: ", &threads);
  if (s.ok()) {
    s = glosix::BuildEnglishIndex(argc > 1 ? argv[1] : "EDICT",
                                  argc > 2 ? argv[2] : "GLOSIX.DIC", argc > 3,
                                  store::kDefaultStoreBudget, console, threads);
  }
  if (!s.ok()) console.Write(s.message());
  console.Flush();
  return s.ok() ? 0 : 1;
}
