// Texts of a database made by the sqlite3 tool, as they go from a report's build into a saved
// prepared report and a CSV file: empty comments stay empty and a text of 100,000 characters
// stays whole.
#include "report_export/tests/text/text_export_fixture.h"

namespace quarnel::test {
namespace {

class DatabaseTextTest : public TextExportTest {
 protected:
  // A table of notes made by sqlite3: a short one, an empty one (NULL) and a long one.
  void MakeNotes() {
    dbFile = ScratchFile(QStringLiteral("notes.db"));
    const QString script = QStringLiteral(
        "CREATE TABLE notes (id INTEGER PRIMARY KEY, note TEXT, city VARCHAR(40));\n"
        "INSERT INTO notes VALUES (1, 'Первая', 'Москва');\n"
        "INSERT INTO notes VALUES (2, NULL, NULL);\n"
        "INSERT INTO notes VALUES (3, replace(printf('%.100000c', 'x'), 'x', 'ж'), 'Тверь');\n");
    ASSERT_EQ(RunSqlite3(dbFile, script), QString());
    AddQuery(QStringLiteral("Q"), QStringLiteral("DS"),
             QStringLiteral("SELECT id, note, city FROM notes ORDER BY id"));
    TjqPage* page = AddPage();
    AddBand(page, btMasterData, QStringLiteral("Data1"), 20, 18, QStringLiteral("DS"));
    AddMemo(page, QStringLiteral("Id"), 20, 20, 60, 18, QStringLiteral("[Q.id]"));
    // One line, however long: the memo does not wrap.
    AddMemo(page, QStringLiteral("Note"), 84, 20, 300, 18, QStringLiteral("г. [Q.note]"))->Flags =
        0;
    AddMemo(page, QStringLiteral("City"), 404, 20, 200, 18, QStringLiteral("[Q.city]"));
  }

  QStringList Texts() {
    QStringList texts;
    for (const Printed& p : Decode()) texts << p.text;
    return texts;
  }
};

TEST_F(DatabaseTextTest, EmptyAndLongTextsSurviveBuildSaveLoadAndCsv) {
  MakeNotes();
  ASSERT_TRUE(report->PrepareReport()) << jqLoadErrorMessage.toStdString();
  const QString longText = QStringLiteral("г. ") + QString(100000, u'ж');
  const QStringList expected = {QStringLiteral("1"),      QStringLiteral("г. Первая"),
                                QStringLiteral("Москва"), QStringLiteral("2"),
                                QStringLiteral("г."),     QString(),
                                QStringLiteral("3"),      longText,
                                QStringLiteral("Тверь")};
  const QStringList built = Texts();
  ASSERT_EQ(built.size(), expected.size());
  for (qsizetype i = 0; i < built.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(built[i].trimmed(), expected[i].trimmed())
        << built[i].left(40).toStdString() << " (" << built[i].size() << " characters)";
  }

  // Saved as a prepared report file and read back into another report: the same texts.
  const QString jqp = ScratchFile(QStringLiteral("notes.jqp"));
  report->SavePreparedReport(jqp);
  TjqReport* again = new TjqReport(&owner);
  again->ShowProgress = false;
  std::swap(report, again);
  jqCurReport = report;
  report->LoadPreparedReport(jqp);
  EXPECT_EQ(Texts(), built);

  // The CSV file, read by python's csv module, holds the same fields.
  const std::vector<QStringList> rows = ExportedCsvFields(QStringLiteral("notes.csv"));
  ASSERT_EQ(rows.size(), 3u);
  for (int r = 0; r < 3; ++r) {
    SCOPED_TRACE(r);
    const QStringList& fields = rows[size_t(r)];
    QStringList want;
    for (int c = 0; c < 3; ++c)
      if (!expected[r * 3 + c].trimmed().isEmpty()) want << expected[r * 3 + c].trimmed();
    EXPECT_EQ(fields, want) << fields.join(u'|').left(200).toStdString();
  }
  delete again;
}

}  // namespace
}  // namespace quarnel::test
