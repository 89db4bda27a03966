// Values of a PostgreSQL database made by psql, read through the ODBC driver by a report query
// and printed by a report, compared column by column with what psql prints for them.
#include <gtest/gtest.h>

#include <QProcess>

#include "engine/script/parser.h"
#include "platform/db/ado/ado_connection.h"
#include "platform/db/fields.h"
#include "platform/rtl/datetime.h"
#include "report_data/ado/ado_adapters.h"
#include "report_data/tests/cli_values.h"
#include "report_data/tests/report_fixture.h"
#include "tests/common/odbc_config.h"

namespace quarnel::test {
namespace {

const Column kColumns[] = {
    {"bigint", "9223372036854775807", Shown::Number},
    {"integer", "-2147483648", Shown::Number},
    {"numeric(19,4)", "12345678901234.5678", Shown::Number},
    {"decimal(18,2)", "9999999999999999.99", Shown::Number},
    {"numeric(10,2)", "12345.67", Shown::Number},
    {"double precision", "2.5", Shown::Number},
    // The type's limits, which a float cannot hold, and a negative amount.
    {"money", "92233720368547758.07", Shown::Money},
    {"money", "-92233720368547758.08", Shown::Money},
    {"money", "-1234.5", Shown::Money},
    {"timestamp", "'2024-06-01 12:00:00.123'", Shown::DateTime},
    {"date", "'0001-01-01'", Shown::DateTime},
    {"time", "'13:45:30.25'", Shown::Time},
    // Before 30.12.1899 a date-time keeps its time of day.
    {"timestamp", "'1800-06-15 18:30:00'", Shown::DateTime},
    {"timestamp", "'1899-12-29 12:00:00'", Shown::DateTime},
    // Texts longer than the size the driver reports for their type.
    {"json", "to_json(repeat('x', 300))", Shown::Text},
    {"jsonb", "to_jsonb(repeat('y', 300))", Shown::Text},
    {"integer[]", "array_fill(7, ARRAY[150])", Shown::Text},
    {"citext", "repeat('Z', 300)", Shown::Text},
    {"interval", "'1 year 2 mons 3 days 04:05:06.789'", Shown::Text},
    {"bit varying(10)", "B'1010101010'", Shown::Text},
    {"varchar(60)", nullptr, Shown::Text},  // 60 characters outside the 16-bit range
    {"text", "'г. Москва'", Shown::Text},
    {"boolean", "true", Shown::Boolean},
    // Bytes are no text: nothing prints, and the memo's text around them stays.
    {"bytea", "'\\x00414243'", Shown::Fixed, ""},
};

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
    {"numeric(38,30)",
     {"0.000000000000000000000000000001", "-12345678.123456789012345678901234567890", "1",
      "NULL"}},
};

class AdoValues : public AdapterReportTest {
 protected:
  static void SetUpTestSuite() {
    OdbcSources& s = OdbcSources::Get();
    if (!s.PostgresUp()) {
      error_ = s.PostgresError();
      return;
    }
    QStringList decls, values, nulls;
    for (size_t i = 0; i < std::size(kColumns); ++i) {
      decls << QStringLiteral("c%1 %2").arg(i).arg(QString::fromUtf8(kColumns[i].decl));
      values << (kColumns[i].value ? QString::fromUtf8(kColumns[i].value)
                                   : u'\'' + SixtyEmoji() + u'\'');
      nulls << QStringLiteral("NULL");
    }
    const QString script =
        QStringLiteral(
            // Money is written in the server's monetary locale, which the table's text of it
            // expects to be C.
            "ALTER DATABASE reports SET lc_monetary = 'C';\n"
            "SET lc_monetary = 'C';\n"
            "CREATE EXTENSION IF NOT EXISTS citext;\n"
            "CREATE TABLE value_table (id integer PRIMARY KEY, %1);\n"
            "INSERT INTO value_table VALUES (1, %2);\n"
            "INSERT INTO value_table VALUES (2, %3);\n"
            "CREATE TABLE param_table (id integer, f double precision, dt timestamp, tm time, "
            "d date, n numeric(18,4), s varchar(20), i integer, b boolean, l bigint);\n"
            "INSERT INTO param_table VALUES (1, 3.141592653589793, '2024-06-01 12:00:00.123', "
            "'13:45:30.25', '2024-06-01', 12345678901234.5678, 'Иванов', 7, true, "
            "9007199254740993);\n"
            // Differs from row 1 only beyond what a float keeps.
            "INSERT INTO param_table (id, n) VALUES (2, 12345678901234.5679);\n"
            "GRANT SELECT ON value_table, param_table TO %4;\n")
            .arg(decls.join(u", "), values.join(u", "), nulls.join(u", "),
                 QLatin1String(OdbcSources::kUser));
    QString err;
    Psql(script, &err);
    if (!err.isEmpty()) error_ = err.toStdString();
    // A data source that holds the login: a connection string keeps no password through the
    // build's saved copy, and the parameter tables build twice in one run.
    s.Config().AddDataSource("quarnel_pg_values", OdbcConfig::kPostgresDriver,
                             {{"Servername", s.Postgres().SocketDir()},
                              {"Port", std::to_string(s.Postgres().Port())},
                              {"Database", "reports"},
                              {"Username", OdbcSources::kUser},
                              {"Password", OdbcSources::kPassword}});
  }
  void SetUp() override {
    if (!error_.empty()) GTEST_SKIP() << "PostgreSQL cannot run here: " << error_;
  }
  AdoValues() { jqRegisterADOAdapters(); }
  ~AdoValues() override {
    report_.reset();
    jqUnRegisterADOAdapters();
  }

