/*
 * Gives fuzz targets a private working directory, whole-file reads and writes, consoles and a
 * checked view of index records. EnterScratchDirectory changes the current directory of the whole
 * process, so it has to run before a target uses relative names. Failures go through Require,
 * which aborts. RecordBytes returns a view into the caller's file bytes, which must outlive it;
 * Offsets decodes such a list into numbers and WithoutRepeats thins them.
 */
#include "fuzz/fuzz_util.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "base/coding.h"
#include "format/layout.h"

namespace fuzz_util {

namespace {

// Global because the atexit handler takes no arguments; mkdtemp writes the final name into it in
// place.
char g_scratch[64];

// Whatever the inputs left in the scratch directory, and the directory,
// when the fuzzer ends.
void RemoveScratch() {
  // rmdir removes only an empty directory, so the files have to go first.
  if (DIR* d = ::opendir(g_scratch)) {
    while (const dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..")
        ::unlink((std::string(g_scratch) + "/" + name).c_str());
    }
    ::closedir(d);
  }
  ::rmdir(g_scratch);
}

}  // namespace

void EnterScratchDirectory() {
  static bool done = false;
  if (done) return;
  done = true;
  std::snprintf(g_scratch, sizeof g_scratch, "/dev/shm/edix-fuzz.XXXXXX");
  // A failed /dev/shm attempt is followed by a fresh template under /tmp, and only a second
  // failure is fatal.
  if (::mkdtemp(g_scratch) == nullptr) {
    std::snprintf(g_scratch, sizeof g_scratch, "/tmp/edix-fuzz.XXXXXX");
    Require(::mkdtemp(g_scratch) != nullptr, "no scratch directory");
  }
  Require(::chdir(g_scratch) == 0, "no scratch directory");
  // std::abort runs no atexit handlers, so after a finding the directory and its files stay.
  std::atexit(RemoveScratch);
}

void WriteFile(const std::string& path, const std::uint8_t* data,
               std::size_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  Require(fd >= 0, "cannot write a scratch file");
  // write may take fewer bytes than asked, so the loop goes on from `at`. With size 0 it never
  // runs and the file is left empty.
  for (std::size_t at = 0; at < size;) {
    const ssize_t n = ::write(fd, data + at, size - at);
    Require(n > 0, "cannot write a scratch file");
    at += static_cast<std::size_t>(n);
  }
  Require(::close(fd) == 0, "cannot write a scratch file");
}

std::string ReadFile(const std::string& path) {
  std::string out;
  const int fd = ::open(path.c_str(), O_RDONLY);
  // A file that cannot be opened reads as empty, the same as a file of no bytes.
  if (fd < 0) return out;
  char buf[1 << 16];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;)
    out.append(buf, static_cast<std::size_t>(n));
  ::close(fd);
  return out;
}

base::Console& Silent() {
  static base::Console* console =
      new base::Console(::open("/dev/null", O_WRONLY));
  return *console;
}

std::string Captured(const std::function<void(base::Console&)>& run) {
  std::FILE* f = std::tmpfile();
  Require(f != nullptr, "no temporary file for the console");
  {
    // The inner scope destroys the console before the file is read back.
    base::Console console(fileno(f));
    run(console);
  }
  std::string out;
  std::rewind(f);
  char buf[65536];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
    out.append(buf, n);
  std::fclose(f);
  return out;
}

std::string_view RecordBytes(std::string_view file, std::size_t entries,
                             std::size_t k, std::size_t prefix_bytes) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(file.data());
  Require(file.size() >= 4 * entries && k < entries,
          "index shorter than its table");
  const std::uint32_t begin =
      format::UnbiasedOffset(base::DecodeFixed32(p + 4 * k));
  // The last entry has no successor, so its record runs to the end of the file.
  const std::uint32_t end =
      k + 1 < entries
          ? format::UnbiasedOffset(base::DecodeFixed32(p + 4 * k + 4))
          : static_cast<std::uint32_t>(file.size());
  Require(begin >= 4 * entries && begin <= end && end <= file.size(),
          "table out of order");
  // With no prefix, lengths 0, 3 and 6 pass and 4 is a finding.
  Require(end - begin >= prefix_bytes && (end - begin - prefix_bytes) % 3 == 0,
          "record of a wrong size");
  return file.substr(begin, end - begin);
}

std::vector<std::uint32_t> Offsets(std::string_view list) {
  std::vector<std::uint32_t> out;
  out.reserve(list.size() / 3);
  for (std::size_t at = 0; at + 3 <= list.size(); at += 3)
    out.push_back(base::DecodeFixed24(
        reinterpret_cast<const std::uint8_t*>(list.data()) + at));
  return out;
}

std::vector<std::uint32_t> WithoutRepeats(std::vector<std::uint32_t> v) {
  // unique compares neighbours only: 5, 5, 9, 5 becomes 5, 9, 5.
  v.erase(std::unique(v.begin(), v.end()), v.end());
  return v;
}

}  // namespace fuzz_util
