// The print command of a test printer (ippeveprinter -c): it keeps the job
// attributes that reached the printer, which ippeveprinter hands to its
// command as IPP_* environment variables, one "NAME=VALUE" line each, in
// name order, in DOCUMENT.attributes beside the kept document.
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  std::vector<std::string> lines;
  for (char** variable = environ; *variable != nullptr; ++variable)
    if (std::string(*variable).rfind("IPP_", 0) == 0) lines.emplace_back(*variable);
  std::sort(lines.begin(), lines.end());
  std::ofstream out(std::string(argv[1]) + ".attributes");
  for (const std::string& line : lines) out << line << '\n';
  return out.good() ? 0 : 1;
}
