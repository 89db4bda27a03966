// Exact decimals of a PostgreSQL database made by psql, read through the ODBC driver by a report
// query: every value and the column's SUM, MIN and MAX printed as psql prints them, and each
// value found again as a decimal parameter.
#include <gtest/gtest.h>

#include <QProcess>

#include "report_data/ado/ado_adapters.h"
#include "report_data/tests/cli_values.h"
#include "report_data/tests/report_fixture.h"
#include "tests/common/odbc_config.h"

namespace quarnel::test {
namespace {

constexpr int kRows = 4;

// Declarations and the SQL expressions of their rows: precisions 19 to 38, scales 0 to 18 and
// beyond (a numeric without precision keeps what it is given), bounds, small values, negatives
// and NULL. Each column holds a negative and a positive value.
const struct {
  const char* decl;
  const char* values[kRows];
} kSweep[] = {
    {"numeric(38,18)",
     {"10.5", "-12345678901234567890.123456789012345678", "0.000000000000000001", "NULL"}},
    {"numeric(38,10)",
     {"1234567890.5", "9999999999999999999999999999.9999999999", "-1234567890.5", "NULL"}},
    {"decimal(30,4)",
     {"922337203685478.5", "12345678901234567890123456.7891", "-0.0001", "NULL"}},
    {"numeric(38,0)",
     {"99999999999999999999999999999999999999", "-99999999999999999999999999999999999999", "1",
      "NULL"}},
    {"numeric(19,0)", {"9223372036854775808", "-9223372036854775809", "0", "NULL"}},
    {"numeric", {"1::numeric/3", "-pi()::numeric", "1e-21", "9300000000000"}},
    {"numeric(20,6)", {"123456789021.123456", "0.000001", "-5", "NULL"}},
};

class AdoDecimals : public AdapterReportTest {
 protected:
  static void SetUpTestSuite() {
    OdbcSources& s = OdbcSources::Get();
    if (!s.PostgresUp()) {
      error_ = s.PostgresError();
      return;
    }
    QStringList decls;
    for (size_t c = 0; c < std::size(kSweep); ++c)
      decls << QStringLiteral("c%1 %2").arg(c).arg(QLatin1String(kSweep[c].decl));
    QString script = QStringLiteral("CREATE TABLE decimal_sweep (id integer PRIMARY KEY, %1);\n")
                         .arg(decls.join(u", "));
    for (int r = 0; r < kRows; ++r) {
      QStringList values;
      for (const auto& column : kSweep) values << QLatin1String(column.values[r]);
      script += QStringLiteral("INSERT INTO decimal_sweep VALUES (%1, %2);\n")
                    .arg(r + 1)
                    .arg(values.join(u", "));
    }
    script += QStringLiteral(
                  "CREATE TABLE decimal_params (id integer, v numeric(38,18), w numeric);\n"
                  "INSERT INTO decimal_params VALUES (1, 0, 0), (2, 0.000001, 1e-21), "
                  "(3, 922337203685478.5, 9300000000000), "
                  "(4, 12345678901234567890.123456789012345678, 1::numeric/3), "
                  "(5, 123456789012.123456, -1);\n"
                  "GRANT SELECT ON decimal_sweep, decimal_params TO %1;\n")
                  .arg(QLatin1String(OdbcSources::kUser));
    QString err;
    Psql(script, &err);
    if (!err.isEmpty()) error_ = err.toStdString();
  }
  void SetUp() override {
    if (!error_.empty()) GTEST_SKIP() << "PostgreSQL cannot run here: " << error_;
  }
  AdoDecimals() { jqRegisterADOAdapters(); }
  ~AdoDecimals() override {
    report_.reset();
    jqUnRegisterADOAdapters();
  }

