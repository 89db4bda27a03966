// The external-library style export: its conversion, line-style and decoration rules as tables,
// blocks of pages per sheet, and the dialog.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest/QTest>
#include <algorithm>
#include <cmath>
#include <tuple>

#include "engine/views/memo_view.h"
#include "platform/tests/ui/ui_test_support.h"
#include "report_export/spreadsheet/zk_excel_export.h"
#include "report_export/tests/damaged_bytes.h"
#include "report_export/tests/page_export_fixture.h"
#include "report_export/tests/spreadsheet/xlsx_summary.h"

namespace quarnel {

struct TZkRecordProbe {
  using Coder = TZkJqExcelExport::TRecordCoder;
  using Object = TZkJqExcelExport::TZkObject;
};

namespace test {
namespace {

// A page's records written by one coder read back by another as they were written: boxes far
// apart and in any order, texts null, empty, long and beyond the basic plane, number formats,
// pictures, and more looks by turns than the coder remembers. Every shorter page fails to read
// (never reads past its end), and so does a record that names a look not written yet; a page
// with a damaged byte reads or fails, within its bytes.
TEST(ZkRecordTest, PagesOfRecordsReadBackAsWrittenAndCutPagesFail) {
  using Coder = TZkRecordProbe::Coder;
  using Object = TZkRecordProbe::Object;
  struct Row {
    const char* name;
    TOptRect box;
    Object::TKind kind;
    QString text, format;
    int look;  // of the looks below
    bool picture;
  };
  const QString longText = QString(300, QChar(0x0416)) + QStringLiteral("\U0001F600");
  const Row rows[] = {
      {"first", {10, 100, 90, 118}, Object::zkMemo, QStringLiteral("Москва"), QString(), 0, false},
      {"same row",
       {90, 100, 200, 118},
       Object::zkMemo,
       QStringLiteral("12,50"),
       QStringLiteral("#,##0.00"),
       1,
       false},
      {"null text", {200, 100, 300, 118}, Object::zkMemo, QString(), QString(), 2, false},
      {"empty text, empty format",
       {0, 118, 0, 118},
       Object::zkMemo,
       QLatin1String(""),
       QLatin1String(""),
       3,
       false},
      {"long text", {-5, 40, 2000, 70000}, Object::zkRich, longText, QString(), 4, false},
      {"a picture", {3, 7, 33, 27}, Object::zkPicture, QString(), QString(), 5, true},
      {"a body", {0, 0, 700, 1000}, Object::zkBody, QString(), QString(), 0, true},
      {"looks by turns", {1, 2, 3, 4}, Object::zkMemo, QStringLiteral("a"), QString(), 1, false},
      {"again", {1, 2, 3, 4}, Object::zkMemo, QStringLiteral("b"), QString(), 5, false},
      {"far down",
       {INT32_MAX - 1, INT32_MAX - 1, INT32_MAX, INT32_MAX},
       Object::zkMemo,
       QStringLiteral("c"),
       QString(),
       2,
       false},
      {"far up",
       {INT32_MIN, INT32_MIN, INT32_MIN + 1, INT32_MAX},
       Object::zkMemo,
       QStringLiteral("d"),
       QString(),
       4,
       false},
      {"negative zero width of frame",
       {0, 0, 1, 1},
       Object::zkMemo,
       QStringLiteral("e"),
       QString(),
       6,
       false},
  };
  const auto look = [](Object& o, int look) {
    o.Font = look;
    o.Alignment = look == 2 ? 1 | 8 : 0;
    o.FrameTyp = quint16(look == 3 ? 15 : 0);
    o.FrameStyle = look == 4 ? 2 : 0;
    o.FrameWidth = look == 6 ? -0.0 : look == 1 ? 0.5 : 1;
    o.FrameColor = look == 5 ? clRed : clBlack;
    o.FillColor = look == 4 ? clYellow : clNone;
  };
  QByteArray bytes;
  {
    TjqSpillWriter out(bytes);
    Coder coder;
    coder.StartPage();
    for (const Row& row : rows) {
      Object o;
      o.Kind = row.kind;
      o.Text = row.text;
      o.FormatStr = row.format;
      look(o, row.look);
      if (row.picture) {
        // The coder keeps a picture as PNG bytes of the image.
        o.Picture = QImage(2, 2, QImage::Format_ARGB32);
        o.Picture.fill(Qt::red);
      }
      coder.Write(out, row.box, o);
    }
  }
  {
    TjqSpillReader in(bytes);
    Coder coder;
    coder.StartPage();
    // Read over objects holding other texts, as a page is read over the page before.
    Object o;
    o.Text = QStringLiteral("прежний текст");
    o.FormatStr = QStringLiteral("0");
    for (const Row& row : rows) {
      SCOPED_TRACE(row.name);
      TOptRect r;
      QByteArrayView picture;
      ASSERT_TRUE(coder.Read(in, r, o, picture));
      EXPECT_EQ(std::tie(r.Left, r.Top, r.Right, r.Bottom),
                std::tie(row.box.Left, row.box.Top, row.box.Right, row.box.Bottom));
      EXPECT_EQ(o.Kind, row.kind);
      EXPECT_EQ(o.Text, row.text);
      EXPECT_EQ(o.Text.isNull(), row.text.isNull());
      EXPECT_EQ(o.FormatStr, row.format);
      EXPECT_EQ(o.FormatStr.isNull(), row.format.isNull());
      Object expected;
      look(expected, row.look);
      EXPECT_EQ(std::tie(o.Font, o.Alignment, o.FrameTyp, o.FrameStyle, o.FrameColor, o.FillColor),
                std::tie(expected.Font, expected.Alignment, expected.FrameTyp, expected.FrameStyle,
                         expected.FrameColor, expected.FillColor));
      EXPECT_EQ(std::signbit(o.FrameWidth), std::signbit(expected.FrameWidth));
      EXPECT_EQ(o.FrameWidth, expected.FrameWidth);
      EXPECT_EQ(!picture.isNull(), row.picture);
      if (!picture.isNull()) {
        EXPECT_EQ(QImage::fromData(picture, "PNG").pixelColor(1, 1), QColor(Qt::red));
      }
    }
    EXPECT_EQ(in.Left(), 0);
  }
  // Every page cut short fails at some record and reads nothing beyond its end.
  for (qsizetype size = 0; size < bytes.size(); ++size) {
    SCOPED_TRACE(size);
    const QByteArray cut = bytes.left(size);
    TjqSpillReader in(cut);
    Coder coder;
    coder.StartPage();
    Object o;
    TOptRect r;
    QByteArrayView picture;
    bool read = true;
    for (size_t i = 0; i < std::size(rows) && read; ++i) read = coder.Read(in, r, o, picture);
    EXPECT_FALSE(read);
  }
  // A page with any byte damaged reads records or fails, never beyond its end (the
  // sanitizers' build watches).
  ForEachDamagedByte(bytes, [&](const QByteArray& damaged) {
    TjqSpillReader in(damaged);
    Coder coder;
    coder.StartPage();
    Object o;
    TOptRect r;
    QByteArrayView picture;
    for (size_t i = 0; i < std::size(rows) && coder.Read(in, r, o, picture); ++i) {
      if (!picture.isNull()) EXPECT_LE(picture.data() + picture.size(), damaged.constEnd());
    }
    EXPECT_GE(in.Left(), 0);
  });
  // A record that names a look the page has not brought yet is damage.
  QByteArray named;
  {
    TjqSpillWriter out(named);
    Coder coder;
    coder.StartPage();
    Object o;
    coder.Write(out, TOptRect{}, o);
    coder.Write(out, TOptRect{}, o);  // the look of the record before, by its number
  }
  {
    Coder coder;
    coder.StartPage();
    Object o;
    TOptRect r;
    QByteArrayView picture;
    // The second record alone, its look never written.
    TjqSpillReader first(named);
    ASSERT_TRUE(coder.Read(first, r, o, picture));
    const QByteArray second = named.mid(named.size() - first.Left());
    TjqSpillReader rest(second);
    Coder fresh;
    fresh.StartPage();
    EXPECT_FALSE(fresh.Read(rest, r, o, picture));
  }
}

TEST(ZkRulesTest, TextConversionLineStylesAndCleaning) {
  // The platform's fixed settings: decimal comma, dates as dd.mm.yyyy.
  struct Convert {
    const char* text;
    bool converts;
    double value;
  };
  const Convert converts[] = {{"12,5", true, 12.5},
                              {"+7", true, 7},
                              {"-", false, 0},
                              {"12 apples", false, 0},
                              {"TRUE", false, 0},
                              {"31.01.2025", true, 45688},
                              {"31.01.2025 12:00", true, 45688.5}};
  for (const Convert& row : converts) {
    SCOPED_TRACE(row.text);
    double value = 0;
    EXPECT_EQ(TZkJqExcelExport::ConvertText(QString::fromUtf8(row.text), value), row.converts);
    if (row.converts) {
      EXPECT_DOUBLE_EQ(value, row.value);
    }
  }

  struct Line {
    int style;
    double width;
    int code;
  };
  const Line lines[] = {{0, 0.5, 7}, {0, 1, 1},    {0, 1.5, 1}, {0, 2.5, 2},
                        {0, 3, 5},   {1, 1, 3},    {1, 1.5, 8}, {2, 1, 4},
                        {2, 2, 8},   {3, 1, 9},    {3, 2, 10},  {3, 2.5, 13},
                        {4, 1, 11},  {4, 1.5, 12}, {5, 9, 6},   {7, 1, 0}};
  for (const Line& row : lines) {
    SCOPED_TRACE(testing::Message() << row.style << " " << row.width);
    EXPECT_EQ(TZkJqExcelExport::LineStyle(row.style, row.width), row.code);
  }

  EXPECT_EQ(TZkJqExcelExport::CleanText(QStringLiteral(" \x01"
                                                       "a\r\nb\xa0\r\n")),
            QStringLiteral("a\nb"));
  EXPECT_EQ(TZkJqExcelExport::CleanText(QStringLiteral("  \r\n \r\n")), QString());
}

TEST(ZkRulesTest, FontNumbersAndDecorations) {
  TZkJqExcelExport filter;
  TFont font;
  std::vector<int> numbers;
  for (int i = 0; i < 5; ++i) numbers.push_back(filter.FontIndex(font));
  EXPECT_EQ(numbers, (std::vector<int>{0, 1, 2, 3, 5})) << "the library has no font 4";

  TjqMemoView memo;
  memo.Alignment = 3 | 4;  // justified and rotated
  memo.FrameTyp = 1 | 8;
  memo.FrameStyle = 1;
  memo.FrameWidth = 1.5f;
  memo.FrameColor = 0x0000FF;  // red, passed as the colour value it is
  memo.FillColor = clBtnFace;  // a system colour counts as a fill
  const TOptPlacement placement{0, 0, 3, 1, &memo};
  const std::vector<qint64> d = filter.DecorationValues(5, 2, placement);
  ASSERT_EQ(d.size(), 29u);
  EXPECT_EQ(d[1], 5);
  EXPECT_EQ(d[2], 2);
  EXPECT_EQ(d[5], 3) << "justified is written as right";
  EXPECT_EQ(d[6], 0);
  EXPECT_EQ(std::vector<qint64>(d.begin() + 9, d.begin() + 17),
            (std::vector<qint64>{8, 0x0000FF, 0, 0, 8, 0x0000FF, 0, 0}));
  EXPECT_EQ(d[17], 1);
  EXPECT_EQ(d[20], 3);
  EXPECT_EQ(d[21], 90);
  EXPECT_EQ(d[23], 1);
}

class ZkExportTest : public PageExportTest {
 protected:
  ZkExportTest() {
    filter.ShowDialog = false;
    filter.OpenAfterDone = false;
  }
  TZkJqExcelExport filter;
};

TEST_F(ZkExportTest, BlocksOfPagesGoToSheets) {
  for (int i = 1; i <= 10; ++i)
    AddMemos({{QStringLiteral("page %1").arg(i), TRect(10, 10, 110, 30)}});
  struct Row {
    const char* name;
    bool separated;
    int pagesInBlock;
    int reserved;
    int sheets;
  };
  // Setting 0 while a report is current stores its page count: ten pages in one block.
  const Row rows[] = {{"all pages on one sheet", false, 0, 2, 1},
                      {"blocks of three", false, 3, 4, 4},
                      {"a sheet per page", true, 0, 11, 10}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    filter.SetCreateSeparated(row.separated);
    filter.SetPagesInBlock(row.pagesInBlock);
    const QString path = Out(QStringLiteral("zk-%1.xlsx").arg(row.sheets));
    report->ExportTo(&filter, path);
    EXPECT_EQ(filter.ReservedSheets(), row.reserved);
    const QStringList summary = XlsxSummary(path);
    EXPECT_TRUE(summary.contains(QStringLiteral("sheets %1").arg(row.sheets)));
    EXPECT_TRUE(summary.contains(QStringLiteral("cell A1 page 1")));
  }
  // On one sheet every page lies below the lowest bottom of the pages before it.
  filter.SetCreateSeparated(false);
  filter.SetPagesInBlock(0);
  report->ExportTo(&filter, Out(QStringLiteral("zk-one.xlsx")));
  const QStringList one = XlsxSummary(Out(QStringLiteral("zk-one.xlsx")));
  EXPECT_TRUE(one.contains(QStringLiteral("cell A3 page 2"))) << one.join('\n').toStdString();
  EXPECT_TRUE(one.contains(QStringLiteral("cell A19 page 10")));
}

// A finished sheet keeps no file open: a sheet per page of a long report stays within a low
// limit of open files, which the export leaves as it was.
// A report whose kept pages fill several pieces of the spill and go past what it keeps in
// memory: every page comes back whole and in order, on one sheet and in blocks that begin
// inside a piece.
TEST_F(ZkExportTest, ALongReportsPagesAllComeBackFromTheSpill) {
  constexpr int kPages = 160, kRows = 24;
  const auto text = [](int page, int row) {
    return QStringLiteral("страница %1, строка %2: текст длиной в несколько десятков знаков")
        .arg(page)
        .arg(row);
  };
  for (int p = 0; p < kPages; ++p) {
    std::vector<std::unique_ptr<TjqView>> views;
    for (int r = 0; r < kRows; ++r)
      views.push_back(
          Memo({text(p, r), TRect(10, 10 + 20 * r, 400, 30 + 20 * r), quint16(r % 3 ? 0 : 15)}));
    AddViews(std::move(views));
  }
  struct Row {
    const char* name;
    int pagesInBlock;
    int sheets;
  };
  const Row rows[] = {{"one sheet", 0, 1}, {"blocks of seven pages", 7, (kPages + 6) / 7}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    filter.SetCreateSeparated(false);
    filter.SetPagesInBlock(row.pagesInBlock);
    const QString path = Out(QStringLiteral("zk-long-%1.xlsx").arg(row.sheets));
    report->ExportTo(&filter, path);
    const QStringList summary = XlsxSummary(path);
    EXPECT_TRUE(summary.contains(QStringLiteral("sheets %1").arg(row.sheets)));
    // The first sheet's texts, in order of their rows.
    QStringList texts;
    for (const QString& line : summary)
      if (line.startsWith(QLatin1String("cell A"))) texts << line.section(u' ', 2);
    const int pages = row.pagesInBlock ? row.pagesInBlock : kPages;
    ASSERT_EQ(texts.size(), pages * kRows);
    for (int p = 0; p < pages; ++p)
      for (int r = 0; r < kRows; ++r) ASSERT_EQ(texts[p * kRows + r], text(p, r));
  }
}

TEST_F(ZkExportTest, ASheetPerPageStaysWithinALowLimitOfOpenFiles) {
  constexpr int kPages = 150;
  for (int i = 1; i <= kPages; ++i)
    AddMemos({{QStringLiteral("page %1").arg(i), TRect(10, 10, 110, 30)}});
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit low = saved;
  low.rlim_cur = 100;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  filter.SetCreateSeparated(true);
  const QString path = Out(QStringLiteral("zk-many.xlsx"));
  try {
    report->ExportTo(&filter, path);
  } catch (const Exception& e) {
    ADD_FAILURE() << e.Message().toStdString();
  }
  rlimit after{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &after), 0);
  setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_EQ(after.rlim_cur, low.rlim_cur);
  const QStringList summary = XlsxSummary(path);
  EXPECT_TRUE(summary.contains(QStringLiteral("sheets %1").arg(kPages)));
}

// A row's cells take five looks by turns, more than the few a cell's format is first looked for
// among: each cell keeps the frame lines of its own object, row after row.
TEST_F(ZkExportTest, CellsOfLooksByTurnsKeepTheirOwnFrames) {
  struct Look {
    quint16 frame;
    const char* sides;  // left right top bottom, as the summary prints a border
  };
  const Look looks[] = {{15, "thin thin thin thin"}, {0, "- - - -"},   {2, "- - - thin"},
                        {15, "thin thin thin thin"}, {4, "thin - - -"}, {8, "- - thin -"},
                        {0, "- - - -"},             {2, "- - - thin"}};
  constexpr int kRows = 4;
  std::vector<std::unique_ptr<TjqView>> views;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < int(std::size(looks)); ++c)
      views.push_back(Memo({QStringLiteral("%1.%2").arg(r).arg(c),
                            TRect(10 + 50 * c, 10 + 20 * r, 60 + 50 * c, 30 + 20 * r),
                            looks[c].frame}));
  AddViews(std::move(views));
  const QString path = Out(QStringLiteral("zk-looks.xlsx"));
  report->ExportTo(&filter, path);
  const QStringList summary = XlsxSummary(path);
  QMap<QString, QString> borders;  // border id -> its sides
  for (const QString& line : summary)
    if (line.startsWith(QLatin1String("border ")))
      borders[line.section(u' ', 1, 1)] = line.section(u' ', 2);
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < int(std::size(looks)); ++c) {
      const QString cell = QChar(u'A' + c) + QString::number(r + 1);
      SCOPED_TRACE(cell.toStdString());
      ASSERT_TRUE(summary.contains(QStringLiteral("cell %1 %2.%3").arg(cell).arg(r).arg(c)))
          << summary.join(u'\n').toStdString();
      const auto xf = std::find_if(summary.begin(), summary.end(), [&](const QString& line) {
        return line.startsWith(QStringLiteral("xf %1 ").arg(cell));
      });
      ASSERT_NE(xf, summary.end());
      EXPECT_EQ(borders.value(xf->section(QStringLiteral("border="), 1)), QLatin1String(looks[c].sides));
    }
}

