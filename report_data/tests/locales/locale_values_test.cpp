// The same values under the users' locale and the others: this program runs itself once per
// locale (LC_ALL through QUARNEL_TEST_LOCALE) and each run writes what it read, computed, edited,
// bound and exported; every row must equal its expected text in every locale, and so the result
// under C.UTF-8. The C library's numeric conventions differ between them (a decimal comma under
// ru_RU), the platform's formatting settings do not.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <charconv>
#include <functional>
#include <map>
#include <memory>

#include "engine/model/globals.h"
#include "engine/model/registries.h"
#include "engine/script/function_library.h"
#include "engine/script/parser.h"
#include "platform/db/ado/ado_connection.h"
#include "platform/db/ado/ado_dataset.h"
#include "platform/db/bde/query.h"
#include "platform/db/bde/table.h"
#include "platform/db/fields.h"
#include "platform/db/ibx/ib_database.h"
#include "platform/db/ibx/ib_dataset.h"
#include "platform/db/params.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/formatting.h"
#include "platform/spreadsheet/workbook.h"
#include "platform/spreadsheet/xlsx_stream.h"
#include "platform/ui/scripted_ui_service.h"
#include "tests/common/fb_database.h"
#include "tests/common/odbc_config.h"
#include "tests/common/test_support.h"
#include "tests/common/python3.h"