  // Runs psql on the database as the server's peer user; its unaligned output.
  static QString Psql(const QString& script, QString* error = nullptr) {
    const PgCluster& pg = OdbcSources::Get().Postgres();
    QProcess p;
    p.start(
        QStringLiteral("psql"),
        {QStringLiteral("-h"), QString::fromStdString(pg.SocketDir()), QStringLiteral("-p"),
         QString::number(pg.Port()), QStringLiteral("-U"), QString::fromStdString(pg.OsUser()),
         QStringLiteral("-d"), QStringLiteral("reports"), QStringLiteral("-X"),
         QStringLiteral("-A"), QStringLiteral("-t"), QStringLiteral("-q"), QStringLiteral("-v"),
         QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-P"), QStringLiteral("null=<null>")});
    p.waitForStarted(30000);
    p.write(script.toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(60000);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    if (error && (p.exitCode() != 0 || p.exitStatus() != QProcess::NormalExit))
      *error = QStringLiteral("psql: ") + err;
    return QString::fromUtf8(p.readAllStandardOutput());
  }

  TjqADOQuery* MakeReport(const QString& sql, const QString& memo) {
    NewReport();
    const int dialog = AddDialogPage();
    auto* db = Place<TjqADODatabase>(dialog, QStringLiteral("Database1"));
    db->SetPropValue(QStringLiteral("DatabaseName"), QStringLiteral("DSN=quarnel_pg_values"));
    db->SetPropValue(QStringLiteral("LoginPrompt"), false);
    auto* query = Place<TjqADOQuery>(dialog, QStringLiteral("Query1"));
    query->SetPropValue(QStringLiteral("Database"), QStringLiteral("Database1"));
    query->SetPropValue(QStringLiteral("SQL"), sql);
    AddBand(btMasterData, QStringLiteral("DialogForm._Query1"), 20, memo);
    return query;
  }

  // The decimal tables, made once.
  static void MakeDecimalTables() {
    static bool made = false;
    if (made) return;
    made = true;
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
    ASSERT_TRUE(err.isEmpty()) << err.toStdString();
  }

  static inline std::string error_;
};

TEST_F(AdoValues, EveryDeclaredTypePrintsWhatPsqlPrints) {
  QStringList refs, names;
  for (size_t i = 0; i < std::size(kColumns); ++i) {
    names << QStringLiteral("c%1").arg(i);
    refs << QStringLiteral("<[DialogForm.Query1.\"c%1\"]>").arg(i);
  }
  MakeReport(QStringLiteral("SELECT * FROM value_table ORDER BY id"), refs.join(u'|'));
  ASSERT_TRUE(report_->PrepareReport()) << Said();
  const QStringList printed = PreparedTexts();
  const QStringList cli =
      Psql(QStringLiteral("SELECT %1 FROM value_table ORDER BY id;\n").arg(names.join(u", ")))
          .split(u'\n', Qt::SkipEmptyParts);
  ASSERT_EQ(printed.size(), 2);
  ASSERT_EQ(cli.size(), 2);
  for (int row = 0; row < 2; ++row) {
    const QStringList got = printed[row].split(u'|');
    const QStringList want = cli[row].split(u'|');
    ASSERT_EQ(got.size(), static_cast<qsizetype>(std::size(kColumns)));
    ASSERT_EQ(want.size(), got.size()) << cli[row].toStdString();
    for (size_t i = 0; i < std::size(kColumns); ++i) {
      SCOPED_TRACE(std::string(kColumns[i].decl) + (row == 0 ? " value" : " NULL"));
      const QString& w = want[static_cast<qsizetype>(i)];
      const QString expected =
          kColumns[i].shown == Shown::Fixed && row == 0
              ? QString::fromUtf8(kColumns[i].printed)
              : AsReportPrints(w, w == QLatin1String("<null>"), kColumns[i].shown);
      EXPECT_EQ(got[static_cast<qsizetype>(i)].toStdString(),
                (u'<' + expected + u'>').toStdString());
    }
  }
}

// A date-time the program cannot hold stops the report with a message naming its column. (The
// driver itself hands a later infinity over as the last second of 9999.)
TEST_F(AdoValues, InfiniteDateTimesNameTheirColumn) {
  const struct {
    const char* value;
    const char* printed;  // nullptr: the build stops
  } cases[] = {
      {"'-infinity'::timestamp", nullptr},
      {"'-infinity'::date", nullptr},
      {"'infinity'::timestamp", "31.12.9999 23:59:59"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    MakeReport(QStringLiteral("SELECT %1 AS far_away").arg(QLatin1String(c.value)),
               QStringLiteral("[DialogForm.Query1.\"far_away\"]"));
    bool built = true;
    try {
      built = report_->PrepareReport();
    } catch (const Exception& e) {
      built = false;
      jqLoadErrorMessage += e.Message();
    }
    if (c.printed) {
      ASSERT_TRUE(built) << Said();
      EXPECT_EQ(PreparedTexts(), QStringList{QString::fromUtf8(c.printed)});
      continue;
    }
    EXPECT_FALSE(built) << PreparedTexts().join(u'|').toStdString();
    EXPECT_NE(Said().find("«far_away»"), std::string::npos) << Said();
  }
}

// Each parameter type takes the expression's value as it is: the query finds the row only when
// no digit, millisecond or fraction got lost on the way.
TEST_F(AdoValues, ParametersFromExpressionsKeepTheirValues) {
  const struct {
    const char* column;
    TFieldType type;
    Variant value;
  } cases[] = {
      {"f", ftFloat, Variant(3.141592653589793)},
      {"dt", ftDateTime, Variant::FromDate(EncodeDate(2024, 6, 1) + EncodeTime(12, 0, 0, 123))},
      {"tm", ftTime, Variant::FromDate(EncodeTime(13, 45, 30, 250))},
      {"d", ftDate, Variant::FromDate(EncodeDate(2024, 6, 1))},
      {"n", ftBCD, Variant(Currency::FromScaled(123456789012345678LL))},
      {"n", ftCurrency, Variant(Currency::FromScaled(123456789012345678LL))},
      // 2^53 + 1: a float on the way would lose the last digit.
      {"l", ftLargeint, Variant(9007199254740993LL)},
      {"s", ftString, Variant(QStringLiteral("Иванов"))},
      {"i", ftInteger, Variant(7)},
      {"b", ftBoolean, Variant(true)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.column);
    MakeReport(
        QStringLiteral("SELECT id FROM param_table WHERE %1 = :v").arg(QLatin1String(c.column)),
        QStringLiteral("found [DialogForm.Query1.\"id\"]"));
    EXPECT_EQ(PrintedWithParameter(*report_, c.type, c.value),
              QStringList{QStringLiteral("found 1")})
        << Said();
  }
}

TEST_F(AdoValues, DecimalsAndTheirTotalsPrintWhatPsqlPrints) {
  MakeDecimalTables();
  for (size_t c = 0; c < std::size(kSweep); ++c) {
    SCOPED_TRACE(kSweep[c].decl);
    const QString ref = QStringLiteral("[DialogForm.Query1.\"c%1\"]").arg(c);
    MakeReport(QStringLiteral("SELECT c%1 FROM decimal_sweep ORDER BY id").arg(c), ref);
    AddBand(btMasterFooter, QString(), 60,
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
TEST_F(AdoValues, DecimalParametersFindTheirRows) {
  MakeDecimalTables();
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
    MakeReport(
        QStringLiteral("SELECT id FROM decimal_params WHERE %1 = :v").arg(QLatin1String(c.column)),
        QStringLiteral("found [DialogForm.Query1.\"id\"]"));
    EXPECT_EQ(PrintedWithParameter(*report_, c.type, c.value),
              QStringList{QString::fromLatin1(c.found)})
        << Said();
  }
}

// 100,000 amounts of a numeric(12,2) column, which the set reads as floats (new objects keep
// decimals of 15 digits as floats), total what psql totals (added one by one as floats they
// would print 5000050006997,86); every digit of a bigint prints in every number format.
TEST_F(AdoValues, LongColumnsTotalWhatPsqlTotals) {
  QString err;
  Psql(QStringLiteral("CREATE TABLE money_rows (id integer, m numeric(12,2), l bigint);\n"
                      "INSERT INTO money_rows SELECT i, i * 1000 + 0.07, 9223372036854775807 - i "
                      "FROM generate_series(1, 100000) i;\n"
                      "INSERT INTO money_rows VALUES (0, -0.01, 1000000000000000);\n"
                      "GRANT SELECT ON money_rows TO %1;\n")
           .arg(QLatin1String(OdbcSources::kUser)),
       &err);
  ASSERT_TRUE(err.isEmpty()) << err.toStdString();
  const QStringList cli = Psql(QStringLiteral("SELECT sum(m), avg(m)::numeric(20,2) FROM "
                                              "money_rows;\n"))
                              .trimmed()
                              .split(u'|');
  ASSERT_EQ(cli.size(), 2);
  MakeReport(QStringLiteral("SELECT m, l FROM money_rows ORDER BY id"),
             QStringLiteral("[DialogForm.Query1.\"m\"]"));
  report_->FindObject(QStringLiteral("Band20"))->Visible = false;
  AddBand(btMasterFooter, QString(), 60,
          QStringLiteral("[SUM([DialogForm.Query1.\"m\"], Band20, 1) #N2,2]|"
                         "[AVG([DialogForm.Query1.\"m\"], Band20, 1) #N2,2]"));
  ASSERT_TRUE(report_->PrepareReport()) << Said();
  // The build read the report back from its saved copy: the query is a new object.
  auto* query = dynamic_cast<TjqADOQuery*>(report_->FindObject(QStringLiteral("Query1")));
  ASSERT_NE(query, nullptr);
  query->Query()->Open();
  EXPECT_EQ(query->Query()->FieldByName(QStringLiteral("m"))->DataType(), ftFloat);
  EXPECT_EQ(PreparedTexts(), QStringList{QString(cli[0] + u'|' + cli[1]).replace(u'.', u',')});

  MakeReport(QStringLiteral("SELECT m, l FROM money_rows WHERE id IN (0, 1) ORDER BY id"),
             QStringLiteral("[DialogForm.Query1.\"m\" #N#,##0.00]|[DialogForm.Query1.\"m\" #N0]|"
                            "[DialogForm.Query1.\"l\" #N0]|[DialogForm.Query1.\"l\" #N#,##0.00]"));
  ASSERT_TRUE(report_->PrepareReport()) << Said();
  EXPECT_EQ(PreparedTexts(),
            (QStringList{QStringLiteral("-0.01|0|1000000000000000|1\u00A0000\u00A0000\u00A0000"
                                        "\u00A0000\u00A0000.00"),
                         QStringLiteral("1\u00A0000.07|1000|9223372036854775806|9\u00A0223"
                                        "\u00A0372\u00A0036\u00A0854\u00A0775\u00A0806.00")}));
}

// A numeric beyond the 64 digits an exact decimal holds stops the build with the column and the
// value named, never another number.
TEST_F(AdoValues, DecimalsBeyondSixtyFourDigitsAreAClearError) {
  MakeReport(QStringLiteral("SELECT 1e70::numeric AS huge"),
             QStringLiteral("[DialogForm.Query1.\"huge\"]"));
  EXPECT_FALSE(report_->PrepareReport());
  const QString said = QString::fromStdString(Said());
  EXPECT_TRUE(said.contains(u"«huge»") && said.contains(u"вне пределов типа FMTBcd") &&
              said.contains(QStringLiteral("1") + QString(70, u'0')))
      << Said();
}

}  // namespace
}  // namespace quarnel::test
