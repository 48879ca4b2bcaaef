/*
 * Opens a build's dictionary and words its failures as Status messages for the caller to return.
 * OpenDictionary comes first, MapDictionary may then map the file already open, and DictionaryEnd
 * is asked once the reader gives no more pieces.
 */
#include "builder/dictionary.h"

#include "format/layout.h"

namespace builder {

namespace {

// Named in the message a builder prints when it finds no dictionary.
constexpr char kDictionaryFtpHost[] = "ftp.example.org";

// Shared by the check at opening and the one after reading, so both give the same message.
base::Status TooLarge(const LineReader& reader, const std::string& path,
                      const BuilderTexts& texts) {
  return base::Status::Error(base::Format(
      "%s%s is too large: %ld bytes, the index can address at most %ld\n",
      texts.prefix, path.c_str(), static_cast<long>(reader.size()),
      static_cast<long>(format::kMaxDictionaryBytes)));
}

}  // namespace

base::Status OpenDictionary(LineReader& reader, const std::string& path,
                            const BuilderTexts& texts) {
  switch (reader.Open(path)) {
    case LineReader::OpenResult::kOk:
      return base::Status::Ok();
    case LineReader::OpenResult::kTooLarge:
      return TooLarge(reader, path, texts);
    // Leaves the switch for the long message below.
    case LineReader::OpenResult::kCantOpen:
      break;
  }
  return base::Status::Error(
      base::Format("%sCan't open file %s for reading\n", texts.prefix,
                   path.c_str()) +
      "       You need to get a copy of EDICT (By Tobrin & others) from:\n\n" +
      "       " + kDictionaryFtpHost + " : pub/nihongo/edict \n\n" +
      "       Otherwise MOJIKA is not able to provide " + texts.lookup + "\n");
}

// The regular-file test short-circuits, so nothing else is ever mapped; on false the driver scans
// on one thread.
bool MapDictionary(const LineReader& reader, base::MappedFile* dict) {
  return reader.regular() && dict->MapOpened(reader.fd(), reader.path());
}

base::Status DictionaryEnd(const LineReader& reader, const std::string& path,
                           const BuilderTexts& texts) {
  // A reader that stopped at the size limit gets that message, whatever its status holds.
  if (reader.too_large()) return TooLarge(reader, path, texts);
  if (!reader.status().ok()) {
    return base::Status::Error(texts.prefix + reader.status().message());
  }
  return base::Status::Ok();
}

}  // namespace builder
