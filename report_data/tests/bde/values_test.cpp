// Values of a database made by the sqlite3 tool, read through a report query and printed by a
// report, compared column by column with what sqlite3 prints for them; exact decimals also with
// their totals and as parameters.

#include "report_data/tests/bde/bde_fixture.h"
#include "report_data/tests/cli_values.h"
#include "report_data/tests/prepared_texts.h"

namespace quarnel::test {

namespace {

const Column kColumns[] = {
    {"INT", "3000000000", Shown::Number},
    {"INTEGER", "-3000000000", Shown::Number},
    {"MEDIUMINT", "4294967296", Shown::Number},
    {"BIGINT", "9223372036854775807", Shown::Number},
    {"TIMESTAMPTZ", "'2024-06-01 12:00:00+03'", Shown::DateTime},
    {"DATETIME2", "'2024-06-01 12:00:00.1234567'", Shown::DateTime},
    {"TIMESTAMP WITH TIME ZONE", "'2024-06-01T12:00:00Z'", Shown::DateTime},
    {"DATETIME", "'0001-01-01 00:00:00'", Shown::DateTime},
    {"TIME", "'13:45:30'", Shown::Time},
    {"STRING", "'abc'", Shown::Text},
    {"JSON", "'{\"a\": [1, 2]}'", Shown::Text},
    {"UUID", "'6f9619ff-8b86-d011-b42d-00cf4fc964ff'", Shown::Text},
    {"DECIMAL(18,2)", "'9999999999999999.99'", Shown::Number},
    {"DECIMAL(18,6)", "1234.567891", Shown::Number},
    {"DECIMAL(10,2)", "12345.67", Shown::Number},
    {"NUMERIC(20)", "12345678901234567", Shown::Number},
    {"REAL", "2.5", Shown::Number},
    {"VARCHAR(60)", nullptr, Shown::Text},  // 60 characters outside the 16-bit range
    {"TEXT", "'г. Москва'", Shown::Text},
    {"VARCHAR(20)", "'Иванов'", Shown::Text},
    // SQLite holds no text to its declared size: the field keeps the size, the text is whole.
    {"VARCHAR(5)", "'abcdefghij'", Shown::Text},
    {"BOOLEAN", "1", Shown::Boolean},
};

// A column, its values (SQL literals, one row each, NULL among them) and what a report prints
// for each of them (NULL as 0, as every number) and for the totals, in the Russian notation.
struct DecimalColumn {
  const char* decl;
  std::vector<const char*> values;
  std::vector<const char*> printed;
  const char* sum;
  const char* min;
  const char* max;
};

const DecimalColumn kSweep[] = {
    {"DECIMAL(38,18)",
     {"10.5", "-0.000001", "0.000000000000000001", "NULL"},
     {"10,5", "-0,000001", "0,000000000000000001", "0"},
     "10,499999000000000001",
     "-0,000001",
     "10,5"},
    {"NUMERIC(38,10)",
     {"1234567890.5", "-1234567890.5", "2469135781", "NULL"},
     {"1234567890,5", "-1234567890,5", "2469135781", "0"},
     "2469135781",
     "-1234567890,5",
     "2469135781"},
    {"DECIMAL(30,4)",
     {"922337203685478.5", "0.0001", "-922337203685478.5", "NULL"},
     {"922337203685478,5", "0,0001", "-922337203685478,5", "0"},
     "0,0001",
     "-922337203685478,5",
     "922337203685478,5"},
    // Texts compare as numbers: 10 < 30 and -20 < 5.
    {"DECIMAL(25,6)",
     {"10", "-20", "5", "30.000001"},
     {"10", "-20", "5", "30,000001"},
     "25,000001",
     "-20",
     "30,000001"},
    // A fraction in a column declared without decimals stays.
    {"DECIMAL(10)", {"10.5", "7", "-3", "NULL"}, {"10,5", "7", "-3", "0"}, "14,5", "-3", "10,5"},
    // Integers beyond 64 bits (SQLite keeps them as floats) read as the exact decimal the float
    // holds, never a saturated 64-bit value.
    {"NUMERIC(30,0)",
     {"9223372036854775807", "18446744073709551616", "-5", "NULL"},
     {"9223372036854775807", "18446744073709551616", "-5", "0"},
     "27670116110564327418",
     "-5",
     "18446744073709551616"},
    {"UNSIGNED BIG INT",
     {"18446744073709551615", "1", "NULL", "0"},
     {"18446744073709551616", "1", "0", "0"},
     "18446744073709551617",
     "0",
     "18446744073709551616"},
    // A float in a scaled column reads as the decimal it stands for, not binary noise.
    {"DECIMAL(20,2)",
     {"900000000000000.25", "0.01", "-0.01", "NULL"},
     {"900000000000000,25", "0,01", "-0,01", "0"},
     "900000000000000,25",
     "-0,01",
     "900000000000000,25"},
};

class ValuesTest : public BdeTest {
 protected:
  ValuesTest() { file_ = QDir(scratchDir()).filePath(QStringLiteral("values.db")); }

