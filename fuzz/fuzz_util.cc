#include "fuzz/fuzz_util.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "base/coding.h"
#include "format/layout.h"

namespace fuzz_util {

void EnterScratchDirectory() {
  static bool done = false;
  if (done) return;
  done = true;
  char tmpl[] = "/tmp/edix-fuzz.XXXXXX";
  Require(::mkdtemp(tmpl) != nullptr && ::chdir(tmpl) == 0,
          "no scratch directory");
}

void WriteFile(const std::string& path, const std::uint8_t* data,
               std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data),
            static_cast<std::streamsize>(size));
  Require(out.good(), "cannot write a scratch file");
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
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

std::vector<Record> Records(const std::string& file, std::size_t entries,
                            std::size_t records, std::size_t prefix_bytes) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(file.data());
  Require(file.size() >= 4 * entries, "index shorter than its table");
  std::vector<Record> out(records);
  for (std::size_t k = 0; k < records; ++k) {
    std::uint32_t begin =
        format::UnbiasedOffset(base::DecodeFixed32(p + 4 * k));
    std::uint32_t end =
        k + 1 < entries
            ? format::UnbiasedOffset(base::DecodeFixed32(p + 4 * k + 4))
            : static_cast<std::uint32_t>(file.size());
    Require(begin >= 4 * entries && begin <= end && end <= file.size(),
            "table out of order");
    Require(
        end - begin >= prefix_bytes && (end - begin - prefix_bytes) % 3 == 0,
        "record of a wrong size");
    out[k].prefix = file.substr(begin, prefix_bytes);
    for (std::uint32_t at = begin + static_cast<std::uint32_t>(prefix_bytes);
         at < end; at += 3) {
      out[k].offsets.push_back(base::DecodeFixed24(p + at));
    }
  }
  return out;
}

std::vector<std::uint32_t> WithoutRepeats(std::vector<std::uint32_t> v) {
  v.erase(std::unique(v.begin(), v.end()), v.end());
  return v;
}

}  // namespace fuzz_util
