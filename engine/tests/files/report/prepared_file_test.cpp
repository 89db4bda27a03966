// Prepared-report files (.jqp): the warning of a save that replaced characters, and the messages
// of damaged files, which name what is wrong and where.
#include <QRegularExpression>
#include <QtEndian>

#include "engine/model/string_table.h"
#include "engine/tests/files/report/report_test_support.h"
#include "tests/common/test_support.h"

namespace quarnel::test {
namespace {

class PreparedFileTest : public ReportTestBase {};

// Prepared pages holding one memo each, named and worded as given.
void FillPages(TjqReport& r, const std::vector<std::pair<QString, QString>>& memos) {
  jqCurReport = &r;
  TjqPage* design = r.Pages->Pages(r.Pages->Add());
  TjqEMFPages& pp = *r.PreparedPages;
  for (const auto& [name, text] : memos) {
    pp.Add(*design);
    const int i = pp.Count() - 1;
    auto page = std::make_unique<TjqPage>(9, 0, 0, -1, 0);
    auto memo = std::make_unique<TjqMemoView>();
    memo->Name = name;
    memo->SetBounds(10, 10 + i, 200, 20);
    memo->Memo.SetText(text);
    page->Add(std::move(memo));
    pp.Pages(i).Page = std::move(page);
    pp.SavePage(i);
    pp.Pages(i).Page.reset();
  }
}

TEST_F(PreparedFileTest, SaveWarnsOfReplacedCharactersNamingObjectsAndPages) {
  const QString file = scratchDir() + QStringLiteral("/p.jqp");
  TjqReport r;
  FillPages(r, {{"Customer", "García"},
                {"Customer", "Иванов"},
                {"Customer", "Müller 日本"},
                {"Customer", "Núñez"},
                {"Note", "≈ 5"},
                {"Total", "Итого"}});
  r.SavePreparedReport(file);
  ASSERT_EQ(MessageBoxes(), 1);
  const TUiCall& box = ui.Calls().back();
  EXPECT_EQ(box.Caption, jqLoadStr(55206));
  EXPECT_EQ(box.Flags, MB_OK | MB_ICONWARNING);
  EXPECT_EQ(box.Text,
            QStringLiteral("Некоторые символы не поддерживаются кодовой страницей 1251 и сохранены "
                           "с заменой.\rОбъект: Customer (стр. 1, 3-4), Note (стр. 5)"));

  // The file is what the same pages with the replacement characters give: nothing else changes.
  TjqReport plain;
  FillPages(plain, {{"Customer", "Garc?a"},
                    {"Customer", "Иванов"},
                    {"Customer", "M?ller ??"},
                    {"Customer", "N??ez"},
                    {"Note", "? 5"},
                    {"Total", "Итого"}});
  const QString plainFile = scratchDir() + QStringLiteral("/plain.jqp");
  plain.SavePreparedReport(plainFile);
  EXPECT_EQ(MessageBoxes(), 1);  // nothing to say for texts the code page holds
  EXPECT_EQ(ReadAll(file), ReadAll(plainFile));

  TjqReport loaded;
  loaded.LoadPreparedReport(file);
  loaded.PreparedPages->RebuildPage(0);
  EXPECT_EQ(loaded.PreparedPages->Pages(0).Page->Objects(0)->Memo.Get(0), u"Garc?a");
}

// A valid file of three pages and where its parts lie.
struct Sample {
  QByteArray bytes;
  int countAt = 0;    // the int32 page count
  int objectsAt = 0;  // page 1's object stream (its version byte)
};

Sample MakeSample() {
  TjqReport r;
  // The last memo has the look of the one before it, and a loaded file takes such a memo from
  // its bytes without reading it into an object: damage there is named as well.
  FillPages(r, {{"Memo1", "first line\r\nsecond line"},
                {"Memo2", "Итого"},
                {"Memo3", "x"},
                {"Memo3", "и ещё"}});
  TMemoryStream s;
  r.PreparedPages->SaveToStream(&s);
  Sample sample;
  sample.bytes = s.Bytes();
  const int printerLength = qFromLittleEndian<quint16>(sample.bytes.constData() + 2);
  sample.countAt = 2 + 2 + printerLength + 1;
  sample.objectsAt = sample.countAt + 4 + 36;
  return sample;
}

void PutInt32(QByteArray& bytes, int at, qint32 value) {
  qToLittleEndian(value, bytes.data() + at);
}

// The message of a refused load, after checking that the pages stayed as they were.
QString Refusal(TjqReport& target, const QByteArray& bytes) {
  TBytesStream in(bytes);
  try {
    target.PreparedPages->LoadFromStream(&in);
  } catch (const EReadError& e) {
    EXPECT_EQ(target.PreparedPages->Count(), 1);
    return e.Message();
  }
  return QStringLiteral("(read without complaint)");
}

const QRegularExpression kNamedDamage(
    QStringLiteral("^Подготовленный отчет поврежден \\(смещение (\\d+)\\): ([^\\x00-\\x1f]+)$"));

TEST_F(PreparedFileTest, DamagedFilesAreRefusedNamingTheProblemAndOffset) {
  const Sample sample = MakeSample();
  TjqReport target;
  FillPages(target, {{"Kept", "kept"}});

  struct Row {
    QString name;
    QByteArray bytes;
    QString message;  // exact, or empty: any named reason
  };
  std::vector<Row> rows;
  const int size = int(sample.bytes.size());
  for (int n = 1; n < size; ++n)
    rows.push_back({QStringLiteral("truncated to %1 bytes").arg(n), sample.bytes.left(n), {}});
  for (int at = 0; at < size; ++at)
    for (const QByteArray& inserted : {QByteArray(1, '\0'), QByteArray("\x07\xff\x13", 3)})
      rows.push_back({QStringLiteral("%1 bytes inserted at %2").arg(inserted.size()).arg(at),
                      sample.bytes.left(at) + inserted + sample.bytes.mid(at),
                      {}});

  QByteArray noPages = sample.bytes;
  PutInt32(noPages, sample.countAt, 0);
  rows.push_back({"page count zeroed", noPages,
                  QStringLiteral("Подготовленный отчет поврежден (смещение %1): после последней из 0 "
                                 "страниц лишние байты: %2")
                      .arg(sample.countAt + 5)
                      .arg(size - sample.countAt - 5)});
  QByteArray noNext = sample.bytes;
  PutInt32(noNext, sample.countAt + 4, 0);
  rows.push_back({"next-page position zeroed", noNext,
                  QStringLiteral("Подготовленный отчет поврежден (смещение %1): начало следующей "
                                 "страницы 0 после страницы 1 за пределами файла")
                      .arg(sample.objectsAt)});
  QByteArray badType = sample.bytes;
  badType[sample.objectsAt + 1] = char(99);
  rows.push_back({"unknown object type", badType,
                  QStringLiteral("Подготовленный отчет поврежден (смещение %1): страница 1, объект 1: "
                                 "неизвестный тип объекта 99")
                      .arg(sample.objectsAt + 1)});
  // An add-in object whose class name holds control characters, inserted before page 1's first
  // object.
  const QByteArray addIn(
      "\x0a\x03\x00"
      "A\x01"
      "B\x00",
      7);
  rows.push_back(
      {"unknown add-in class",
       sample.bytes.left(sample.objectsAt + 1) + addIn + sample.bytes.mid(sample.objectsAt + 1),
       QStringLiteral("Подготовленный отчет поврежден (смещение %1): страница 1, объект 1: "
                      "неизвестный класс объекта \"A\\x01B\"")
           .arg(sample.objectsAt + 1)});
  QByteArray noName = sample.bytes;
  noName[sample.objectsAt + 2] = 0;  // the name's length: the record shifts by five bytes
  rows.push_back({"object name length zeroed", noName, {}});

  for (const Row& row : rows) {
    SCOPED_TRACE(row.name.toStdString());
    const QString message = Refusal(target, row.bytes);
    const QRegularExpressionMatch match = kNamedDamage.match(message);
    ASSERT_TRUE(match.hasMatch()) << message.toStdString();
    EXPECT_LE(match.captured(1).toLongLong(), row.bytes.size());
    if (!row.message.isEmpty()) {
      EXPECT_EQ(message, row.message);
    }
  }
  // A prepared file's unknown class is not left behind as a form load's missing class.
  EXPECT_EQ(jqLoadError, 0);
  EXPECT_TRUE(jqLoadErrorMessage.isEmpty());
}

// A memo line longer than one stream string is stored as a run of pieces; a file cut or damaged
// inside the run is refused with its place named, never read as another text.
TEST_F(PreparedFileTest, DamagedLongMemoRunsAreRefused) {
  const QString longLine(70000, QChar(0x0416));  // 70,000 bytes in the file: two pieces
  TjqReport r;
  FillPages(r, {{"Memo1", "head\r\n" + longLine + "\r\ntail"}});
  TMemoryStream s;
  r.PreparedPages->SaveToStream(&s);
  const QByteArray bytes = s.Bytes();
  // The run: the first piece's length (65535), its bytes, separator 10, the second piece.
  const int firstAt = int(bytes.indexOf(QByteArray("\xff\xff\xc6\xc6", 4)));
  ASSERT_GT(firstAt, 0);
  const int separatorAt = firstAt + 2 + 65535;
  const int secondAt = separatorAt + 1;
  ASSERT_EQ(bytes[separatorAt], char(10));
  ASSERT_EQ(qFromLittleEndian<quint16>(bytes.constData() + secondAt), 70000 - 65535);
  const int endAt = secondAt + 2 + (70000 - 65535);
  ASSERT_EQ(bytes[endAt], char(13));  // "tail" follows as the next line
  const int countAt = firstAt - 9;    // the line count, then "head" as a stream string
  ASSERT_EQ(bytes.mid(countAt, 9), QByteArray("\x03\x00\x04\x00head\x0d", 9));

  TjqReport target;
  FillPages(target, {{"Kept", "kept"}});
  std::vector<std::pair<QString, QByteArray>> rows;
  for (int cut : {firstAt + 1, firstAt + 2, firstAt + 2 + 30000, separatorAt, secondAt,
                  secondAt + 1, secondAt + 2 + 100, endAt})
    rows.push_back({QStringLiteral("cut at %1").arg(cut), bytes.left(cut)});
  const struct {
    const char* name;
    int at;
    quint16 length;
  } lengths[] = {{"first length 0", firstAt, 0},
                 {"first length 1", firstAt, 1},
                 {"first length 65534", firstAt, 65534},
                 {"second length 0", secondAt, 0},
                 {"second length 65535", secondAt, 65535},
                 {"second length one short", secondAt, 70000 - 65535 - 1},
                 {"second length one over", secondAt, 70000 - 65535 + 1},
                 {"line count 0", countAt, 0}};
  for (const auto& l : lengths) {
    QByteArray damaged = bytes;
    qToLittleEndian(l.length, damaged.data() + l.at);
    rows.push_back({QString::fromLatin1(l.name), damaged});
  }

  for (const auto& [name, damaged] : rows) {
    SCOPED_TRACE(name.toStdString());
    const QString message = Refusal(target, damaged);
    const QRegularExpressionMatch match = kNamedDamage.match(message);
    ASSERT_TRUE(match.hasMatch()) << message.toStdString();
    EXPECT_LE(match.captured(1).toLongLong(), damaged.size());
  }

  // The count does not decide the lines: a wrong one still reads the whole text.
  QByteArray wrongCount = bytes;
  qToLittleEndian(quint16(0xFFFF), wrongCount.data() + countAt);
  TBytesStream in(wrongCount);
  target.PreparedPages->LoadFromStream(&in);
  target.PreparedPages->RebuildPage(0);
  const TStrings& memo = target.PreparedPages->Pages(0).Page->Objects(0)->Memo;
  ASSERT_EQ(memo.Count(), 3);
  EXPECT_EQ(memo.Get(1), longLine);
  EXPECT_EQ(memo.Get(2), u"tail");
}

}  // namespace
}  // namespace quarnel::test
