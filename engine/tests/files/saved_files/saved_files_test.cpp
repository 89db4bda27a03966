// Files written today against the files the same reports gave when these fixtures were made:
// forms (.jqf) read and saved again, prepared reports (.jqp) read and saved again, and reports
// built over small databases and saved as prepared reports. Every byte must match, so that work
// on the speed of the build and of saving never changes what users get on disk.
//
// QUARNEL_WRITE_SAVED_FIXTURES=1 writes the fixtures instead of comparing (only when the file
// formats change on purpose).
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include "engine/tests/build/build/build_test_support.h"
#include "engine/views/display_format.h"
#include "platform/db/bde/database.h"
#include "tests/common/test_support.h"

namespace quarnel::test {
namespace {

QByteArray ReadAll(const QString& fileName) {
  QFile f(fileName);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool Writing() { return qEnvironmentVariableIntValue("QUARNEL_WRITE_SAVED_FIXTURES") == 1; }

// The bytes at the first difference, for the failure message.
std::string FirstDifference(const QByteArray& a, const QByteArray& b) {
  qsizetype i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) +
         ", first difference at offset " + std::to_string(i);
}

// Compares bytes with the fixture of that name, or writes the fixture.
void ExpectSameAsFixture(const QByteArray& bytes, const QString& fixture) {
  SCOPED_TRACE(fixture.toStdString());
  ASSERT_FALSE(bytes.isEmpty());
  const QString path = dataPath(fixture);
  if (Writing()) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return;
  }
  const QByteArray expected = ReadAll(path);
  ASSERT_FALSE(expected.isEmpty()) << "no fixture " << path.toStdString();
  EXPECT_TRUE(bytes == expected) << FirstDifference(bytes, expected);
}

// A form as SaveToFile writes it, without its last 8 bytes: the time of the save. A form that
// had no creation time gets a fixed one instead of the time it was read.
QByteArray SavedForm(TjqReport& report, bool fixCreated) {
  if (fixCreated) report.InfoCreated = 46000.25;
  const QString file = QDir(scratchDir()).filePath(QStringLiteral("form.jqf"));
  report.SaveToFile(file);
  QByteArray bytes = ReadAll(file);
  bytes.chop(8);
  // A password is stored as a salted hash with a fresh salt at every save: salt and hash are
  // left out, their place and length are kept.
  static const QRegularExpression hash(
      QStringLiteral("\\$pbkdf2-sha256\\$\\d+\\$([0-9A-F]+)\\$([0-9A-F]+)"));
  const QString latin = QString::fromLatin1(bytes);
  for (auto it = hash.globalMatch(latin); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    for (int group : {1, 2})
      bytes.replace(m.capturedStart(group), m.capturedLength(group),
                    QByteArray(m.capturedLength(group), '#'));
  }
  return bytes;
}

QByteArray SavedPrepared(TjqReport& report) {
  const QString file = QDir(scratchDir()).filePath(QStringLiteral("prepared.jqp"));
  report.SavePreparedReport(file);
  return ReadAll(file);
}

QString ReportFixture(const QString& name) {
  return QStringLiteral(QUARNEL_SOURCE_DIR "/engine/tests/files/report/data/") + name;
}

QString ExampleForm() {
  return QStringLiteral(QUARNEL_SOURCE_DIR "/examples/reports/customer_orders.jqf");
}

// Amounts chosen for the number texts: halves, tiny and huge values, negative zero's
// neighbours, values with long shortest forms and whole numbers past the 15 digits.
const char* const kItemsScript = R"sql(
CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT, city TEXT, amount REAL, qty INTEGER,
                    note TEXT);
