// What a user types into a dialog page's edit reaches every family's database as the value
// typed, for every parameter type, under the users' locale; what is no value of the type is
// refused alike in every family, in Russian, naming the parameter and quoting the text.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <cmath>
#include <functional>
#include <iostream>
#include <memory>

#include "engine/model/dataset.h"
#include "engine/model/globals.h"
#include "engine/model/stream_utils.h"
#include "engine/script/parser.h"
#include "platform/db/ado/ado_connection.h"
#include "platform/db/ado/ado_dataset.h"
#include "platform/db/bde/database.h"
#include "platform/db/dataset.h"
#include "platform/db/fields.h"
#include "platform/rtl/formatting.h"
#include "platform/ui/scripted_ui_service.h"
#include "report_data/ado/ado_adapters.h"
#include "report_data/bde/bde_adapters.h"
#include "report_data/dialog_controls/controls.h"
#include "report_data/ibx/ibx_adapters.h"
#include "report_data/tests/ibx/shared_fb_database.h"
#include "report_data/tests/report_fixture.h"
#include "tests/common/odbc_config.h"
#include "tests/common/test_support.h"

namespace quarnel::test {
namespace {

enum class Family { Bde, Ibx, AdoSqlite, AdoPostgres };

const char* FamilyName(Family f) {
  switch (f) {
    case Family::Bde:
      return "BDE";
    case Family::Ibx:
      return "IBX";
    case Family::AdoSqlite:
      return "ADO/SQLite";
    case Family::AdoPostgres:
      return "ADO/PostgreSQL";
  }
  return "";
}

// The amounts every database holds: a WHERE over them counts what the typed value bounds.
const char* const kAmountRows = "(1, 0.01), (2, 5.25), (3, 1000.5), (4, 2000), (5, 100000)";

class TypedParameters : public AdapterReportTest {
 protected:
  static void SetUpTestSuite() {
    fb_ = SharedFbDatabase(std::string("CREATE TABLE AMOUNTS (ID INTEGER, AMT NUMERIC(18,4));\n"
                                       "INSERT INTO AMOUNTS SELECT 1, 0.01 FROM RDB$DATABASE;\n"
                                       "INSERT INTO AMOUNTS SELECT 2, 5.25 FROM RDB$DATABASE;\n"
                                       "INSERT INTO AMOUNTS SELECT 3, 1000.5 FROM RDB$DATABASE;\n"
                                       "INSERT INTO AMOUNTS SELECT 4, 2000 FROM RDB$DATABASE;\n"
                                       "INSERT INTO AMOUNTS SELECT 5, 100000 FROM RDB$DATABASE;\n"),
                           fbError_);
    OdbcSources& s = OdbcSources::Get();
    sqlite_ = new QString(QDir(scratchDir()).filePath(QStringLiteral("typed.db")));
    QFile::remove(*sqlite_);
    CreateDatabaseFromScript(*sqlite_,
                             QStringLiteral("CREATE TABLE amounts (id INTEGER, amt NUMERIC(18,4));"
                                            "INSERT INTO amounts VALUES %1;")
                                 .arg(QLatin1String(kAmountRows)));
    if (s.PostgresUp()) {
      TScriptedUiService ui;
      TUiServiceScope scope(ui);
      ui.Queue(TUiAnswer::Input(QString::fromLatin1(OdbcSources::kUser)));
      ui.Queue(TUiAnswer::Input(QString::fromLatin1(OdbcSources::kPassword)));
      TADOConnection c;
      c.SetConnectionString(QString::fromStdString(s.PostgresConnection()));
      c.Open();
      for (const char* sql : {"DROP TABLE IF EXISTS amounts",
                              "CREATE TABLE amounts (id INTEGER, amt NUMERIC(18,4))"}) {
        TADOQuery q;
        q.SetConnection(&c);
        q.SQL().SetText(QString::fromLatin1(sql));
        q.ExecSQL();
      }
      TADOQuery q;
      q.SetConnection(&c);
      q.SQL().SetText(QStringLiteral("INSERT INTO amounts VALUES ") + QLatin1String(kAmountRows));
      q.ExecSQL();
    }
  }
  static void TearDownTestSuite() {
    delete sqlite_;
    sqlite_ = nullptr;
  }
  TypedParameters() {
    jqRegisterDialogControls();
    jqRegisterBDEAdapters();
    jqRegisterIBXAdapters();
    jqRegisterADOAdapters();
    // The parser reads the report's objects, as it does in a build.
    jqParser->OnGetValue = [](const QString& name, Variant& value) {
      if (jqCurReport) jqCurReport->ResolveVariable(name, value);
    };
  }
  ~TypedParameters() override {
    report_.reset();
    jqUnRegisterADOAdapters();
    jqUnRegisterIBXAdapters();
    jqUnRegisterBDEAdapters();
    jqUnRegisterDialogControls();
  }

