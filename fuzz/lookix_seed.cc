// lookix_seed DICT ENGLISH JAPANESE OUT: packs three files into one input
// of the LOOKIX fuzz target.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "base/coding.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: lookix_seed DICT ENGLISH JAPANESE OUT\n");
    return 2;
  }
  std::string parts[3];
  for (int i = 0; i < 3; ++i) {
    std::ifstream in(argv[1 + i], std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    parts[i] = ss.str();
  }
  std::string out;
  base::PutFixed32(&out, static_cast<std::uint32_t>(parts[0].size()));
  base::PutFixed32(&out, static_cast<std::uint32_t>(parts[1].size()));
  out += parts[0] + parts[1] + parts[2];
  std::ofstream(argv[4], std::ios::binary) << out;
  return 0;
}