namespace quarnel {
namespace {

const char* const kProbeVariable = "QUARNEL_LOCALE_PROBE";
// The servers the parent started once for all the runs: the Firebird database file of the run
// (a copy of its own) and the PostgreSQL connection; or "skipped: " and why not.
const char* const kFirebirdVariable = "QUARNEL_LOCALE_FIREBIRD";
const char* const kPostgresVariable = "QUARNEL_LOCALE_POSTGRES";
const QLatin1String kSkipped("skipped: ");

// A float as the shortest text that reads back as it, the same in every locale.
QString Exact(double v) {
  char buffer[40];
  return QString::fromLatin1(buffer, std::to_chars(buffer, buffer + sizeof buffer, v).ptr - buffer);
}

// The text of what a step gave, or of its error.
QString Outcome(const std::function<QString()>& step) {
  try {
    return step();
  } catch (const Exception& e) {
    return QStringLiteral("error: ") + e.Message();
  } catch (const std::exception& e) {
    return QStringLiteral("error: ") + QString::fromUtf8(e.what());
  }
}

QString RunSqlite3(const QString& file, const QString& script) {
  QProcess p;
  p.start(QStringLiteral("sqlite3"), {file});
  if (!p.waitForStarted(30000)) return QStringLiteral("sqlite3 did not start");
  p.write(script.toUtf8());
  p.closeWriteChannel();
  p.waitForFinished(30000);
  return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
}

// The <v> of the first cell of the first sheet of each .xlsx file and its page margins, the
// files' answers joined by "|" (one python3 start reads them all).
QString SheetNumbers(const QStringList& paths) {
  QProcess python;
  python.start(quarnel::test::Python3(), QStringList{QStringLiteral("-c"),
                           QStringLiteral(
                               "import re, sys, zipfile\n"
                               "for f in sys.argv[1:]:\n"
                               "    x = zipfile.ZipFile(f).read('xl/worksheets/sheet1.xml').decode()\n"
                               "    v = re.search(r'<c r=\"A1\"[^>]*>(.*?)</c>', x)\n"
                               "    m = re.search(r'<pageMargins left=\"([^\"]*)\"', x)\n"
                               "    print(v.group(1) if v else '-', m.group(1) if m else '-')\n")} +
                   paths);
  if (!python.waitForFinished(60000)) return QStringLiteral("python3 did not finish");
  return QString::fromUtf8(python.readAllStandardOutput() + python.readAllStandardError())
      .trimmed()
      .split(u'\n')
      .join(u'|');
}

// Every value case as "name" -> text, computed in this process under its locale.
std::map<QString, QString> Probe() {
  std::map<QString, QString> out;
  TScriptedUiService ui;
  TUiServiceScope uiScope(ui);

  {
    // Number literals of expressions and a function over one.
    TjqEngineScope engine;
    jqParser->OnFunction = [](const QString& name, const Variant& p1, const Variant& p2,
                              const Variant& p3, Variant& value) {
      for (int i = 0; i < jqFunctionLibsCount; ++i)
        if (jqFunctionLibs[i]->OnFunction(name, p1, p2, p3, value)) return;
    };
    for (const char* e : {"2 * 3", "1.5 + 1", "MAXNUM(7, 0)", "MAXNUM(2.5 * 3, 0)"})
      out[QStringLiteral("expression %1").arg(QLatin1String(e))] =
          Outcome([&] { return VarToStr(jqParser->Evaluate(QLatin1String(e))); });
  }

  // SQLite: a REAL and a NUMERIC(38,10) read back, a REAL and a MONEY column edited.
  const QString file = QDir(test::scratchDir()).filePath(QStringLiteral("locale.db"));
  RunSqlite3(file, QStringLiteral(
                       "CREATE TABLE r (id INTEGER PRIMARY KEY, x REAL, n NUMERIC(38,10), "
                       "m MONEY);\n"
                       "INSERT INTO r VALUES (1, 85528.7201602481, 85528.7201602481, 0);\n"));
  out[QStringLiteral("sqlite REAL and NUMERIC(38,10)")] = Outcome([&] {
    TQuery q;
    q.SetDatabaseName(file);
    q.SQL().SetText(QStringLiteral("SELECT x, n FROM r"));
    q.Open();
    return q.FieldByName(QStringLiteral("x"))->AsString() + u' ' +
           q.FieldByName(QStringLiteral("n"))->AsString() + u' ' +
           Exact(q.FieldByName(QStringLiteral("x"))->AsFloat());
  });
  for (const char* typed : {"1234,5", "1234.5"}) {
    out[QStringLiteral("sqlite edit of REAL and MONEY typed %1").arg(QLatin1String(typed))] =
        Outcome([&] {
          TTable t;
          t.SetDatabaseName(file);
          t.SetTableName(QStringLiteral("r"));
          t.Open();
          t.Append();
          t.FieldByName(QStringLiteral("x"))->SetAsString(QLatin1String(typed));
          t.FieldByName(QStringLiteral("m"))->SetAsString(QLatin1String(typed));
          t.Post();
          return RunSqlite3(file, QStringLiteral("SELECT x, m FROM r WHERE id = (SELECT "
                                                 "max(id) FROM r);\n"));
        });
  }

  // Firebird: scaled decimals through a float and a rounding of a long one.
  const QString fbFile = qEnvironmentVariable(kFirebirdVariable);
  if (!fbFile.startsWith(kSkipped)) {
    out[QStringLiteral("firebird NUMERIC(12,2) and NUMERIC(18,4)")] = Outcome([&] {
      TIBDatabase db;
      TIBTransaction tr;
      db.SetDatabaseName(fbFile);
      db.Params().Add(QStringLiteral("user_name=SYSDBA"));
      db.SetLoginPrompt(false);
      tr.SetDefaultDatabase(&db);
      db.SetDefaultTransaction(&tr);
      TIBQuery q;
      q.SetDatabase(&db);
      q.SQL().SetText(QStringLiteral("SELECT M, N FROM T"));
      q.Open();
      QString text;
      for (q.First(); !q.Eof(); q.Next())
        text += Exact(q.FieldByName(QStringLiteral("M"))->AsFloat()) + u' ' +
                Exact(q.FieldByName(QStringLiteral("N"))->AsFloat()) + u' ' +
                FloatToStrF(q.FieldByName(QStringLiteral("N"))->AsFloat(), TFloatFormat::ffFixed, 18, 2) +
                u';';
      return text;
    });
  } else {
    out[QStringLiteral("firebird NUMERIC(12,2) and NUMERIC(18,4)")] = fbFile;
  }

  // PostgreSQL through the ODBC driver (the parent's configuration and server): a wide decimal
  // and a bound float and decimal.
  const QString pgConnection = qEnvironmentVariable(kPostgresVariable);
  if (!pgConnection.startsWith(kSkipped)) {
    out[QStringLiteral("ado postgres numeric(38,10)")] = Outcome([&] {
      ui.Queue(TUiAnswer::Input(QString::fromLatin1(test::OdbcSources::kUser)));
      ui.Queue(TUiAnswer::Input(QString::fromLatin1(test::OdbcSources::kPassword)));
      TADOConnection c;
      c.SetConnectionString(pgConnection);
      c.Open();
      TADOQuery q;
      q.SetConnection(&c);
      q.SQL().SetText(QStringLiteral(
          "SELECT 85528.7201602481::numeric(38,10) AS n, 2.5::double precision AS f, "
          "(:p)::numeric(18,4) AS p"));
      q.Parameters()[0]->SetDataType(ftFloat);
      q.Parameters()[0]->SetValue(Variant(1000.5));
      q.Open();
      return q.FieldByName(QStringLiteral("n"))->AsString() + u' ' +
             q.FieldByName(QStringLiteral("f"))->AsString() + u' ' +
             q.FieldByName(QStringLiteral("p"))->AsString();
    });
  } else {
    out[QStringLiteral("ado postgres numeric(38,10)")] = pgConnection;
  }

  // Parameters typed with either decimal separator, for every type with a fraction.
  for (TFieldType type : {ftFloat, ftCurrency, ftBCD, ftFMTBcd})
    for (const char* typed : {"1000,5", "1000.5"})
      out[QStringLiteral("parameter of type %1 typed %2").arg(int(type)).arg(QLatin1String(typed))] =
          Outcome([&] {
            TParam p;
            p.SetDataType(type);
            p.SetText(QLatin1String(typed));
            return Exact(p.AsFloat()) + u' ' + p.AsString();
          });

  // Number cells of both spreadsheet writers.
  out[QStringLiteral("xlsx number cell")] = Outcome([&] {
    TWorkbook book;
    TWbSheet& sheet = *book.Sheet(1);
    sheet.Cells(1, 1).SetNumber(1234.5);
    sheet.SetMargins(0.7, 0.7, 0.75, 0.75);
    const QString whole = QDir(test::scratchDir()).filePath(QStringLiteral("whole.xlsx"));
    const QString streamed = QDir(test::scratchDir()).filePath(QStringLiteral("streamed.xlsx"));
    const QString own = QDir(test::scratchDir()).filePath(QStringLiteral("own.xlsx"));
    book.SaveAs(whole);
    {
      TWbStreamWriter writer(book, streamed);
      writer.BeginSheet(sheet);
      writer.WriteRows(sheet);
      writer.Close();
    }
    {
      TXlsxStreamWriter writer(book, own);
      writer.BeginSheet(sheet.Name());
      writer.WriteRows(sheet);
      writer.EndSheet(sheet);
      writer.Close();
    }
    return SheetNumbers({whole, streamed, own});
  });
  return out;
}

// This program run under a locale, writing its rows to a file.
struct ProbeRun {
  QString locale, file;
  std::unique_ptr<QProcess> child = std::make_unique<QProcess>();
};

// The servers are the parent's: a copy of its Firebird database per run (the embedded engine
// holds its file alone) and its PostgreSQL server.
void StartProbe(ProbeRun& run, const test::FbDatabase& fb, bool fbMade,
                test::OdbcSources& sources) {
  const QDir scratch(test::scratchDir());
  run.file = scratch.filePath(QStringLiteral("probe-%1.txt").arg(run.locale));
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QUARNEL_TEST_LOCALE"), run.locale);
  env.insert(QString::fromLatin1(kProbeVariable), run.file);
  QString fbFile = kSkipped + QString::fromStdString(fb.Error());
  if (fbMade) {
    const QString folder = scratch.filePath(QStringLiteral("firebird-%1").arg(run.locale));
    for (const char* sub : {"lock", "tmp"}) scratch.mkpath(folder + u'/' + QLatin1String(sub));
    fbFile = folder + QStringLiteral("/t.fdb");
    if (!QFile::copy(QString::fromStdString(fb.Path()), fbFile))
      fbFile = kSkipped + QStringLiteral("the database was not copied");
    env.insert(QStringLiteral("FIREBIRD_LOCK"), folder + QStringLiteral("/lock"));
    env.insert(QStringLiteral("FIREBIRD_TMP"), folder + QStringLiteral("/tmp"));
  }
  env.insert(QString::fromLatin1(kFirebirdVariable), fbFile);
  env.insert(QString::fromLatin1(kPostgresVariable),
             sources.PostgresUp() ? QString::fromStdString(sources.PostgresConnection())
                                  : kSkipped + QString::fromStdString(sources.PostgresError()));
  run.child->setProcessEnvironment(env);
  run.child->setProcessChannelMode(QProcess::MergedChannels);
  run.child->start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("--gtest_filter=LocaleValues.Probe")});
}

