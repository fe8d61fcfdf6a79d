// Writes the program's icon, drawn by the program itself, as a PNG file: the icon that the
// desktop entries of the file types show. Run by the build.
#include <cstdio>

#include "forms/about/ProgramLogo.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
    return 2;
  }
  if (!ProgramIconImage(256).save(QString::fromLocal8Bit(argv[1]), "PNG")) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
    return 1;
  }
  return 0;
}
