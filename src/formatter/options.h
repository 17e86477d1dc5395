// Option parsing of the formatter entry.
#pragma once

namespace tavox {

struct RunContext;

struct ParsedArguments {
  bool valid = true;          // false: the run ends with the usage banner
  const char* optionNotUnderstood = nullptr;  // the element that made it invalid
  bool anyFileArgument = false;
};

// Applies the options of elements 1..count-1 in order to run.settings.
ParsedArguments parseOptions(RunContext& run, int count, const char* const* vector);

}  // namespace tavox
