#pragma once
// What the spreadsheet tests read from an .xlsx: the facts data/xlsx_summary.py prints (python's
// zipfile and xml.etree), one a line.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

#include "report_export/tests/python3.h"

namespace quarnel::test {

inline QStringList XlsxSummary(const QString& path) {
  QProcess python;
  python.start(
      Python3(),
      {QStringLiteral(QUARNEL_SOURCE_DIR "/report_export/tests/spreadsheet/data/xlsx_summary.py"),
       path});
  if (!python.waitForStarted(10000)) {
    ADD_FAILURE() << "python3 is missing (Debian package python3)";
    return {};
  }
  python.waitForFinished(120000);
  EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  return QString::fromUtf8(python.readAllStandardOutput())
      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The first fact that starts with prefix, or an empty string.
inline QString Fact(const QStringList& summary, const QString& prefix) {
  for (const QString& line : summary)
    if (line.startsWith(prefix)) return line;
  return QString();
}

}  // namespace quarnel::test
