// Exact decimals of a database made by the sqlite3 tool: every value of a column read through a
// report query, printed with the column's SUM, MIN and MAX in a footer, compared with sqlite3's
// own reading of it, and found again as a decimal parameter.

#include "report_data/tests/bde/bde_fixture.h"
#include "report_data/tests/prepared_texts.h"

namespace quarnel::test {

namespace {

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

class DecimalSweepTest : public BdeTest {
 protected:
  DecimalSweepTest() { file_ = QDir(scratchDir()).filePath(QStringLiteral("decimals.db")); }

  // A report over the file: the query's rows in a data band, its totals in the footer.
  void MakeReport(const QString& sql, const QString& row, const QString& footer) {
    NewReport();
    const int dialog = AddDialogPage();
    auto* db = Place<TjqBDEDatabase>(dialog, QStringLiteral("Database1"));
    db->SetPropValue(QStringLiteral("DatabaseName"), QStringLiteral("DecimalsDB"));
    db->SetPropValue(QStringLiteral("DriverName"), QStringLiteral("SQLITE"));
    db->SetPropValue(QStringLiteral("Params"), QStringLiteral("DATABASE=") + file_);
    auto* query = Place<TjqBDEQuery>(dialog, QStringLiteral("Query1"));
    query->SetPropValue(QStringLiteral("DatabaseName"), QStringLiteral("DecimalsDB"));
    query->SetPropValue(QStringLiteral("SQL"), sql);
    auto addBand = [&](const char* name, int type, int top, const QString& text) {
      auto band = std::make_unique<TjqBandView>();
      band->Name = QString::fromLatin1(name);
      band->SetBandType(type);
      band->SetBounds(0, top, 700, 20);
      if (type == btMasterData) band->FormatStr = QStringLiteral("DialogForm._Query1");
      Page(0).Add(std::move(band));
      if (text.isEmpty()) return;
      auto view = std::make_unique<TjqMemoView>();
      view->Name = QStringLiteral("Memo") + QString::fromLatin1(name);
      view->SetBounds(10, top + 2, 680, 16);
      view->Memo.Add(text);
      Page(0).Add(std::move(view));
    };
    addBand("MasterData1", btMasterData, 20, row);
    addBand("Footer1", btMasterFooter, 60, footer);
  }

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

TEST_F(DecimalSweepTest, EveryValueAndTotalPrintsExactly) {
  QStringList decls, refs;
  for (size_t c = 0; c < std::size(kSweep); ++c)
    decls << QStringLiteral("c%1 %2").arg(c).arg(QLatin1String(kSweep[c].decl));
  QString script = QStringLiteral("CREATE TABLE d (id INTEGER PRIMARY KEY, %1);\n")
                       .arg(decls.join(QStringLiteral(", ")));
  for (size_t r = 0; r < 4; ++r) {
    QStringList values;
    for (const DecimalColumn& column : kSweep) values << QLatin1String(column.values[r]);
    script += QStringLiteral("INSERT INTO d VALUES (%1, %2);\n")
                  .arg(r + 1)
                  .arg(values.join(QStringLiteral(", ")));
  }
  Sqlite(script, file_);
  for (size_t c = 0; c < std::size(kSweep); ++c) {
    const DecimalColumn& column = kSweep[c];
    SCOPED_TRACE(column.decl);
    const QString ref = QStringLiteral("[DialogForm.Query1.\"c%1\"]").arg(c);
    MakeReport(QStringLiteral("SELECT c%1 FROM d ORDER BY id").arg(c), ref,
               QStringLiteral("[SUM(%1, MasterData1)]|[MIN(%1, MasterData1)]|"
                              "[MAX(%1, MasterData1)]")
                   .arg(ref));
    const QString error = Build();
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    QStringList expected;
    for (const char* text : column.printed) expected << QString::fromUtf8(text);
    expected << QStringLiteral("%1|%2|%3").arg(QLatin1String(column.sum),
                                               QLatin1String(column.min),
                                               QLatin1String(column.max));
    const QStringList printed = PreparedMemoTexts(*report_);
    EXPECT_EQ(printed, expected);
    // sqlite3 shows 15 digits of what it keeps: each printed value is that same number.
    const QStringList cli =
        Sqlite(QStringLiteral("SELECT ifnull(c%1, '') FROM d ORDER BY id").arg(c), file_);
    for (qsizetype r = 0; r < cli.size() && r < printed.size(); ++r) {
      const double shown = cli[r].toDouble();
      const double read = QString(printed[r]).replace(u',', u'.').toDouble();
      EXPECT_NEAR(read, shown, std::abs(shown) * 1e-14) << cli[r].toStdString();
    }
  }
}

// Each value is found by a decimal parameter given as the report's text of it: no digit may
// go on the way (a Currency would keep four decimals and stop at 9.2e14).
TEST_F(DecimalSweepTest, DecimalParametersFindTheirRows) {
  Sqlite(QStringLiteral("CREATE TABLE p (id INTEGER, v DECIMAL(38,18));\n"
                        "INSERT INTO p VALUES (1, 0), (2, 0.000001), (3, 922337203685478.5), "
                        "(4, -1234567890.5), (5, 18446744073709551616), (6, 10.5);\n"),
         file_);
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
    MakeReport(QStringLiteral("SELECT id FROM p WHERE v = :v"),
               QStringLiteral("found [DialogForm.Query1.\"id\"]"), QString());
    auto* query = dynamic_cast<TjqBDEQuery*>(report_->FindObject(QStringLiteral("Query1")));
    ASSERT_NE(query, nullptr);
    query->SetParamType(0, c.type);
    query->SetParamKind(0, 1);
    query->SetParamText(0, QStringLiteral("V"));
    jqVariables->SetVariable(QStringLiteral("V"), c.value);
    const QString error = Build();
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(PreparedMemoTexts(*report_), QStringList{QString::fromLatin1(c.found)});
  }
}

}  // namespace

}  // namespace quarnel::test
