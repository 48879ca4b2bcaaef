// The writer of the English index file (format/english_index.h).
#ifndef GLOSIX_ENGLISH_INDEX_WRITER_H_
#define GLOSIX_ENGLISH_INDEX_WRITER_H_

#include "base/console.h"
#include "base/out_file.h"
#include "base/status.h"
#include "builder/list_source.h"
#include "format/offset_table.h"

namespace glosix {

// Writes the whole index into `index`, just opened and empty, taking the
// lists from `lists`, and prints the closing MAXLEN lines. `table` is the
// program's in-memory table; its contents are the placeholder. On a failure
// the file holds what was written, with the placeholder at its head.
base::Status WriteEnglishIndex(base::OutFile& index, format::OffsetTable& table,
                               builder::ListSource& lists,
                               base::Console& console);

}  // namespace glosix

#endif  // GLOSIX_ENGLISH_INDEX_WRITER_H_
