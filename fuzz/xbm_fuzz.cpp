// libFuzzer target: the input is an X BitMap file given to -b. Every run must
// return with a whole document, and the logo's image must hold exactly the
// rows its header declares, or be missing when the file was refused.
#include <cstdio>
#include <cstdlib>

#include "fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (const tavox::fuzz::RunRecord& record : tavox::fuzz::runXbmInput(data, size)) {
    std::string problem = tavox::fuzz::documentProblem(record);
    if (problem.empty()) problem = tavox::fuzz::bitmapProblem(record);
    if (!problem.empty()) {
      std::fprintf(stderr, "xbm_fuzz: %s\n", problem.c_str());
      std::abort();
    }
  }
  return 0;
}
