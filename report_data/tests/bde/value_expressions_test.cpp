// Expressions and aggregates over time, date, date-time and text columns of a database made by
// the sqlite3 tool, with NULL and blank rows among them, printed by a real report build.

#include "report_data/tests/bde/bde_fixture.h"
#include "report_data/tests/prepared_texts.h"

namespace quarnel::test {

namespace {

class ValueExpressionsTest : public BdeTest {
 protected:
  ValueExpressionsTest() {
    file_ = QDir(scratchDir()).filePath(QStringLiteral("expressions.db"));
    if (!QFile::exists(file_))
      Sqlite(QStringLiteral(
                 "CREATE TABLE v (id INTEGER, t TIME, d DATE, dt DATETIME, s VARCHAR(10), "
                 "n INTEGER);"
                 "INSERT INTO v VALUES (1, '09:05:07', '2024-06-01', '2024-06-01 10:00:00', "
                 "'beta', 5);"
                 "INSERT INTO v VALUES (2, '23:59:59', '2024-01-15', '2023-12-31 23:30:00', '', "
                 "7);"
                 "INSERT INTO v VALUES (3, NULL, NULL, NULL, NULL, NULL);"
                 "INSERT INTO v VALUES (4, '12:00:00', '2024-03-01', '2024-03-01 00:00:00', "
                 "'alpha', 10);"),
             file_);
  }

  // A report over the table: a data band printing rowMemo for each row, and a summary band
  // printing summaryMemo, over the rows that pass where. Returns what it printed, or the
  // build's error.
  QStringList Build(const QString& rowMemo, const QString& summaryMemo,
                    const QString& where = QString()) {
    NewReport();
    const int dialog = AddDialogPage();
    auto* db = Place<TjqBDEDatabase>(dialog, QStringLiteral("Database1"));
    db->SetPropValue(QStringLiteral("DatabaseName"), QStringLiteral("ExprDB"));
    db->SetPropValue(QStringLiteral("DriverName"), QStringLiteral("SQLITE"));
    db->SetPropValue(QStringLiteral("Params"), QStringLiteral("DATABASE=") + file_);
    auto* query = Place<TjqBDEQuery>(dialog, QStringLiteral("Q"));
    query->SetPropValue(QStringLiteral("DatabaseName"), QStringLiteral("ExprDB"));
    query->SetPropValue(QStringLiteral("SQL"),
                        QStringLiteral("SELECT * FROM v %1 ORDER BY id").arg(where));
    AddBand(QStringLiteral("MasterData1"), btMasterData, 20, rowMemo);
    AddBand(QStringLiteral("Summary1"), btReportSummary, 100, summaryMemo);
    const QString message = BuildFailure();
    if (!message.isEmpty()) return {QStringLiteral("error: ") + message};
    return PreparedMemoTexts(*report_);
  }

  void AddBand(const QString& name, int type, int top, const QString& memo) {
    auto band = std::make_unique<TjqBandView>();
    band->Name = name;
    band->SetBandType(type);
    band->SetBounds(0, top, 700, 20);
    if (type == btMasterData) band->FormatStr = QStringLiteral("DialogForm._Q");
    Page(0).Add(std::move(band));
    auto view = std::make_unique<TjqMemoView>();
    view->Name = name + QStringLiteral("Memo");
    view->SetBounds(10, top + 2, 680, 16);
    view->Memo.Add(memo);
    Page(0).Add(std::move(view));
  }

  QString file_;
};

// Each row's value of an expression, in the order of the ids; a NULL time prints nothing.
// (A NULL date reads as 0, so the date rows leave row 3 out.)
TEST_F(ValueExpressionsTest, ExpressionsOverEachRowPrintTheirValues) {
  const char* const dated = "WHERE id <> 3";
  const struct {
    const char* memo;
    const char* printed;  // the rows in the order of the ids, '|' between
    const char* where = "";
  } cases[] = {
      {"[DialogForm.Q.\"t\"]", "9:05:07|23:59:59||12:00:00"},
      {"[[DialogForm.Q.\"t\"] + 1/24]", "10:05:07|31.12.1899 0:59:59||13:00:00"},
      {"[IF([DialogForm.Q.\"t\"] > '12:00:00', 'late', 'early')]", "early|late|early|early"},
      {"[FORMATDATETIME('hh:nn', [DialogForm.Q.\"t\"])]", "09:05|23:59||12:00"},
      {"[[DialogForm.Q.\"dt\"] + 1/24]",
       "01.06.2024 11:00:00|01.01.2024 0:30:00|01.03.2024 1:00:00", dated},
      {"[FORMATDATETIME('dd.mm hh:nn', [DialogForm.Q.\"dt\"])]",
       "01.06 10:00|31.12 23:30|01.03 00:00", dated},
      {"[IF([DialogForm.Q.\"d\"] > '01.03.2024', 'later', 'not later')]",
       "later|not later|not later", dated},
      {"[IF([DialogForm.Q.\"dt\"] < [DialogForm.Q.\"d\"], 'before', 'not before')]",
       "not before|before|not before", dated},
      {"[DialogForm.Q.\"s\"]", "beta|||alpha"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.memo);
    QStringList printed =
        Build(QString::fromUtf8(c.memo), QStringLiteral("end"), QString::fromUtf8(c.where));
    ASSERT_FALSE(printed.isEmpty());
    if (printed.last() == u"end") printed.removeLast();
    EXPECT_EQ(printed.join(u'|').toStdString(), c.printed);
  }
}

// MIN and MAX order each kind by its own rule and pass over NULL and blank rows; SUM of times
// adds them up; none stops the build.
TEST_F(ValueExpressionsTest, AggregatesOverRowsWithNullsAndBlanks) {
  const struct {
    const char* memo;
    const char* printed;
  } cases[] = {
      {"[MIN([DialogForm.Q.\"t\"], MasterData1)]", "9:05:07"},
      {"[MAX([DialogForm.Q.\"t\"], MasterData1)]", "23:59:59"},
      {"[SUM([DialogForm.Q.\"t\"], MasterData1)]", "31.12.1899 21:05:06"},
      {"[MIN([DialogForm.Q.\"d\"], MasterData1)]", "15.01.2024"},
      {"[MAX([DialogForm.Q.\"d\"], MasterData1)]", "01.06.2024"},
      {"[MIN([DialogForm.Q.\"dt\"], MasterData1)]", "31.12.2023 23:30:00"},
      {"[MAX([DialogForm.Q.\"dt\"], MasterData1)]", "01.06.2024 10:00:00"},
      {"[MIN([DialogForm.Q.\"s\"], MasterData1)]", "alpha"},
      {"[MAX([DialogForm.Q.\"s\"], MasterData1)]", "beta"},
      {"[MIN([DialogForm.Q.\"n\"], MasterData1)]", "5"},
      {"[MAX([DialogForm.Q.\"n\"], MasterData1)]", "10"},
      {"[SUM([DialogForm.Q.\"n\"], MasterData1)]", "22"},
      {"[MAX([DialogForm.Q.\"t\"] + 1/24, MasterData1)]", "31.12.1899 0:59:59"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.memo);
    const QStringList printed = Build(QStringLiteral("row"), QString::fromUtf8(c.memo));
    ASSERT_FALSE(printed.isEmpty());
    EXPECT_EQ(printed.last().toStdString(), c.printed) << printed.join(u'|').toStdString();
  }
}

}  // namespace

}  // namespace quarnel::test
