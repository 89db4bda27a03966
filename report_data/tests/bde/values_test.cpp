// Values of a database made by the sqlite3 tool, read through a report query and printed by a
// report, compared column by column with what sqlite3 prints for them.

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
    {"BOOLEAN", "1", Shown::Boolean},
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
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    MakeReport(QString::fromUtf8(c.sql), QStringLiteral("[DialogForm.Query1.\"u\"]"));
    ASSERT_TRUE(report_->PrepareReport()) << jqLoadErrorMessage.toStdString();
    EXPECT_EQ(PreparedTexts().join(u'|'), QString::fromUtf8(c.printed));
  }
}

// A value that its declared number column cannot hold stops the report with a message naming
// the value, the column and the row, never reading as another number.
TEST_F(ValuesTest, StoredValuesOutsideTheDeclaredKindNameTheirColumnAndRow) {
  Sqlite3(
      QStringLiteral("CREATE TABLE e (id INTEGER, i INT, r REAL, sm INT2);\n"
                     "INSERT INTO e VALUES (1, 1, 1.5, 70000);\n"
                     "INSERT INTO e VALUES (2, 'abc', 'xyz', 1);\n"
                     "INSERT INTO e VALUES (3, 3.75, 2.5, 2);\n"));
  const struct {
    const char* column;
    const char* where;
    const char* said;
  } cases[] = {
      {"i", "", "Value 'abc' of 'i' in row 2"},
      {"i", "WHERE id <> 2", "Value 3.75 of 'i' in row 2"},
      {"r", "", "Value 'xyz' of 'r' in row 2"},
      {"sm", "", "Value 70000 of 'sm' in row 1"},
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
    QString message;
    try {
      if (!report_->PrepareReport()) message = jqLoadErrorMessage;
    } catch (const Exception& e) {
      message = e.Message();
    }
    for (const auto& call : ui_.Calls()) message += call.Text;
    EXPECT_TRUE(message.contains(QLatin1String(c.value)) && message.contains(u"overflow"))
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
    auto* query = dynamic_cast<TjqBDEQuery*>(report_->FindObject(QStringLiteral("Query1")));
    ASSERT_NE(query, nullptr);
    query->SetParamType(0, c.type);
    query->SetParamKind(0, 1);
    query->SetParamText(0, QStringLiteral("V"));
    jqVariables->SetVariable(QStringLiteral("V"), c.value);
    ASSERT_TRUE(report_->PrepareReport()) << jqLoadErrorMessage.toStdString();
    EXPECT_EQ(PreparedTexts(), QStringList{QStringLiteral("found 1")});
  }
}

}  // namespace

}  // namespace quarnel::test
