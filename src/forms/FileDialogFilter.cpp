#include "forms/FileDialogFilter.h"

#include <QStringList>

#include "platform/CodePage.h"

namespace {

QString AnyCase(const QString& pattern) {
  QString glob;
  for (QChar c : pattern) {
    if (c.isLetter() && c.toLower() != c.toUpper())
      glob += QLatin1Char('[') + c.toLower() + c.toUpper() + QLatin1Char(']');
    else
      glob += c;
  }
  return glob;
}

}  // namespace

QString QtFileFilter(const std::string& filter) {
  const QStringList parts = platform::ToUnicode(filter).split(QLatin1Char('|'));
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns;
    for (const QString& pattern : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts))
      patterns << AnyCase(pattern.trimmed());
    filters << parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
  }
  return filters.join(QStringLiteral(";;"));
}