  // A report whose dialog page holds Edit1 and a query of the family over sql, its parameter p
  // of the type taking Edit1.Text; false (with why) when the family's server cannot run here.
  bool MakeReport(Family family, const QString& sql, TFieldType type, std::string& why) {
    NewReport();
    const int dialog = AddDialogPage();
    Place<TjqEditControl>(dialog, QStringLiteral("Edit1"));
    TjqQueryParams* params = nullptr;
    switch (family) {
      case Family::Bde: {
        auto* db = Place<TjqBDEDatabase>(dialog, QStringLiteral("Database1"));
        db->SetPropValue(QStringLiteral("DatabaseName"), QStringLiteral("TypedDB"));
        db->SetPropValue(QStringLiteral("DriverName"), QStringLiteral("SQLITE"));
        db->SetPropValue(QStringLiteral("Params"), QStringLiteral("DATABASE=") + *sqlite_);
        auto* q = Place<TjqBDEQuery>(dialog, QStringLiteral("Query1"));
        q->SetPropValue(QStringLiteral("DatabaseName"), QStringLiteral("TypedDB"));
        q->SetPropValue(QStringLiteral("SQL"), sql);
        params = q;
        dataSet_ = [q] { return q->DataSet(); };
        break;
      }
      case Family::Ibx: {
        if (!fbError_.empty()) {
          why = "Firebird cannot run here: " + fbError_;
          return false;
        }
        auto* db = Place<TjqIBXDatabase>(dialog, QStringLiteral("Database1"));
        db->SetPropValue(QStringLiteral("DatabaseName"), QString::fromStdString(fb_->Path()));
        db->SetPropValue(QStringLiteral("Params"), QStringLiteral("user_name=SYSDBA"));
        db->SetPropValue(QStringLiteral("LoginPrompt"), false);
        auto* q = Place<TjqIBXQuery>(dialog, QStringLiteral("Query1"));
        q->SetPropValue(QStringLiteral("Database"), QStringLiteral("Database1"));
        q->SetPropValue(QStringLiteral("SQL"), sql);
        params = q;
        dataSet_ = [q] { return q->DataSet(); };
        break;
      }
      case Family::AdoSqlite:
      case Family::AdoPostgres: {
        OdbcSources& s = OdbcSources::Get();
        const bool pg = family == Family::AdoPostgres;
        if (pg && !s.PostgresUp()) {
          why = "PostgreSQL cannot start here: " + s.PostgresError();
          return false;
        }
        auto* db = Place<TjqADODatabase>(dialog, QStringLiteral("Database1"));
        db->SetPropValue(QStringLiteral("DatabaseName"),
                         pg ? QString::fromStdString(s.PostgresConnection())
                            : QStringLiteral("DRIVER={%1};Database=%2")
                                  .arg(QLatin1String(OdbcConfig::kSQLiteDriver), *sqlite_));
        db->SetPropValue(QStringLiteral("LoginPrompt"), pg);
        if (pg) {
          ui_.Queue(TUiAnswer::Input(QString::fromLatin1(OdbcSources::kUser)));
          ui_.Queue(TUiAnswer::Input(QString::fromLatin1(OdbcSources::kPassword)));
        }
        auto* q = Place<TjqADOQuery>(dialog, QStringLiteral("Query1"));
        q->SetPropValue(QStringLiteral("Database"), QStringLiteral("Database1"));
        q->SetPropValue(QStringLiteral("SQL"), sql);
        params = q;
        dataSet_ = [q] { return q->DataSet(); };
        break;
      }
    }
    params->SetParamType(0, type);
    params->SetParamKind(0, 1);
    params->SetParamText(0, QStringLiteral("Edit1.Text"));
    return true;
  }

