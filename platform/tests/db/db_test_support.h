#pragma once
// Shared by the data-set tests: the sample database in the test's scratch folder, the sqlite3
// command-line tool as the reference, and one text form of a field value that matches what
// that tool prints.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <cmath>

#include "platform/db/bde/database.h"
#include "platform/db/dataset.h"
#include "platform/rtl/datetime.h"
#include "tests/common/test_support.h"

namespace quarnel::test {

inline QString SampleScriptPath() {
  return QDir(QStringLiteral(QUARNEL_SOURCE_DIR))
      .absoluteFilePath(QStringLiteral("data/sample/sample_db.sql"));
}

// A fresh copy of the sample database in the scratch folder.
inline QString MakeSampleDb(const QString& name = QStringLiteral("sample.db")) {
  QFile script(SampleScriptPath());
  if (!script.open(QIODevice::ReadOnly)) return {};
  QString file = QDir(scratchDir()).filePath(name);
  CreateDatabaseFromScript(file, QString::fromUtf8(script.readAll()));
  return file;
}

// The rows sqlite3 prints for a query: columns separated by '|', NULL as the empty text.
inline QStringList SqliteRows(const QString& dbFile, const QString& sql) {
  QProcess p;
  p.start(QStringLiteral("sqlite3"),
          {QStringLiteral("-batch"), QStringLiteral("-noheader"), QStringLiteral("-separator"),
           QStringLiteral("|"), dbFile, sql});
  p.waitForFinished(60000);
  QString out = QString::fromUtf8(p.readAllStandardOutput());
  QStringList rows = out.split(QLatin1Char('\n'));
  if (!rows.isEmpty() && rows.last().isEmpty()) rows.removeLast();
  return rows;
}

inline QString Pad2(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

// A field's value as sqlite3 prints the stored value.
inline QString CliText(TField* f) {
  if (f->IsNull()) return {};
  switch (f->DataType()) {
    case ftFloat:
    case ftCurrency: {
      double v = f->AsFloat();
      if (v == std::trunc(v) && std::fabs(v) < 1e15) return QString::number(v, 'f', 1);
      return QString::number(v, 'g', 15);
    }
    case ftBCD: {
      Currency c = f->AsCurrency();
      if (c.Scaled % 10000 == 0) return QString::number(c.Scaled / 10000);
      return QString::number(c.ToDouble(), 'g', 15);
    }
    case ftBoolean:
      return f->AsBoolean() ? QStringLiteral("1") : QStringLiteral("0");
    case ftDate:
    case ftTime:
    case ftDateTime: {
      TDateTime d = f->AsDateTime();
      int y, mo, dd, h, mi, s, ms;
      DecodeDate(d, y, mo, dd);
      DecodeTime(d, h, mi, s, ms);
      QString date =
          QStringLiteral("%1-%2-%3").arg(y, 4, 10, QLatin1Char('0')).arg(Pad2(mo), Pad2(dd));
      QString time = Pad2(h) + QLatin1Char(':') + Pad2(mi) + QLatin1Char(':') + Pad2(s);
      if (f->DataType() == ftDate) return date;
      if (f->DataType() == ftTime) return time;
      return date + QLatin1Char(' ') + time;
    }
    default:
      return f->AsString();
  }
}

// The current record in sqlite3's form.
inline QString RowText(TDataSet& ds) {
  QStringList parts;
  for (int i = 0; i < ds.FieldCount(); ++i) parts.append(CliText(ds.Fields()[i]));
  return parts.join(QLatin1Char('|'));
}

// Every record from the first, in sqlite3's form.
inline QStringList AllRows(TDataSet& ds) {
  QStringList rows;
  for (ds.First(); !ds.Eof(); ds.Next()) rows.append(RowText(ds));
  return rows;
}

}  // namespace quarnel::test