// Waits for the run; the rows it wrote, and what it said when it failed.
std::map<QString, QString> ProbeRows(ProbeRun& run, QString& failure) {
  if (!run.child->waitForFinished(300000) || run.child->exitCode() != 0)
    failure = QString::fromUtf8(run.child->readAll());
  std::map<QString, QString> rows;
  QFile in(run.file);
  if (in.open(QIODevice::ReadOnly))
    for (const QByteArray& line : in.readAll().split('\n')) {
      const qsizetype tab = line.indexOf('\t');
      if (tab > 0) rows[QString::fromUtf8(line.left(tab))] = QString::fromUtf8(line.mid(tab + 1));
    }
  return rows;
}

// The child's part: skipped unless the parent asked for it.
TEST(LocaleValues, Probe) {
  const QByteArray path = qgetenv(kProbeVariable);
  if (path.isEmpty()) GTEST_SKIP() << "run by LocaleValues.SameUnderEveryLocale";
  QFile out(QString::fromLocal8Bit(path));
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  for (const auto& [name, value] : Probe()) out.write((name + u'\t' + value + u'\n').toUtf8());
}

TEST(LocaleValues, SameUnderEveryLocale) {
  if (!qgetenv(kProbeVariable).isEmpty()) GTEST_SKIP();
  // What each case must give: the platform's Russian notation where the value is shown, the
  // point where a file or a float's exact text holds it.
  const std::map<QString, QString> expected = {
      {"expression 2 * 3", "6"},
      {"expression 1.5 + 1", "2,5"},
      {"expression MAXNUM(7, 0)", "7"},
      {"expression MAXNUM(2.5 * 3, 0)", "7,5"},
      {"sqlite REAL and NUMERIC(38,10)", "85528,7201602481 85528,7201602481 85528.72016024811"},
      {"sqlite edit of REAL and MONEY typed 1234,5", "1234.5|1234.5"},
      {"sqlite edit of REAL and MONEY typed 1234.5", "1234.5|1234.5"},
      {"firebird NUMERIC(12,2) and NUMERIC(18,4)",
       "1500.75 -12345678901234.568 -12345678901234,57;999.99 0.5 0,50;"},
      {"ado postgres numeric(38,10)", "85528,7201602481 2,5 1000,5"},
      {"xlsx number cell", "<v>1234.5</v> 0.7|<v>1234.5</v> 0.7|<v>1234.5</v> 0.7"},
  };
  std::map<QString, QString> want = expected;
  for (int type : {int(ftFloat), int(ftCurrency), int(ftBCD), int(ftFMTBcd)})
    for (const char* typed : {"1000,5", "1000.5"})
      want[QStringLiteral("parameter of type %1 typed %2").arg(type).arg(QLatin1String(typed))] =
          QStringLiteral("1000.5 1000,5");

  // The servers once for all, then the three runs at once.
  test::FbDatabase fb;
  const bool fbMade = fb.Create(
      "CREATE TABLE T (M NUMERIC(12,2), N NUMERIC(18,4));\n"
      "INSERT INTO T VALUES (1500.75, -12345678901234.5678);\n"
      "INSERT INTO T VALUES (999.99, 0.5);\n");
  test::OdbcSources& sources = test::OdbcSources::Get();
  ProbeRun runs[3];
  runs[0].locale = QStringLiteral("C.UTF-8");
  runs[1].locale = QStringLiteral("en_US.UTF-8");
  runs[2].locale = QStringLiteral("ru_RU.UTF-8");
  for (ProbeRun& run : runs) StartProbe(run, fb, fbMade, sources);
  std::map<QString, std::map<QString, QString>> results;
  for (ProbeRun& run : runs) {
    QString failure;
    results[run.locale] = ProbeRows(run, failure);
    EXPECT_TRUE(failure.isEmpty()) << run.locale.toStdString() << ": " << failure.toStdString();
  }
  const std::map<QString, QString>& c = results[QStringLiteral("C.UTF-8")];
  for (const auto& [name, value] : want) {
    SCOPED_TRACE(name.toStdString());
    for (const auto& [locale, rows] : results) {
      SCOPED_TRACE(locale.toStdString());
      const auto found = rows.find(name);
      ASSERT_NE(found, rows.end());
      if (found->second.startsWith(kSkipped)) continue;
      EXPECT_EQ(found->second.toStdString(), value.toStdString());
      const auto inC = c.find(name);
      if (inC != c.end()) {
        EXPECT_EQ(found->second.toStdString(), inC->second.toStdString());
      }
    }
  }
}

}  // namespace
}  // namespace quarnel
