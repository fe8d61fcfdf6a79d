// Writes the program's icons, drawn by the program itself: the PNG file beside the program that
// the desktop entries of the file types show, and the installed icon theme folder (every size,
// a scalable one, and the same picture for library files). Run by the build.
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QSvgGenerator>
#include <cstdio>

#include "forms/about/ProgramLogo.h"

namespace {

constexpr int kThemeSizes[] = {16, 32, 48, 64, 128, 256};
constexpr int kSvgSize = 256;
// The names the launcher and the library type know their icons by.
const char* const kThemeIcons[] = {"apps/io.github.pelorin.PelorinWebBuilder",
                                   "mimetypes/application-x-pelorinlibrary"};

bool SavePng(const QString& path, int size) {
  return QDir().mkpath(QFileInfo(path).path()) && ProgramIconImage(size).save(path, "PNG");
}

bool SaveSvg(const QString& path) {
  if (!QDir().mkpath(QFileInfo(path).path())) return false;
  QSvgGenerator svg;
  svg.setFileName(path);
  svg.setSize(QSize(kSvgSize, kSvgSize));
  svg.setViewBox(QRect(0, 0, kSvgSize, kSvgSize));
  svg.setTitle("PelorinWebBuilder");
  QPainter painter;
  if (!painter.begin(&svg)) return false;
  DrawProgramIcon(painter, kSvgSize);
  return painter.end();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s OUTPUT.png HICOLOR_FOLDER\n", argv[0]);
    return 2;
  }
  const QString theme = QString::fromLocal8Bit(argv[2]) + "/";
  bool written = SavePng(QString::fromLocal8Bit(argv[1]), 256);
  for (const char* icon : kThemeIcons) {
    for (int size : kThemeSizes)
      written = written && SavePng(theme + QString("%1x%1/").arg(size) + icon + ".png", size);
    written = written && SaveSvg(theme + "scalable/" + icon + ".svg");
  }
  if (!written) {
    std::fprintf(stderr, "%s: cannot write the icons\n", argv[0]);
    return 1;
  }
  return 0;
}