  // Runs psql on the database as the server's peer user; its unaligned output.
  static QString Psql(const QString& script, QString* error = nullptr) {
    const PgCluster& pg = OdbcSources::Get().Postgres();
    QProcess p;
    p.start(QStringLiteral("psql"),
            {QStringLiteral("-h"), QString::fromStdString(pg.SocketDir()), QStringLiteral("-p"),
             QString::number(pg.Port()), QStringLiteral("-U"), QString::fromStdString(pg.OsUser()),
             QStringLiteral("-d"), QStringLiteral("reports"), QStringLiteral("-X"),
             QStringLiteral("-A"), QStringLiteral("-t"), QStringLiteral("-q"), QStringLiteral("-v"),
             QStringLiteral("ON_ERROR_STOP=1")});
    p.waitForStarted(30000);
    p.write(script.toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(60000);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    if (error && (p.exitCode() != 0 || p.exitStatus() != QProcess::NormalExit))
      *error = QStringLiteral("psql: ") + err;
    return QString::fromUtf8(p.readAllStandardOutput());
  }

  TjqADOQuery* MakeReport(const QString& sql, const QString& row, const QString& footer) {
    NewReport();
    const int dialog = AddDialogPage();
    auto* db = Place<TjqADODatabase>(dialog, QStringLiteral("Database1"));
    db->SetPropValue(QStringLiteral("DatabaseName"),
                     QString::fromStdString(OdbcSources::Get().PostgresConnection()) +
                         QStringLiteral(";UID=%1;PWD=%2")
                             .arg(QLatin1String(OdbcSources::kUser),
                                  BracedValue(QString::fromLatin1(OdbcSources::kPassword))));
    db->SetPropValue(QStringLiteral("LoginPrompt"), false);
    auto* query = Place<TjqADOQuery>(dialog, QStringLiteral("Query1"));
    query->SetPropValue(QStringLiteral("Database"), QStringLiteral("Database1"));
    query->SetPropValue(QStringLiteral("SQL"), sql);
    AddBand(btMasterData, QStringLiteral("DialogForm._Query1"), 20, row);
    if (!footer.isEmpty()) AddBand(btMasterFooter, QString(), 60, footer);
    return query;
  }

  static inline std::string error_;
};

TEST_F(AdoDecimals, EveryValueAndTotalPrintsWhatPsqlPrints) {
  for (size_t c = 0; c < std::size(kSweep); ++c) {
    SCOPED_TRACE(kSweep[c].decl);
    const QString ref = QStringLiteral("[DialogForm.Query1.\"c%1\"]").arg(c);
    MakeReport(QStringLiteral("SELECT c%1 FROM decimal_sweep ORDER BY id").arg(c), ref,
               QStringLiteral("[SUM(%1, Band20)]|[MIN(%1, Band20)]|[MAX(%1, Band20)]").arg(ref));
    ASSERT_TRUE(report_->PrepareReport()) << Said();
    const QStringList printed = PreparedTexts();
    QStringList cli = Psql(QStringLiteral("SELECT coalesce(c%1::text, '') FROM decimal_sweep "
                                          "ORDER BY id;\n"
                                          "SELECT sum(c%1), min(c%1), max(c%1) FROM "
                                          "decimal_sweep;\n")
                               .arg(c))
                          .split(u'\n');
    QStringList expected;
    for (int r = 0; r < kRows; ++r)
      expected << AsReportPrints(cli[r], cli[r].isEmpty(), Shown::Number);
    QStringList totals;
    for (const QString& total : cli[kRows].split(u'|'))
      totals << AsReportPrints(total, false, Shown::Number);
    expected << totals.join(u'|');
    EXPECT_EQ(printed, expected);
  }
}

// Each value is found by a decimal parameter given as its text or as a decimal: no digit may
// go on the way (a Currency would keep four decimals and stop at 9.2e14).
TEST_F(AdoDecimals, DecimalParametersFindTheirRows) {
  const struct {
    const char* column;
    TFieldType type;
    Variant value;
    const char* found;
  } cases[] = {
      {"v", ftFMTBcd, Variant(QStringLiteral("0,000001")), "found 2"},
      {"v", ftBCD, Variant(QStringLiteral("0,000001")), "found 2"},
      {"v", ftFMTBcd, Variant(QStringLiteral("922337203685478.5")), "found 3"},
      {"v", ftFMTBcd, Variant(QStringLiteral("12345678901234567890,123456789012345678")),
       "found 4"},
      {"v", ftBCD, Variant(QStringLiteral("123456789012.123456")), "found 5"},
      {"w", ftFMTBcd, Variant(QStringLiteral("0.000000000000000000001")), "found 2"},
      {"w", ftFMTBcd, Variant(QStringLiteral("9300000000000")), "found 3"},
      {"w", ftFMTBcd, Variant(-1), "found 5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.AsString().toStdString());
    TjqADOQuery* query = MakeReport(QStringLiteral("SELECT id FROM decimal_params WHERE %1 = :v")
                                        .arg(QLatin1String(c.column)),
                                    QStringLiteral("found [DialogForm.Query1.\"id\"]"), QString());
    query->SetParamType(0, c.type);
    query->SetParamKind(0, 1);
    query->SetParamText(0, QStringLiteral("V"));
    jqVariables->SetVariable(QStringLiteral("V"), c.value);
    ASSERT_TRUE(report_->PrepareReport()) << Said();
    EXPECT_EQ(PreparedTexts(), QStringList{QString::fromLatin1(c.found)}) << Said();
  }
}

class AdoSQLiteDecimals : public AdapterReportTest {
 protected:
  AdoSQLiteDecimals() { jqRegisterADOAdapters(); }
  ~AdoSQLiteDecimals() override {
    report_.reset();
    jqUnRegisterADOAdapters();
  }
};

// The SQLite driver hands decimals over as text as wide as their declared digits: they still
// read whole, as decimals that add up.
TEST_F(AdoSQLiteDecimals, DecimalsReadWholeAndAdd) {
  const QString file = QString::fromStdString(OdbcSources::Get().SQLitePath());
  QProcess p;
  p.start(QStringLiteral("sqlite3"),
          {file, QStringLiteral("CREATE TABLE decimal_text (id INTEGER, a DECIMAL(5,0), "
                                "b DECIMAL(10,2), c DECIMAL);"
                                "INSERT INTO decimal_text VALUES (1, -99999, 12345678.91, 10.5), "
                                "(2, 99999, -0.01, NULL), (3, NULL, 0.5, -1);")});
  ASSERT_TRUE(p.waitForFinished(30000));
  ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  NewReport();
  const int dialog = AddDialogPage();
  auto* db = Place<TjqADODatabase>(dialog, QStringLiteral("Database1"));
  db->SetPropValue(QStringLiteral("DatabaseName"),
                   QString::fromStdString(OdbcSources::Get().SQLiteConnection()));
  db->SetPropValue(QStringLiteral("LoginPrompt"), false);
  auto* query = Place<TjqADOQuery>(dialog, QStringLiteral("Query1"));
  query->SetPropValue(QStringLiteral("Database"), QStringLiteral("Database1"));
  query->SetPropValue(QStringLiteral("SQL"),
                      QStringLiteral("SELECT a, b, c FROM decimal_text ORDER BY id"));
  AddBand(btMasterData, QStringLiteral("DialogForm._Query1"), 20,
          QStringLiteral("[DialogForm.Query1.\"a\"]|[DialogForm.Query1.\"b\"]|"
                         "[DialogForm.Query1.\"c\"]"));
  AddBand(btMasterFooter, QString(), 60,
          QStringLiteral("[SUM([DialogForm.Query1.\"a\"], Band20)]|"
                         "[SUM([DialogForm.Query1.\"b\"], Band20)]|"
                         "[SUM([DialogForm.Query1.\"c\"], Band20)]"));
  ASSERT_TRUE(report_->PrepareReport()) << Said();
  EXPECT_EQ(PreparedTexts(),
            (QStringList{QStringLiteral("-99999|12345678,91|10,5"),
                         QStringLiteral("99999|-0,01|0"), QStringLiteral("0|0,5|-1"),
                         QStringLiteral("0|12345679,4|9,5")}));
}

}  // namespace
}  // namespace quarnel::test