  // Runs a script through sqlite3; its output.
  QString Sqlite3(const QString& script, const QStringList& args = {}) {
    QProcess p;
    p.start(QStringLiteral("sqlite3"), args + QStringList{file_});
    EXPECT_TRUE(p.waitForStarted(30000));
    p.write(script.toUtf8());
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
  }

  // A report over the file: a data band over a query with one memo holding text.
  void MakeReport(const QString& sql, const QString& memo) {
    NewReport();
    const int dialog = AddDialogPage();
    auto* db = Place<TjqBDEDatabase>(dialog, QStringLiteral("Database1"));
    db->SetPropValue(QStringLiteral("DatabaseName"), QStringLiteral("ValuesDB"));
    db->SetPropValue(QStringLiteral("DriverName"), QStringLiteral("SQLITE"));
    db->SetPropValue(QStringLiteral("Params"), QStringLiteral("DATABASE=") + file_);
    auto* query = Place<TjqBDEQuery>(dialog, QStringLiteral("Query1"));
    query->SetPropValue(QStringLiteral("DatabaseName"), QStringLiteral("ValuesDB"));
    query->SetPropValue(QStringLiteral("SQL"), sql);
    auto band = std::make_unique<TjqBandView>();
    band->Name = QStringLiteral("Band1");
    band->SetBandType(btMasterData);
    band->SetBounds(0, 20, 700, 20);
    band->FormatStr = QStringLiteral("DialogForm._Query1");
    Page(0).Add(std::move(band));
    auto view = std::make_unique<TjqMemoView>();
    view->Name = QStringLiteral("Memo1");
    view->SetBounds(10, 22, 680, 16);
    view->Memo.Add(memo);
    Page(0).Add(std::move(view));
  }

  QStringList PreparedTexts() { return PreparedMemoTexts(*report_); }

  // A master footer of Band1 with one memo holding text.
  void AddFooter(const QString& memo) {
    auto band = std::make_unique<TjqBandView>();
    band->Name = QStringLiteral("Footer1");
    band->SetBandType(btMasterFooter);
    band->SetBounds(0, 60, 700, 20);
    Page(0).Add(std::move(band));
    auto view = std::make_unique<TjqMemoView>();
    view->Name = QStringLiteral("Memo2");
    view->SetBounds(10, 62, 680, 16);
    view->Memo.Add(memo);
    Page(0).Add(std::move(view));
  }

  // Builds the report; what it said when it failed, else nothing.
  QString Build() {
    QString message;
    try {
      if (!report_->PrepareReport()) message = jqLoadErrorMessage;
    } catch (const Exception& e) {
      message = e.Message();
    }
    for (const auto& call : ui_.Calls()) message += call.Text;
    return message;
  }