INSERT INTO items VALUES
  (1, 'Иванов Иван', 'Москва', 0.1, 3, 'Короткая заметка'),
  (2, 'Smith & Sons', 'Москва', 1234.5, 0, 'Длинная заметка, которая не помещается в одну строку и переносится по словам на несколько строк подряд'),
  (3, 'Пётр Петров', 'Казань', -0.005, 12, NULL),
  (4, 'Анна', 'Казань', 1e-7, 7, 'Ёлки-палки'),
  (5, 'Мария Кузнецова', 'Казань', 123456789012.345, 1, 'Слово'),
  (6, 'Ольга', 'Тверь', 1e16, 2, 'Очень-очень-длинное-слово-без-пробелов-которое-приходится-рвать'),
  (7, 'Сергей', 'Тверь', 2.675, 5, 'Короткая заметка'),
  (8, 'Елена', NULL, 0.0, 0, 'Короткая заметка'),
  (9, 'Дмитрий', 'Омск', 1.0/3.0, 9, 'Вторая строка' || char(13) || char(10) || 'третья строка'),
  (10, 'Алексей', 'Омск', -98765.4321, 4, ''),
  (11, 'Татьяна', 'Омск', 5e-324, 6, 'Короткая заметка'),
  (12, 'John', 'Сочи', 999999999999999.9, 8, 'Длинная заметка, которая не помещается в одну строку и переносится по словам на несколько строк подряд'),
  (13, 'Юлия', 'Сочи', 0.5, 10, 'x'),
  (14, 'Ёлкин', 'Сочи', 1.5, 11, 'Заметка'),
  (15, 'Морозов', 'Сочи', 100, 13, 'Последняя');
)sql";

class SavedFiles : public BuildTest {
 protected:
  // A report over the items table with numbers in every display format, word-wrapped and
  // stretched notes, repeated values suppressed, zeros hidden, and a band script that changes
  // a memo's text and a font in the middle of the build.
  void MakeItemsReport() {
    const QString db = QDir(scratchDir()).filePath(QStringLiteral("items.db"));
    CreateDatabaseFromScript(db, QString::fromUtf8(kItemsScript));
    auto* query = new TQuery(&owner);
    query->SetName(QStringLiteral("Items"));
    query->SetDatabaseName(db);
    query->SetSQL(QStringLiteral("SELECT * FROM items ORDER BY id"));
    auto* dataSet = new TjqDBDataSet(&owner);
    dataSet->SetName(QStringLiteral("ItemsDS"));
    dataSet->SetDataSet(query);

    TjqPage* page = AddPage();
    AddBand(page, btPageHeader, QStringLiteral("PageHeader1"), 20, 24);
    AddMemo(page, QStringLiteral("Head"), 20, 22, 300, 18, QStringLiteral("Товары [PAGE#]"));
    TjqBandView* data = AddBand(page, btMasterData, QStringLiteral("MasterData1"), 80, 20,
                                QStringLiteral("ItemsDS"));
    data->Flags = TjqBandView::flStretched;
    data->Script.SetText(QStringLiteral(
        "begin if [LINE#] = 6 then Changing.Memo := 'Изменено: [Items.\"name\"] [LINE#]'; "
        "if [LINE#] = 9 then Note.Font.Size := 14 end"));
    AddMemo(page, QStringLiteral("Name"), 0, 80, 90, 18, QStringLiteral("[Items.\"name\"]"));
    AddMemo(page, QStringLiteral("Plain"), 90, 80, 90, 18, QStringLiteral("[Items.amount]"));
    struct Formatted {
      const char* name;
      int subtype;
      int decimals;
      const char* custom;
    } formats[] = {{"Fixed", 1, 2, ""},
                   {"Number", 2, 2, ""},
                   {"Money", 3, 2, ""},
                   {"Custom", jqCustomFormatSubtype, 2, "#,##0.000"},
                   {"General", 0, 2, ""}};
    int left = 180;
    for (const Formatted& f : formats) {
      TjqMemoView* m = AddMemo(page, QString::fromLatin1(f.name), left, 80, 70, 18,
                               QStringLiteral("[Items.amount]"));
      m->Format = jqMakeFormat(fcNumber, f.subtype, f.decimals, ',');
      m->FormatStr = QString::fromLatin1(f.custom);
      left += 70;
    }
    AddMemo(page, QStringLiteral("Sum"), 530, 80, 170, 18,
            QStringLiteral("[Items.qty] × [Items.amount] = [[Items.qty] * [Items.amount]]"));
    TjqMemoView* note =
        AddMemo(page, QStringLiteral("Note"), 0, 100, 200, 18, QStringLiteral("[Items.note]"));
    note->Flags = TjqMemoView::flWordWrap | TjqMemoView::flStretched;
    note->Font.SetName(QStringLiteral("Arial"));
    TjqMemoView* broken =
        AddMemo(page, QStringLiteral("Broken"), 200, 100, 120, 18, QStringLiteral("[Items.note]"));
    broken->Flags = TjqMemoView::flWordWrap | TjqMemoView::flWordBreak | TjqMemoView::flStretched;
    TjqMemoView* city =
        AddMemo(page, QStringLiteral("City"), 320, 100, 100, 18, QStringLiteral("[Items.city]"));
    city->Flags |= TjqMemoView::flSuppress;
    TjqMemoView* qty =
        AddMemo(page, QStringLiteral("Qty"), 420, 100, 40, 18, QStringLiteral("[Items.qty]"));
    qty->Flags |= TjqMemoView::flHideZeros;
    TjqMemoView* wide = AddMemo(page, QStringLiteral("Wide"), 460, 100, 30, 18,
                                QStringLiteral("№ [Items.id]: [Items.\"name\"]"));
    wide->Flags = TjqMemoView::flAutoWidth;
    wide->Tag = QStringLiteral("[Items.id]");
    AddMemo(page, QStringLiteral("Changing"), 560, 100, 140, 18,
            QStringLiteral("Было: [Items.\"name\"]"));
    AddBand(page, btReportSummary, QStringLiteral("ReportSummary1"), 200, 20);
    TjqMemoView* total = AddMemo(page, QStringLiteral("Total"), 0, 200, 300, 18,
                                 QStringLiteral("Итого: [SUM([Items.amount], MasterData1)]"));
    total->Format = jqMakeFormat(fcNumber, 2, 2, ',');
    AddBand(page, btPageFooter, QStringLiteral("PageFooter1"), 300, 20);
    AddMemo(page, QStringLiteral("Foot"), 400, 302, 100, 16, QStringLiteral("Стр. [PAGE#]"));
  }