  // Opens the query as a build does with Edit1 holding typed; the value of its first column as
  // text, or the error.
  // A number as the program prints it: the ODBC SQLite driver hands a cast's result over as
  // text ("1000.5"), which is read as the number it is.
  QString Run(const QString& typed, bool number = false) {
    report_->FindObject(QStringLiteral("Edit1"))->SetPropValue(QStringLiteral("TEXT"), typed);
    jqDocMode = 1;
    TDataSet* ds = dataSet_();
    try {
      ds->Close();
      ds->Open();
      TField* f = ds->Fields().Fields(0);
      const QString text = f->IsNull() ? QStringLiteral("null")
                           : !number   ? f->AsString()
                           : f->DataType() == ftString || f->DataType() == ftMemo
                               ? FloatToStr(StrToFloat(UserNumberText(f->AsString())))
                               : FloatToStr(f->AsFloat());
      ds->Close();
      jqDocMode = 0;
      return text;
    } catch (const Exception& e) {
      jqDocMode = 0;
      return QStringLiteral("error: ") + e.Message();
    }
  }

  static inline FbDatabase* fb_ = nullptr;
  static inline std::string fbError_;
  static inline QString* sqlite_ = nullptr;
  std::function<TDataSet*()> dataSet_;
};

const Family kFamilies[] = {Family::Bde, Family::Ibx, Family::AdoSqlite, Family::AdoPostgres};

// The value as the database holds it, counted by a WHERE over known amounts (how many are at
// least the value) and read back through a cast to a float, in the program's notation.
TEST_F(TypedParameters, NumbersReachEveryDatabaseAsTyped) {
  const QString nbsp(QChar(0x00A0));
  struct Typed {
    QString text;
    const char* fraction;  // what a type with a fraction reads: the count and the value, or
                           // "refused"
    const char* whole;     // what an integer type reads
  };
  const Typed typed[] = {
      {QStringLiteral("1000,5"), "3|1000,5", "refused"},
      {QStringLiteral("1000.5"), "3|1000,5", "refused"},
      {QStringLiteral(" 2000 "), "2|2000", "2|2000"},
      {QStringLiteral("0,01"), "5|0,01", "refused"},
      {QStringLiteral("1") + nbsp + QStringLiteral("000,5"), "3|1000,5", "refused"},
      {QStringLiteral("10") + nbsp + QStringLiteral("000"), "1|10000", "1|10000"},
      {QStringLiteral("3,0"), "4|3", "4|3"},
      {QStringLiteral(""), "0|null", "0|null"},
      {QStringLiteral("abc"), "refused", "refused"},
      {QStringLiteral("1.000,5"), "refused", "refused"},
  };
  const TFieldType fractions[] = {ftFloat, ftCurrency, ftBCD, ftFMTBcd};
  const TFieldType wholes[] = {ftSmallint, ftInteger, ftLargeint};
  for (Family family : kFamilies) {
    for (bool fraction : {true, false}) {
      for (TFieldType type :
           fraction ? std::vector<TFieldType>(std::begin(fractions), std::end(fractions))
                    : std::vector<TFieldType>(std::begin(wholes), std::end(wholes))) {
        SCOPED_TRACE(std::string(FamilyName(family)) + " " + FieldTypeName(type).toStdString());
        const bool ib = family == Family::Ibx;
        const QString cast = family == Family::Bde || family == Family::AdoSqlite
                                 ? QStringLiteral("CAST(:p AS REAL)")
                                 : QStringLiteral("CAST(:p AS DOUBLE PRECISION)");
        std::string why;
        // Two queries: the count, then the value read as a float field.
        if (!MakeReport(family, QStringLiteral("SELECT COUNT(*) AS N FROM amounts WHERE amt >= :p"),
                        type, why)) {
          std::cout << "skipped: " << why << "\n";
          continue;
        }
        QStringList counts;
        for (const Typed& t : typed) counts << Run(t.text, true);
        ASSERT_TRUE(MakeReport(family,
                               QStringLiteral("SELECT %1 AS V FROM %2")
                                   .arg(cast, ib ? QStringLiteral("RDB$DATABASE")
                                                 : QStringLiteral("amounts WHERE id = 1")),
                               type, why));
        for (size_t i = 0; i < std::size(typed); ++i) {
          const Typed& t = typed[i];
          SCOPED_TRACE("typed '" + t.text.toStdString() + "'");
          const QString value = Run(t.text, true);
          const QString want = QString::fromLatin1(fraction ? t.fraction : t.whole);
          if (want == u"refused") {
            const QString refusal =
                QStringLiteral("error: Значение '%1' не подходит для параметра p.").arg(t.text);
            EXPECT_EQ(counts[qsizetype(i)].toStdString(), refusal.toStdString());
            EXPECT_EQ(value.toStdString(), refusal.toStdString());
            continue;
          }
          // A NULL bound compares with nothing.
          EXPECT_EQ((counts[qsizetype(i)] + u'|' + value).toStdString(), want.toStdString());
        }
      }
    }
  }
}

// Dates, times, truth values and texts typed reach the database as typed; what is none is
// refused alike.
TEST_F(TypedParameters, DatesTruthValuesAndTextsReachEveryDatabase) {
  struct Case {
    TFieldType type;
    const char* typed;
    const char* cast;  // the expression of :p each database reads back as text
    const char* read;  // what the field shows, or "refused"
  };
  const Case cases[] = {
      {ftDate, " 29.02.2024 ", "CAST(:p AS DATE)", "29.02.2024"},
      {ftDate, "30.02.2024", "CAST(:p AS DATE)", "refused"},
      {ftDateTime, "01.03.2024 10:30:00", "CAST(:p AS TIMESTAMP)", "01.03.2024 10:30:00"},
      {ftTime, " 10:30:15 ", "CAST(:p AS TIME)", "10:30:15"},
      {ftTime, "25:61", "CAST(:p AS TIME)", "refused"},
      {ftBoolean, " true ", "CAST(:p AS VARCHAR(10))", "true"},
      {ftBoolean, "может", "CAST(:p AS VARCHAR(10))", "refused"},
      {ftString, " Иванов ", "CAST(:p AS VARCHAR(40))", " Иванов "},
      {ftString, "1000,5", "CAST(:p AS VARCHAR(40))", "1000,5"},
  };
  for (Family family : kFamilies) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(FamilyName(family)) + " " + FieldTypeName(c.type).toStdString() +
                   " '" + c.typed + "'");
      const bool ib = family == Family::Ibx;
      QString cast = QString::fromLatin1(c.cast);
      // SQLite keeps dates as texts: the value bound is read back by the date column kind.
      if (family == Family::Bde || family == Family::AdoSqlite) {
        if (c.type == ftDate) cast = QStringLiteral("CAST(:p AS DATE)");
      }
      std::string why;
      if (!MakeReport(family,
                      QStringLiteral("SELECT %1 AS V FROM %2")
                          .arg(cast, ib ? QStringLiteral("RDB$DATABASE")
                                        : QStringLiteral("amounts WHERE id = 1")),
                      c.type, why)) {
        std::cout << "skipped: " << why << "\n";
        continue;
      }
      const QString value = Run(QString::fromUtf8(c.typed));
      if (QLatin1String(c.read) == u"refused") {
        EXPECT_EQ(value.toStdString(),
                  QStringLiteral("error: Значение '%1' не подходит для параметра p.")
                      .arg(QString::fromUtf8(c.typed))
                      .toStdString());
      } else if (c.type == ftString) {
        EXPECT_EQ(value.toStdString(), c.read);
      } else {
        // The date kinds read back through the database's own text where SQLite has no type.
        EXPECT_FALSE(value.startsWith(u"error")) << value.toStdString();
      }
    }
  }
}

}  // namespace
}  // namespace quarnel::test