  QString file_;
};

TEST_F(ValuesTest, EveryDeclaredTypePrintsWhatSqlite3Prints) {
  QStringList decls, values, nulls, refs, names;
  for (size_t i = 0; i < std::size(kColumns); ++i) {
    const QString name = QStringLiteral("c%1").arg(i);
    names << name;
    decls << name + u' ' + QString::fromUtf8(kColumns[i].decl);
    values << (kColumns[i].value ? QString::fromUtf8(kColumns[i].value)
                                 : u'\'' + SixtyEmoji() + u'\'');
    nulls << QStringLiteral("NULL");
    refs << QStringLiteral("[DialogForm.Query1.\"%1\"]").arg(name);
  }
  Sqlite3(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, %1);\n"
                         "INSERT INTO t VALUES (3000000000, %2);\n"
                         "INSERT INTO t VALUES (3000000001, %3);\n")
              .arg(decls.join(u", "), values.join(u", "), nulls.join(u", ")));
  MakeReport(QStringLiteral("SELECT * FROM t ORDER BY id"),
             QStringLiteral("[DialogForm.Query1.\"id\"]|") + refs.join(u'|'));
  ASSERT_TRUE(report_->PrepareReport()) << jqLoadErrorMessage.toStdString();
  const QStringList printed = PreparedTexts();
  const QStringList cli =
      Sqlite3(QStringLiteral("SELECT id, %1 FROM t ORDER BY id;\n").arg(names.join(u", ")))
          .split(u'\n', Qt::SkipEmptyParts);
  ASSERT_EQ(printed.size(), 2);
  ASSERT_EQ(cli.size(), 2);
  for (int row = 0; row < 2; ++row) {
    const QStringList got = printed[row].split(u'|');
    const QStringList want = cli[row].split(u'|');
    ASSERT_EQ(got.size(), static_cast<qsizetype>(std::size(kColumns)) + 1)
        << printed[row].toStdString();
    ASSERT_EQ(want.size(), got.size()) << cli[row].toStdString();
    EXPECT_EQ(got[0], want[0]) << "id";
    for (size_t i = 0; i < std::size(kColumns); ++i) {
      SCOPED_TRACE(std::string(kColumns[i].decl) + (row == 0 ? " value" : " NULL"));
      EXPECT_EQ(got[static_cast<qsizetype>(i) + 1],
                AsReportPrints(want[static_cast<qsizetype>(i) + 1],
                               want[static_cast<qsizetype>(i) + 1].isEmpty(), kColumns[i].shown));
    }
  }
}

