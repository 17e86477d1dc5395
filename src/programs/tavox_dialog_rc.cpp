// tavox-dialog-rc OUTPUT: writes the resource script of the Windows
// dialog's template, made from the dialog's table, for the Windows build
// (which builds this program for the build machine and runs it there).
#include <cstdio>
#include <fstream>
#include <string>

#include "frontend/dialog_resource.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tavox-dialog-rc OUTPUT.rc\n");
    return 2;
  }
  const std::string script = tavox::gui::dialogResourceScript();
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << script;
  out.close();
  if (!out) {
    std::fprintf(stderr, "tavox-dialog-rc: cannot write %s\n", argv[1]);
    std::remove(argv[1]);
    return 1;
  }
  return 0;
}
