/*
 * Runs the read subcommand: the queries become the file names for ReadTexts, whose status is
 * returned unchanged.
 */
#include "lookix/read_text.h"
#include "lookix/subcommands.h"
#include "query/deinflect.h"
#include "reading/text_reader.h"

namespace lookix {

int ReadAll(const Options& o) {
  const Deinflector deinflector;
  const TextReader texts(o.mecab_dict, deinflector);
  ReadOptions read;
  read.files = o.queries;
  read.html = o.html;
  return ReadTexts(read, o.set, texts);
}

}  // namespace lookix
