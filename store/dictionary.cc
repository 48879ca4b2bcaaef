/*
 * Turns the outcome of opening and reading a dictionary into the Status that a builder reports.
 * The size limit can be hit when the file is opened or later while it is read, and both cases
 * share one message.
 */
#include "store/dictionary.h"

#include "store/layout.h"

namespace store {

namespace {

// After a refused open, reader.size() is the file's size; after a read that passed the limit, it
// is only how far reading got.
Status TooLarge(const LineReader& reader, const std::string& path,
                const BuilderTexts& texts) {
  return Status::Error(Format(
      "%s%s is too large: %ld bytes, the index can address at most %ld\n",
      texts.prefix, path.c_str(), static_cast<long>(reader.size()),
      static_cast<long>(kMaxDictionaryBytes)));
}

}  // namespace

Status OpenDictionary(LineReader& reader, const std::string& path,
                      const BuilderTexts& texts) {
  switch (reader.Open(path)) {
    case LineReader::OpenResult::kOk:
      return Status::Ok();
    case LineReader::OpenResult::kTooLarge:
      return TooLarge(reader, path, texts);
    case LineReader::OpenResult::kCantOpen:
      break;
  }
  return Status::Error(
      Format("%sCan't open file %s for reading\n", texts.prefix, path.c_str()) +
      "       You need to get a copy of EDICT (By Tobrin & others) from:\n\n" +
      "       " + kDictionaryFtpHost + " : pub/nihongo/edict \n\n" +
      "       Otherwise MOJIKA is not able to provide " + texts.lookup + "\n");
}

Status DictionaryEnd(const LineReader& reader, const std::string& path,
                     const BuilderTexts& texts) {
  // Tested before status() so that passing the limit gets the message with both sizes, not the
  // reader's own text.
  if (reader.too_large()) return TooLarge(reader, path, texts);
  if (!reader.status().ok()) {
    return Status::Error(texts.prefix + reader.status().message());
  }
  return Status::Ok();
}

}  // namespace store
