// libFuzzer target: option bytes and a source text, formatted in-process
// (see fuzz_entry.h for the input layout). A run must return, and its
// document must be whole.
#include <cstdio>
#include <cstdlib>

#include "fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const tavox::fuzz::RunRecord record = tavox::fuzz::runFormatInput(data, size);
  const std::string problem = tavox::fuzz::documentProblem(record);
  if (!problem.empty()) {
    std::fprintf(stderr, "format_fuzz: %s\n", problem.c_str());
    std::abort();
  }
  return 0;
}
