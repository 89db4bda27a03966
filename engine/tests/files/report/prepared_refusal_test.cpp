// A prepared-report file that cannot be read whole is refused before it replaces the pages a
// report holds: every object is read, pictures included. The refusal names the file in Russian
// and says what the file is when it is no prepared report at all.
#include <QDir>
#include <QtEndian>

#include "engine/tests/files/report/report_test_support.h"
#include "tests/common/test_support.h"

namespace quarnel::test {
namespace {

class PreparedRefusalTest : public ReportTestBase {};

// Three prepared pages, each with a memo, a picture and a memo after it.
void FillPicturePages(TjqReport& r) {
  jqCurReport = &r;
  TjqPage* design = r.Pages->Pages(r.Pages->Add());
  TjqEMFPages& pp = *r.PreparedPages;
  for (int i = 0; i < 3; ++i) {
    pp.Add(*design);
    auto page = std::make_unique<TjqPage>(9, 0, 0, -1, 0);
    auto head = std::make_unique<TjqMemoView>();
    head->Name = QStringLiteral("Head");
    head->SetBounds(10, 10, 200, 20);
    head->Memo.SetText(QStringLiteral("Страница %1").arg(i + 1));
    auto picture = std::make_unique<TjqPictureView>();
    picture->Name = QStringLiteral("Picture1");
    picture->SetBounds(10, 40, 40, 30);
    auto bitmap = std::make_unique<TBitmap>(5, 4);
    bitmap->Canvas().SetPixels(1, 1, 0x00FF00);
    picture->Picture().SetGraphic(std::move(bitmap));
    auto tail = std::make_unique<TjqMemoView>();
    tail->Name = QStringLiteral("Tail");
    tail->SetBounds(10, 80, 200, 20);
    tail->Memo.SetText(QStringLiteral("Итого %1").arg(i * 10));
    page->Add(std::move(head));
    page->Add(std::move(picture));
    page->Add(std::move(tail));
    pp.Pages(i).Page = std::move(page);
    pp.SavePage(i);
    pp.Pages(i).Page.reset();
  }
}

QString WriteFile(const QString& name, const QByteArray& bytes) {
  const QString path = QDir(scratchDir()).filePath(name);
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  file.write(bytes);
  return path;
}

TEST_F(PreparedRefusalTest, DamagedCopiesLeaveTheHeldPagesAndTheirSavedBytes) {
  TjqReport source;
  FillPicturePages(source);
  const QString good = QDir(scratchDir()).filePath(QStringLiteral("good.jqp"));
  source.SavePreparedReport(good);
  const QByteArray bytes = ReadAll(good);
  // The first picture's stored end (an int32 just before its bitmap's "BM").
  const int bitmapAt = int(bytes.indexOf("BM"));
  ASSERT_GT(bitmapAt, 4);
  const int endAt = bitmapAt - 4;
  const qint32 end = qFromLittleEndian<qint32>(bytes.constData() + endAt);

  struct Row {
    QString name;
    QByteArray bytes;
    QString says;  // what the message must say after the file's name
  };
  std::vector<Row> rows;
  const QString damaged = QStringLiteral("подготовленный отчет поврежден (смещение ");
  for (int cut :
       {1, 2, 8, bitmapAt - 2, bitmapAt + 10, int(bytes.size()) / 2, int(bytes.size()) - 1})
    rows.push_back({QStringLiteral("cut at %1").arg(cut), bytes.left(cut), damaged});
  for (qint32 value :
       {end - 1, end + 1, end + 9, end - 30, qint32(0), qint32(-1), qint32(0x7FFFFFFF)}) {
    QByteArray copy = bytes;
    qToLittleEndian(value, copy.data() + endAt);
    rows.push_back({QStringLiteral("picture end %1 for %2").arg(value).arg(end), copy, damaged});
  }
  QByteArray compressed = bytes;
  compressed[1] = char(1);
  rows.push_back(
      {QStringLiteral("compressed"), compressed, QStringLiteral("подготовленный отчет сжат")});
  const QString foreign = QStringLiteral("файл не является подготовленным отчетом");
  rows.push_back({QStringLiteral("text"), QByteArray("Report of orders\r\nline two\r\n"), foreign});
  rows.push_back({QStringLiteral("0xFF bytes"), QByteArray(300, char(0xFF)), foreign});
  rows.push_back({QStringLiteral("empty"), QByteArray(), QStringLiteral("файл пуст")});

  TjqReport held;
  FillPicturePages(held);
  held.PreparedPages->Delete(2);
  const QString before = QDir(scratchDir()).filePath(QStringLiteral("before.jqp"));
  held.SavePreparedReport(before);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name.toStdString());
    const QString file = WriteFile(QStringLiteral("damaged.jqp"), row.bytes);
    try {
      held.LoadPreparedReport(file);
      ADD_FAILURE() << "loaded";
    } catch (const Exception& e) {
      const QString head = QStringLiteral("Файл \"%1\": ").arg(file);
      EXPECT_TRUE(e.Message().startsWith(head + row.says)) << e.Message().toStdString();
    }
    ASSERT_EQ(held.PreparedPages->Count(), 2);
    const QString after = QDir(scratchDir()).filePath(QStringLiteral("after.jqp"));
    held.SavePreparedReport(after);
    EXPECT_EQ(ReadAll(after), ReadAll(before));
  }
  // The good file still loads over them, and every page draws.
  held.LoadPreparedReport(good);
  ASSERT_EQ(held.PreparedPages->Count(), 3);
  for (int i = 0; i < 3; ++i) {
    held.PreparedPages->RebuildPage(i);
    EXPECT_EQ(held.PreparedPages->Pages(i).Page->Count(), 3);
  }
}

}  // namespace
}  // namespace quarnel::test
