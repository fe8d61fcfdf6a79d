#include "forms/FileDialogFilter.h"

#include <QStringList>

#include "platform/CodePage.h"

QString QtFileFilter(const std::string& filter) {
  const QStringList parts = platform::ToUnicode(filter).split(QLatin1Char('|'));
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns;
    for (const QString& pattern : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts))
      patterns << pattern.trimmed().toLower();
    // A description that names its patterns already, "Library File (.plb)", shows them once,
    // as the dialog matches them: "Library File (*.plb)".
    QString description = parts[i].trimmed();
    if (description.endsWith(QLatin1Char(')'))) {
      const qsizetype open = description.lastIndexOf(QLatin1Char('('));
      if (open >= 0) description = description.left(open).trimmed();
    }
    filters << description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                   QLatin1Char(')');
  }
  return filters.join(QStringLiteral(";;"));
}
