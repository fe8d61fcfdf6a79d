#include "forms/WindowFont.h"

#include <QApplication>
#include <QFontInfo>
#include <charconv>
#include <optional>

#include "platform/CodePage.h"

namespace {

constexpr int kDesignPixels = 12;
// Smaller than this no caption can be read, larger no window fits on a screen.
constexpr int kFewestPixels = 6;
constexpr int kMostPixels = 72;

std::optional<QFont> desktopFont;

std::optional<int> Pixels(const std::string& text) {
  int pixels = 0;
  const char* end = text.data() + text.size();
  auto [at, error] = std::from_chars(text.data(), end, pixels);
  if (error != std::errc() || at != end || pixels < kFewestPixels || pixels > kMostPixels)
    return std::nullopt;
  return pixels;
}

}  // namespace

QFont DesignFont() {
  // The family that the substitution resolves to is looked up once, not by every widget.
  static const QString family = [] {
    const QString design = QStringLiteral("ＭＳ Ｐゴシック");
    QFont::insertSubstitution(design, QStringLiteral("IPAPGothic"));
    QFont font(design);
    font.setPixelSize(kDesignPixels);
    return QFontInfo(font).family();
  }();
  QFont font(family);
  font.setPixelSize(kDesignPixels);
  return font;
}

void UseDesignFont() {
  if (!desktopFont) desktopFont = QApplication::font();
  QApplication::setFont(DesignFont());
}

namespace {

QFont WindowFontOf(const std::string& family, const std::string& pixels,
                   const std::string& fontSize) {
  if (fontSize == "desktop" && desktopFont) return *desktopFont;
  QFont font = DesignFont();
  if (!family.empty()) font.setFamily(platform::ToUnicode(family));
  std::optional<int> size = Pixels(fontSize);
  if (!size) size = Pixels(pixels);
  if (size) font.setPixelSize(*size);
  return font;
}

}  // namespace

void UseWindowFont(const std::string& family, const std::string& pixels,
                   const std::string& fontSize) {
  QApplication::setFont(WindowFontOf(family, pixels, fontSize));
  // The windows take the font now, before their captions are sized, not from the event loop.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::ApplicationFontChange);
}