  // The example's form over the sample database; its build date is left out of the texts.
  void LoadExample() {
    AddQuery(QStringLiteral("Orders"), QStringLiteral("OrdersDS"),
             QStringLiteral("SELECT c.customer_id, c.name AS customer, c.city, o.order_id, "
                            "o.order_date, o.status, o.total FROM orders o JOIN customers c ON "
                            "c.customer_id = o.customer_id WHERE c.customer_id <= 24 ORDER BY "
                            "c.customer_id, o.order_id"));
    ASSERT_TRUE(report->LoadFromFile(ExampleForm()));
    TjqView* subtitle = report->FindObject(QStringLiteral("Subtitle"));
    ASSERT_NE(subtitle, nullptr);
    subtitle->Memo.SetText(
        subtitle->Memo.Text().replace(QStringLiteral("[DATE]"), QStringLiteral("01.02.2026")));
  }
};

TEST_F(SavedFiles, FormsSavedAgain) {
  const struct {
    QString file, fixture;
  } forms[] = {{ReportFixture(QStringLiteral("form_v21.jqf")), QStringLiteral("form_v21.jqf")},
               {ReportFixture(QStringLiteral("form_v23.jqf")), QStringLiteral("form_v23.jqf")},
               {ReportFixture(QStringLiteral("form_v24.jqf")), QStringLiteral("form_v24.jqf")},
               {ExampleForm(), QStringLiteral("customer_orders.jqf")}};
  for (const auto& f : forms) {
    SCOPED_TRACE(f.file.toStdString());
    TjqReport r;
    ASSERT_TRUE(r.LoadFromFile(f.file));
    ExpectSameAsFixture(SavedForm(r, f.fixture != u"customer_orders.jqf"), f.fixture);
  }
  MakeItemsReport();
  ExpectSameAsFixture(SavedForm(*report, true), QStringLiteral("items.jqf"));
}

TEST_F(SavedFiles, PreparedReportsSavedAgain) {
  for (const QString& name :
       {QStringLiteral("prepared_v0.jqp"), QStringLiteral("prepared_old.jqp")}) {
    TjqReport r;
    r.LoadPreparedReport(ReportFixture(name));
    ExpectSameAsFixture(SavedPrepared(r), name);
  }
}

TEST_F(SavedFiles, ExampleReportBuilt) {
  LoadExample();
  ASSERT_TRUE(report->PrepareReport());
  ExpectSameAsFixture(SavedPrepared(*report), QStringLiteral("customer_orders.jqp"));
}

TEST_F(SavedFiles, ItemsReportBuilt) {
  MakeItemsReport();
  ASSERT_TRUE(report->PrepareReport());
  const QByteArray first = SavedPrepared(*report);
  ExpectSameAsFixture(first, QStringLiteral("items.jqp"));
  // A second build of the same report gives the same file: nothing kept from the first build
  // (texts, measurements, a changed font) leaks into the second.
  ASSERT_TRUE(report->PrepareReport());
  EXPECT_TRUE(SavedPrepared(*report) == first);
}

}  // namespace
}  // namespace quarnel::test