TEST_F(ZkExportTest, DialogTakesItsOwnValuesAndEditAcceptsDigitsOnly) {
  for (int i = 1; i <= 4; ++i) AddMemos({{QStringLiteral("p"), TRect(10, 10, 110, 30)}});
  TZkExportDialog dialog;
  EXPECT_EQ(dialog.ClientWidth(), 375);
  EXPECT_EQ(dialog.ClientHeight(), 231);
  dialog.Edit1->setText(QString());
  QTest::keyClicks(dialog.Edit1, QStringLiteral("a-2+b7"));
  QTest::keyClick(dialog.Edit1, Qt::Key_Backspace);
  EXPECT_EQ(dialog.Edit1->text(), QStringLiteral("27"));
  dialog.CreateSeparatedBox->click();
  EXPECT_FALSE(dialog.Edit1->isEnabled());

  filter.ShowDialog = true;
  filter.TryToConvert = false;
  filter.IgnoreFrames = true;
  WhenModal<TZkExportDialog>([](TZkExportDialog* d) { d->BitBtn2->click(); });
  EXPECT_EQ(filter.ShowModal(), mrOk);
  EXPECT_TRUE(filter.TryToConvert);
  EXPECT_FALSE(filter.IgnoreFrames);
  EXPECT_EQ(filter.OptimizationMode, optSmart);
  EXPECT_FALSE(filter.OpenAfterDone) << "opening the workbook is asked for, never assumed";
  EXPECT_EQ(filter.PagesInBlock(), 4) << "0 means every page of the report";
}

}  // namespace
}  // namespace test
}  // namespace quarnel