// A column without a declared type (an expression) takes the kind that holds every value of
// the result, whatever the first row holds: a text stays text, a real keeps its fraction.
TEST_F(ValuesTest, UndeclaredColumnsHoldEveryRowsValue) {
  Sqlite3(
      QStringLiteral("CREATE TABLE u (id INTEGER, u);\n"
                     "INSERT INTO u VALUES (1, 3);\n"
                     "INSERT INTO u VALUES (2, 'text');\n"
                     "INSERT INTO u VALUES (3, 3.75);\n"
                     "INSERT INTO u VALUES (4, NULL);\n"));
  const struct {
    const char* sql;
    const char* printed;  // the rows, '|' between
  } cases[] = {
      {"SELECT u FROM u ORDER BY id", "3|text|3.75|"},
      {"SELECT u FROM u WHERE id <> 2 ORDER BY id", "3|3,75|0"},
      {"SELECT u * 2 AS u FROM u WHERE id <> 2 ORDER BY id", "6|7,5|0"},
      {"SELECT u FROM u WHERE id <> 2 ORDER BY id DESC", "0|3,75|3"},
      {"SELECT count(*) AS u FROM u", "4"},
      // Integers beside reals keep every digit where a float would lose the last ones.
      {"SELECT CASE id WHEN 1 THEN 9007199254740993 ELSE u END AS u FROM u WHERE id <> 2 "
       "ORDER BY id",
       "9007199254740993|3,75|0"},
      {"SELECT CASE id WHEN 4 THEN -9223372036854775807 ELSE u END AS u FROM u WHERE id <> 2 "
       "ORDER BY id",
       "3|3,75|-9223372036854775807"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    MakeReport(QString::fromUtf8(c.sql), QStringLiteral("[DialogForm.Query1.\"u\"]"));
    ASSERT_TRUE(report_->PrepareReport()) << jqLoadErrorMessage.toStdString();
    EXPECT_EQ(PreparedTexts().join(u'|'), QString::fromUtf8(c.printed));
  }
}

// A date field prints its date, the base date too, which as a date-time is midnight; a time of
// midnight and a date-time print as they did.
TEST_F(ValuesTest, DateFieldsPrintTheirDateEvenTheBaseDate) {
  Sqlite3(
      QStringLiteral("CREATE TABLE d (id INTEGER, d DATE, t TIME, dt DATETIME);\n"
                     "INSERT INTO d VALUES (1, '1899-12-30', '00:00:00', '1899-12-30 00:00:00');\n"
                     "INSERT INTO d VALUES (2, '1899-12-31', '12:30:00', '2024-06-01 00:00:00');\n"
                     "INSERT INTO d VALUES (3, NULL, NULL, NULL);\n"));
  MakeReport(QStringLiteral("SELECT * FROM d ORDER BY id"),
             QStringLiteral("[DialogForm.Query1.\"d\"]|[DialogForm.Query1.\"t\"]|"
                            "[DialogForm.Query1.\"dt\"]|[DialogForm.Query1.\"d\" + 1]"));
  ASSERT_EQ(Build().toStdString(), "");
  EXPECT_EQ(PreparedTexts(),
            (QStringList{QStringLiteral("30.12.1899|0:00:00|0:00:00|31.12.1899"),
                         QStringLiteral("31.12.1899|12:30:00|01.06.2024|01.01.1900"),
                         QStringLiteral("0||0|1")}));
}

// A value that its declared number column cannot hold stops the report with a message naming
// the value, the column and the row, never reading as another number.
TEST_F(ValuesTest, StoredValuesOutsideTheDeclaredKindNameTheirColumnAndRow) {
  Sqlite3(
      QStringLiteral("CREATE TABLE e (id INTEGER, i INT, r REAL, sm INT2, dt DATETIME, "
                     "dn DATETIME, dc DECIMAL(18,4), df DECIMAL(38,2));\n"
                     // Unix seconds: the last second of 9999, an infinity, the next second.
                     "INSERT INTO e VALUES (1, 1, 1.5, 70000, '', 253402300799, 1, 1);\n"
                     "INSERT INTO e VALUES (2, 'abc', 'xyz', 1, '-infinity', 9e999, 2, '1e999');\n"
                     "INSERT INTO e VALUES (3, 3.75, 2.5, 2, 'infinity', 253402300800, "
                     "922337203685478, 3);\n"));
  const struct {
    const char* column;
    const char* where;
    const char* said;
  } cases[] = {
      {"i", "", "«i» таблицы «e» в строке 2 — не значение типа Largeint: 'abc'"},
      {"i", "WHERE id <> 2", "«i» таблицы «e» в строке 2 — не значение типа Largeint: 3.75"},
      {"r", "", "«r» таблицы «e» в строке 2 — не значение типа Float: 'xyz'"},
      {"sm", "", "«sm» таблицы «e» в строке 1 — вне пределов типа SmallInt: 70000"},
      // A blank text is no date; an infinity is none a date-time can hold.
      {"dt", "", "«dt» таблицы «e» в строке 2 — не значение типа DateTime: '-infinity'"},
      {"dt", "WHERE id <> 2",
       "«dt» таблицы «e» в строке 2 — не значение типа DateTime: 'infinity'"},
      // Nor is a number that stands for a day beyond the last one or an infinity.
      {"dn", "", "«dn» таблицы «e» в строке 2 — вне пределов типа DateTime: Inf"},
      {"dn", "WHERE id <> 2",
       "«dn» таблицы «e» в строке 2 — вне пределов типа DateTime: 253402300800"},
      // A decimal beyond its column, as any other value.
      {"dc", "", "«dc» таблицы «e» в строке 3 — вне пределов типа BCD: 922337203685478"},
      {"df", "", "«df» таблицы «e» в строке 2 — вне пределов типа FMTBcd: Inf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    MakeReport(QStringLiteral("SELECT %1 FROM e %2 ORDER BY id")
                   .arg(QLatin1String(c.column), QLatin1String(c.where)),
               QStringLiteral("[DialogForm.Query1.\"%1\"]").arg(QLatin1String(c.column)));
    const QString said = BuildFailure();
    EXPECT_TRUE(said.contains(QString::fromUtf8(c.said))) << said.toStdString();
  }
}

// Dates and truth values in the forms SQLite keeps them read as the ODBC set reads them: ISO
// texts, Unix seconds, Julian days, words. A text that is none stops the report naming the
// column and the row, in Russian, then the value, where it read as no date or as False.
TEST_F(ValuesTest, DatesAndTruthValuesInSQLitesFormsOrANamedRefusal) {
  Sqlite3(
      QStringLiteral("CREATE TABLE f (id INTEGER, d DATE, t DATETIME, b BOOLEAN);\n"
                     "INSERT INTO f VALUES (1, '2024-02-29', 2460369.5, 'yes'), "
                     "(2, 1700000000, '2024-03-01 10:30:00', 'false'), (3, '  ', NULL, ' T '), "
                     "(4, '2024-03-01T10:30:00Z', 2460369.75, 0);\n"
                     "CREATE TABLE bad (id INTEGER, d DATE, t DATETIME, b BOOLEAN);\n"
                     "INSERT INTO bad VALUES (1, '2024-02-29', 0, 1), "
                     "(2, '29.02.2024', '2024-02-30 10:00', 'maybe');\n"));
  MakeReport(QStringLiteral("SELECT * FROM f ORDER BY id"),
             QStringLiteral("[DialogForm.Query1.\"d\"]|[DialogForm.Query1.\"t\"]|"
                            "[DialogForm.Query1.\"b\"]"));
  ASSERT_TRUE(report_->PrepareReport()) << jqLoadErrorMessage.toStdString();
  EXPECT_EQ(PreparedTexts().join(u'\n').toStdString(),
            "29.02.2024|29.02.2024|True\n"
            "14.11.2023|01.03.2024 10:30:00|False\n"
            "0|0|True\n"
            "01.03.2024|29.02.2024 6:00:00|False");
  const struct {
    const char* column;
    const char* said;
  } cases[] = {
      {"d", "Значение столбца «d» таблицы «bad» в строке 2 — не дата и не время: '29.02.2024'"},
      {"t",
       "Значение столбца «t» таблицы «bad» в строке 2 — не дата и не время: "
       "'2024-02-30 10:00'"},
      {"b", "Значение столбца «b» таблицы «bad» в строке 2 — не логическое значение: 'maybe'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.column);
    MakeReport(QStringLiteral("SELECT %1 FROM bad ORDER BY id").arg(QLatin1String(c.column)),
               QStringLiteral("[DialogForm.Query1.\"%1\"]").arg(QLatin1String(c.column)));
    const QString said = BuildFailure();
    EXPECT_TRUE(said.contains(QString::fromUtf8(c.said))) << said.toStdString();
  }
}

// A value beyond its column's kind is a clear error, never another number.
TEST_F(ValuesTest, ValuesTheirKindCannotHoldStopTheReportWithAnOverflow) {
  Sqlite3(
      QStringLiteral("CREATE TABLE t (s SMALLINT, d DECIMAL(18,4));\n"
                     "INSERT INTO t VALUES (70000, 1);\n"
                     "INSERT INTO t VALUES (1, 922337203685478);\n"));
  const struct {
    const char* column;
    const char* where;
    const char* value;
  } cases[] = {{"s", "s > 32767", "70000"}, {"d", "d > 1", "922337203685478"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.column);
    MakeReport(QStringLiteral("SELECT %1 FROM t WHERE %2")
                   .arg(QLatin1String(c.column), QLatin1String(c.where)),
               QStringLiteral("[DialogForm.Query1.\"%1\"]").arg(QLatin1String(c.column)));
    const QString message = Build();
    EXPECT_TRUE(message.contains(QLatin1String(c.value)) && message.contains(u"вне пределов типа"))
        << message.toStdString() << " / printed: " << PreparedTexts().join(u'|').toStdString();
  }
}

// Each parameter type takes the expression's value as it is: the query finds the row only when
// no digit, millisecond or fraction got lost on the way.
TEST_F(ValuesTest, ParametersFromExpressionsKeepTheirValues) {
  Sqlite3(QStringLiteral(
      "CREATE TABLE p (id INTEGER, f REAL, dt DATETIME, tm TIME, d DATE, n NUMERIC(18,4), "
      "s VARCHAR(20), i INTEGER, b BOOLEAN, l BIGINT);\n"
      "INSERT INTO p VALUES (1, 3.141592653589793, '2024-06-01 12:00:00.123', '13:45:30.250', "
      "'2024-06-01', 1234.5678, 'Иванов', 7, 1, 9007199254740993);\n"));
  const struct {
    const char* column;
    TFieldType type;
    Variant value;
  } cases[] = {
      {"f", ftFloat, Variant(3.141592653589793)},
      {"dt", ftDateTime, Variant::FromDate(EncodeDate(2024, 6, 1) + EncodeTime(12, 0, 0, 123))},
      {"tm", ftTime, Variant::FromDate(EncodeTime(13, 45, 30, 250))},
      {"d", ftDate, Variant::FromDate(EncodeDate(2024, 6, 1))},
      {"n", ftBCD, Variant(Currency::FromScaled(12345678))},
      {"n", ftCurrency, Variant(Currency::FromScaled(12345678))},
      // 2^53 + 1: a float on the way would lose the last digit.
      {"l", ftLargeint, Variant(9007199254740993LL)},
      {"s", ftString, Variant(QStringLiteral("Иванов"))},
      {"i", ftInteger, Variant(7)},
      {"b", ftBoolean, Variant(true)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.column);
    MakeReport(QStringLiteral("SELECT id FROM p WHERE %1 = :v").arg(QLatin1String(c.column)),
               QStringLiteral("found [DialogForm.Query1.\"id\"]"));
    EXPECT_EQ(PrintedWithParameter(*report_, c.type, c.value),
              QStringList{QStringLiteral("found 1")})
        << jqLoadErrorMessage.toStdString();
  }
}

TEST_F(ValuesTest, DecimalsAndTheirTotalsPrintExactly) {
  QStringList decls, refs;
  for (size_t c = 0; c < std::size(kSweep); ++c)
    decls << QStringLiteral("c%1 %2").arg(c).arg(QLatin1String(kSweep[c].decl));
  QString script = QStringLiteral("CREATE TABLE ds (id INTEGER PRIMARY KEY, %1);\n")
                       .arg(decls.join(QStringLiteral(", ")));
  for (size_t r = 0; r < std::size(kSweep[0].values); ++r) {
    QStringList values;
    for (const DecimalColumn& column : kSweep) values << QLatin1String(column.values[r]);
    script += QStringLiteral("INSERT INTO ds VALUES (%1, %2);\n")
                  .arg(r + 1)
                  .arg(values.join(QStringLiteral(", ")));
  }
  Sqlite3(script);
  for (size_t c = 0; c < std::size(kSweep); ++c) {
    const DecimalColumn& column = kSweep[c];
    SCOPED_TRACE(column.decl);
    const QString ref = QStringLiteral("[DialogForm.Query1.\"c%1\"]").arg(c);
    MakeReport(QStringLiteral("SELECT c%1 FROM ds ORDER BY id").arg(c), ref);
    AddFooter(QStringLiteral("[SUM(%1, Band1)]|[MIN(%1, Band1)]|[MAX(%1, Band1)]").arg(ref));
    const QString error = Build();
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    QStringList expected;
    for (const char* text : column.printed) expected << QString::fromUtf8(text);
    expected << QStringLiteral("%1|%2|%3")
                    .arg(QLatin1String(column.sum), QLatin1String(column.min),
                         QLatin1String(column.max));
    const QStringList printed = PreparedTexts();
    EXPECT_EQ(printed, expected);
    // sqlite3 shows 15 digits of what it keeps: each printed value is that same number.
    const QStringList cli =
        Sqlite3(QStringLiteral("SELECT ifnull(c%1, '') FROM ds ORDER BY id;\n").arg(c))
            .split(u'\n');
    for (qsizetype r = 0; r < 4 && r < cli.size() && r < printed.size(); ++r) {
      const double shown = cli[r].toDouble();
      const double read = QString(printed[r]).replace(u',', u'.').toDouble();
      EXPECT_NEAR(read, shown, std::abs(shown) * 1e-14) << cli[r].toStdString();
    }
  }
}

// 100,000 rows made by sqlite3: money in a scaled column and reals of ten decimals in a wide
// decimal one, each value printed with and without a display format, the totals equal to
// sqlite3's exact ones. A real shows the digits SQLite gives for it, never those its binary form
// adds (22 of these rows need 16 or 17 digits to read back as the same float).
TEST_F(ValuesTest, LongColumnsTotalWhatSqlite3Totals) {
  Sqlite3(QStringLiteral(
      "CREATE TABLE big (id INTEGER PRIMARY KEY, m NUMERIC(12,2), n NUMERIC(38,10), "
      "l BIGINT);\n"
      "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 100000) "
      "INSERT INTO big SELECT i, (i * 1000003 + i * 37 % 100) / 100.0, "
      "round((i % 99991) + i / 99989.0, 10), "
      "9223372036854775807 - i FROM c;\n"
      "INSERT INTO big VALUES (0, 0, 85528.72016024811, 1000000000000000);\n"));
  const QStringList totals =
      Sqlite3(QStringLiteral("SELECT decimal_sum(m), decimal_sum(n) FROM big;\n"))
          .trimmed()
          .split(u'|');
  ASSERT_EQ(totals.size(), 2);
  auto reportText = [](QString cli) {
    if (cli.contains(u'.')) {
      while (cli.endsWith(u'0')) cli.chop(1);
      if (cli.endsWith(u'.')) cli.chop(1);
    }
    return cli.replace(u'.', u',');
  };
  MakeReport(QStringLiteral("SELECT m, n, l FROM big ORDER BY id"),
             QStringLiteral("[DialogForm.Query1.\"n\"]"));
  report_->FindObject(QStringLiteral("Band1"))->Visible = false;
  AddFooter(
      QStringLiteral("[SUM([DialogForm.Query1.\"m\"], Band1, 1)]|"
                     "[SUM([DialogForm.Query1.\"n\"], Band1, 1)]|"
                     "[SUM([DialogForm.Query1.\"m\"], Band1, 1) #N#,##0.00]"));
  ASSERT_EQ(Build().toStdString(), "");
  const QStringList printed = PreparedTexts();
  ASSERT_EQ(printed.size(), 1);
  // "#N#,##0.00" takes the point as its separator.
  const QStringList parts = totals[0].split(u'.');
  QString formatted = parts[0];
  for (qsizetype at = formatted.size() - 3; at > 0; at -= 3) formatted.insert(at, QChar(0xA0));
  formatted += u'.' + (parts.value(1) + QStringLiteral("00")).left(2);
  EXPECT_EQ(printed[0].toStdString(),
            QStringLiteral("%1|%2|%3")
                .arg(reportText(totals[0]), reportText(totals[1]), formatted)
                .toStdString());

  // The rows themselves, as sqlite3 prints them.
  const QStringList cli =
      Sqlite3(QStringLiteral("SELECT n, l FROM big WHERE id IN (0, 1, 3, 99999) ORDER BY id;\n"))
          .split(u'\n', Qt::SkipEmptyParts);
  MakeReport(QStringLiteral("SELECT n, l FROM big WHERE id IN (0, 1, 3, 99999) ORDER BY id"),
             QStringLiteral("[DialogForm.Query1.\"n\"]|[DialogForm.Query1.\"l\"]|"
                            "[DialogForm.Query1.\"l\" #N0]|"
                            "[FORMATFLOAT('#,##0', [DialogForm.Query1.\"l\"])]"));
  ASSERT_EQ(Build().toStdString(), "");
  QStringList expected;
  for (const QString& row : cli) {
    const QStringList v = row.split(u'|');
    QString grouped = v[1];
    for (qsizetype at = grouped.size() - 3; at > 0; at -= 3) grouped.insert(at, QChar(0xA0));
    expected << QStringLiteral("%1|%2|%2|%3").arg(reportText(v[0]), v[1], grouped);
  }
  EXPECT_EQ(PreparedTexts().join(u'\n').toStdString(), expected.join(u'\n').toStdString());
}

// Each value is found by a decimal parameter given as the report's text of it: no digit may
// go on the way (a Currency would keep four decimals and stop at 9.2e14).
TEST_F(ValuesTest, DecimalParametersFindTheirRows) {
  Sqlite3(
      QStringLiteral("CREATE TABLE dp (id INTEGER, v DECIMAL(38,18));\n"
                     "INSERT INTO dp VALUES (1, 0), (2, 0.000001), (3, 922337203685478.5), "
                     "(4, -1234567890.5), (5, 18446744073709551616), (6, 10.5);\n"));
  const struct {
    TFieldType type;
    Variant value;
    const char* found;
  } cases[] = {
      {ftFMTBcd, Variant(QStringLiteral("0,000001")), "found 2"},
      {ftBCD, Variant(QStringLiteral("0,000001")), "found 2"},
      {ftFMTBcd, Variant(QStringLiteral("922337203685478,5")), "found 3"},
      {ftBCD, Variant(QStringLiteral("-1234567890.5")), "found 4"},
      {ftFMTBcd, Variant(QStringLiteral("18446744073709551616")), "found 5"},
      {ftFMTBcd, Variant(10.5), "found 6"},
      {ftBCD, Variant(Currency::FromScaled(105000)), "found 6"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.AsString().toStdString());
    MakeReport(QStringLiteral("SELECT id FROM dp WHERE v = :v"),
               QStringLiteral("found [DialogForm.Query1.\"id\"]"));
    EXPECT_EQ(PrintedWithParameter(*report_, c.type, c.value),
              QStringList{QString::fromLatin1(c.found)})
        << jqLoadErrorMessage.toStdString();
  }
}

}  // namespace

}  // namespace quarnel::test
