// The XML spreadsheet export over prepared pages: the document's cells, merges, styles and page
// breaks, its well-formedness (xmllint) and what LibreOffice reads back from it.
#include "report_export/spreadsheet/xml_excel_export.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include "platform/tests/ui/ui_test_support.h"
#include "report_export/matrix/progress.h"
#include "report_export/spreadsheet/xml_excel_dialog.h"
#include "report_export/tests/page_export_fixture.h"
#include "tests/common/python3.h"
#include "tests/common/soffice.h"

namespace quarnel::test {
namespace {

// Its conversions go to one LibreOffice kept running for the whole program.
[[maybe_unused]] const bool kSofficeResident = KeepSofficeResident();

class XMLExcelExportTest : public PageExportTest {
 protected:
  XMLExcelExportTest() {
    filter = std::make_unique<TjqXMLExcelExport>();
    filter->ShowDialog = false;
  }

  QString Export(const QString& name) {
    const QString path = Out(name);
    report->ExportTo(filter.get(), path);
    return path;
  }

  static QString Read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(file.readAll());
  }

  static void ExpectWellFormed(const QString& path) {
    QProcess lint;
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path});
    ASSERT_TRUE(lint.waitForStarted(10000)) << "xmllint is missing (Debian package libxml2-utils)";
    lint.waitForFinished(60000);
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
  }

  // The text of every <Data> element in document order, numbers' among them.
  static QStringList DataTexts(const QString& document) {
    QStringList texts;
    static const QRegularExpression data(
        QStringLiteral("<Data ss:Type=\"(?:String|Number)\">(.*?)</Data>"));
    for (const auto& match : data.globalMatch(document)) texts << match.captured(1);
    return texts;
  }

  std::unique_ptr<TjqXMLExcelExport> filter;
  QStringList captions;
};

class XMLExcelGridTest : public XMLExcelExportTest {
 protected:
  // A memo of two columns and three rows beside three small ones, and one below.
  void AddGridPage() {
    AddMemos({{QStringLiteral("Big"), TRect(10, 10, 110, 70), 15},
              {QStringLiteral("a<b & \"c\""), TRect(110, 10, 160, 30)},
              {QStringLiteral("x\r\n12"), TRect(110, 30, 160, 50)},
              {QStringLiteral("Привет"), TRect(110, 50, 160, 70), 0, jqtaRight},
              {QStringLiteral("low"), TRect(10, 80, 60, 90)}});
  }
};

TEST_F(XMLExcelGridTest, WritesCellsMergesAndStyles) {
  AddGridPage();
  const QString path = Export(QStringLiteral("cells.xls"));
  ExpectWellFormed(path);
  const QString doc = Read(path);
  EXPECT_TRUE(doc.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")));
  // Columns 10/60/110/160 and rows 10/30/50/70/80/90: the big memo's five other cells are not
  // written, the next written cell names its own index, and the last column is always empty.
  EXPECT_TRUE(doc.contains(QStringLiteral(
      "<Row ss:Height=\"16\"><Cell ss:Index=\"1\" ss:MergeAcross=\"1\" ss:MergeDown=\"2\" "
      "ss:StyleID=\"s0\" ><Data ss:Type=\"String\">Big</Data></Cell><Cell ss:Index=\"3\" "
      "ss:StyleID=\"s1\" ><Data ss:Type=\"String\">a&lt;b &amp; &quot;c&quot;</Data></Cell>"
      "<Cell ss:Index=\"4\" /></Row>")))
      << doc.toStdString();
  EXPECT_EQ(
      DataTexts(doc),
      (QStringList{QStringLiteral("Big"), QStringLiteral("a&lt;b &amp; &quot;c&quot;"),
                   QStringLiteral("x&#10;12"), QStringLiteral("Привет"), QStringLiteral("low")}));
  EXPECT_TRUE(doc.contains(
      QStringLiteral("<Column ss:AutoFitWidth=\"0\" ss:Width=\"36.7647058823529\"/>")));
  EXPECT_TRUE(doc.contains(QStringLiteral(
      "<Style ss:ID=\"s0\"><Font ss:FontName=\"Arial\" ss:Size=\"10\" ss:Color=\"#000000\"/>"
      "<Interior ss:Color=\"#ffffff\" ss:Pattern=\"Solid\"/><Alignment ss:Horizontal=\"Left\" "
      "ss:Vertical=\"Top\" ss:WrapText=\"1\" /><Borders><Border ss:Position=\"Left\" "
      "ss:LineStyle=\"Continuous\" ss:Weight=\"1\" ss:Color=\"#000000\" />")));
  EXPECT_TRUE(doc.contains(QStringLiteral("<Alignment ss:Horizontal=\"Right\"")));
  EXPECT_TRUE(doc.contains(QStringLiteral("<Worksheet ss:Name=\"Page1\">")));
  EXPECT_TRUE(doc.contains(QStringLiteral("<Title></Title>")));
  EXPECT_TRUE(doc.contains(QRegularExpression(
      QStringLiteral("<Created>\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ</Created>"))));
}

// A list as a band lays it (a pixel between its rows): a sheet row a data
// row, besides the one above the list (the pixel between rows made rows of their own).
TEST_F(XMLExcelExportTest, OneDataRowTakesOneSheetRow) {
  constexpr int kRows = 30;
  AddViews(ListRows(kRows));
  const QString document = Read(Export(QStringLiteral("list.xml")));
  EXPECT_EQ(DataTexts(document).size(), 2 * kRows);
  EXPECT_LE(document.count(QStringLiteral("<Row")), kRows + 1);
}

TEST_F(XMLExcelExportTest, PageListBreaksAndOptions) {
  AddMemos({{QStringLiteral("one"), TRect(10, 10, 60, 30)}});
  AddMemos({{QStringLiteral("two"), TRect(10, 10, 60, 30)}});
  AddMemos({{QStringLiteral("three"), TRect(10, 10, 60, 30)}});
  report->InfoName = QStringLiteral("Sales: 1/2 [draft] & more of a name that is far too long");

  const QString all = Read(Export(QStringLiteral("all.xml")));
  EXPECT_EQ(DataTexts(all), (QStringList{"one", "two", "three"}));
  // Pages end at 30 and 60 (each page starts below the last bottom): rows start at 10, 30, 40,
  // 60 and 70; breaks before the rows starting at 30 and 60.
  EXPECT_TRUE(all.contains(QStringLiteral(
      "<RowBreaks><RowBreak><Row>2</Row></RowBreak><RowBreak><Row>4</Row></RowBreak></RowBreaks>")))
      << all.toStdString();
  EXPECT_TRUE(
      all.contains(QStringLiteral("<Worksheet ss:Name=\"Sales_ 1_2 _draft_ &amp; more of a \">")));
  EXPECT_TRUE(all.contains(QStringLiteral("<Title>Sales: 1/2 [draft] &amp; more")));

  filter->ShowDialog = true;
  WhenModal<TjqXMLExcelSet>([this](TjqXMLExcelSet* dialog) {
    dialog->E_Range->setText(QStringLiteral("2"));
    dialog->CB_HQ->setChecked(false);
    dialog->CB_PageBreaks->setChecked(false);
    captions << dialog->Caption() << QString::number(dialog->CB_OpenExcel->isVisibleTo(dialog));
    dialog->OK->click();
  });
  const QString second = Read(Export(QStringLiteral("second.XML")));
  EXPECT_EQ(captions, (QStringList{QStringLiteral("Экспорт в Excel (XML)"), QStringLiteral("1")}))
      << "\".XML\" is not \".xml\"";
  EXPECT_EQ(DataTexts(second), QStringList{"two"});
  EXPECT_FALSE(second.contains(QStringLiteral("<Styles>")));
  EXPECT_FALSE(second.contains(QStringLiteral("ss:StyleID")));
  EXPECT_FALSE(second.contains(QStringLiteral("<PageBreaks")));
}

TEST_F(XMLExcelExportTest, UserHandlerRunsAfterAndAStoppedLoopWritesNothing) {
  AddMemos({{QStringLiteral("one"), TRect(10, 10, 60, 30)}});
  QStringList order;
  filter->OnAfterExport = [&](const QString& name) {
    order << QStringLiteral("user %1").arg(Read(name).contains(QStringLiteral("one")));
  };
  report->ExportTo(filter.get(), Out(QStringLiteral("ok.xml")));
  EXPECT_EQ(order, QStringList{QStringLiteral("user 1")})
      << "the user's handler runs after the document is written";

  // Opening afterwards goes to the desktop's program; when none starts, the user is told.
  filter->OpenExcelAfterExport = true;
  ui.Queue(TUiAnswer::Button(0));
  report->ExportTo(filter.get(), Out(QStringLiteral("open.xls")));
  filter->OpenExcelAfterExport = false;
  ASSERT_EQ(ui.Calls().size(), 2u);
  EXPECT_EQ(ui.Calls()[0].Kind, ucOpenWithDesktop);
  EXPECT_EQ(ui.Calls()[0].Text, Out(QStringLiteral("open.xls")));
  EXPECT_TRUE(ui.Calls()[1].Text.contains(QStringLiteral("was saved but could not be opened")));
  EXPECT_FALSE(Read(Out(QStringLiteral("open.xls"))).isEmpty());

  // The protocol by hand, with the report's stop flag set during the page loop.
  order.clear();
  const QString stopped = Out(QStringLiteral("stopped.xml"));
  QFile(stopped).open(QIODevice::WriteOnly);
  filter->ExportFileName = stopped;
  filter->OnBeginDoc();
  filter->OnBeginPage();
  filter->OnEndPage();
  report->StopRequested = true;
  filter->OnEndDoc();
  filter->OnAfterExport(stopped);
  filter->GiveBackAfterExport();
  report->StopRequested = false;
  EXPECT_TRUE(Read(stopped).isEmpty());
}

TEST_F(XMLExcelGridTest, LibreOfficeReadsEveryCellBack) {
  AddGridPage();
  const QString xls = Export(QStringLiteral("calc_xls.xls"));
  const QString xml = Export(QStringLiteral("calc_xml.xml"));
  const QStringList csv = ConvertToCsv({xls, xml}, QStringLiteral("MS Excel 2003 XML"));
  ASSERT_EQ(csv.size(), 2);
  // Merged cells show their text in the first cell and nothing in the others.
  const std::vector<QStringList> expected = {
      {"Big", "", "a<b & \"c\""}, {"", "", "x\n12"}, {"", "", "Привет"}, {}, {"low"}};
  for (const QString& table : csv) EXPECT_EQ(ParseCsv(table), expected) << table.toStdString();
}

// With Numbers a text that reads as a plain number becomes that number, shown as the page shows
// it, in its own style beside the frame and alignment of its text; other texts, dates among
// them, stay text. Without Numbers every cell is text. Read back by openpyxl from the workbook
// LibreOffice makes of each document.
TEST_F(XMLExcelExportTest, NumbersTypeTheCellsThatReadAsNumbers) {
  struct Case {
    const char* text;
    const char* value;   // the number, or the text where it stays text
    const char* format;  // the number format of a number
  };
  const Case cases[] = {{"1 234,50", "1234.5", "#,##0.00"}, {"007", "7", "000"},
                        {"-3", "-3", "0"},                  {"0,125", "0.125", "0.000"},
                        {"12-ab", "12-ab", nullptr},        {"01.02.2024", "01.02.2024", nullptr},
                        {"Итого", "Итого", nullptr}};
  std::vector<std::unique_ptr<TjqView>> views;
  for (int i = 0; i < int(std::size(cases)); ++i) {
    views.push_back(Memo({QString::fromUtf8(cases[i].text),
                          TRect(10, 10 + 20 * i, 150, 28 + 20 * i), 15, jqtaRight}));
  }
  AddViews(std::move(views));
  const QString on = Export(QStringLiteral("numbers_on.xls"));
  filter->Numbers = false;
  const QString off = Export(QStringLiteral("numbers_off.xls"));
  ExpectWellFormed(on);
  EXPECT_FALSE(Read(off).contains(u"ss:Type=\"Number\""));
  EXPECT_FALSE(Read(off).contains(u"NumberFormat"));

  const QStringList books =
      SofficeConvert({on, off}, QStringLiteral("xlsx"), QStringLiteral("xlsx"),
                     QDir(scratchDir()).filePath(QStringLiteral("xlsx")),
                     QStringLiteral("MS Excel 2003 XML"));
  ASSERT_EQ(books.size(), 2);
  // Per text cell: its type, its value, its number format, its border and alignment.
  const QString script = QStringLiteral(R"(
import sys, openpyxl
for path in sys.argv[1:]:
    for row in openpyxl.load_workbook(path).worksheets[0].iter_rows():
        for c in row:
            if c.value is None: continue
            kind = "n" if isinstance(c.value, (int, float)) else "s"
            value = repr(float(c.value)) if kind == "n" else c.value
            print(kind, value, c.number_format, c.border.left.style is not None,
                  c.alignment.horizontal, sep="\t")
    print("--")
)");
  const QString printed = RunProgram(Python3(), QStringList{QStringLiteral("-c"), script} + books);
  ASSERT_FALSE(printed.isNull());
  const QStringList sheets = printed.split(QStringLiteral("--\n"), Qt::SkipEmptyParts);
  ASSERT_EQ(sheets.size(), 2) << printed.toStdString();
  for (int sheet = 0; sheet < 2; ++sheet) {
    SCOPED_TRACE(sheet == 0 ? "Numbers on" : "Numbers off");
    const QStringList lines = sheets[sheet].split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), int(std::size(cases))) << sheets[sheet].toStdString();
    for (int i = 0; i < lines.size(); ++i) {
      const Case& c = cases[i];
      SCOPED_TRACE(c.text);
      const QStringList cell = lines[i].split(u'\t');
      ASSERT_EQ(cell.size(), 5) << lines[i].toStdString();
      if (sheet == 0 && c.format) {
        EXPECT_EQ(cell[0].toStdString(), "n");
        EXPECT_EQ(cell[1].toDouble(), QString::fromUtf8(c.value).toDouble());
        EXPECT_EQ(cell[2].toStdString(), c.format);
      } else {
        EXPECT_EQ(cell[0].toStdString(), "s");
        EXPECT_EQ(cell[1].toStdString(), c.text);
      }
      // The number's own style keeps the look of its text.
      EXPECT_EQ(cell[3].toStdString(), "True");
      EXPECT_EQ(cell[4].toStdString(), "right");
    }
  }
}

// Cancel in the writer's own progress window, early, half-way and late: the export stops there,
// the earlier file stays as it was, no temporary file is left and nothing more is said.
TEST_F(XMLExcelExportTest, CancelInTheProgressWindowKeepsTheEarlierFile) {
  constexpr int kPages = 20;
  for (int p = 0; p < kPages; ++p) {
    std::vector<std::unique_ptr<TjqView>> views;
    for (int r = 0; r < 30; ++r)
      views.push_back(Memo({QStringLiteral("стр. %1 строка %2").arg(p + 1).arg(r + 1),
                            TRect(10, 10 + r * 20, 200, 30 + r * 20)}));
    AddViews(std::move(views));
  }
  const QString target = Out(QStringLiteral("отменённый отчёт.xls"));
  const QByteArray earlier = "the earlier document";
  for (int at : {0, 13, 15}) {
    SCOPED_TRACE(at);
    {
      QFile old(target);
      ASSERT_TRUE(old.open(QIODevice::WriteOnly));
      old.write(earlier);
    }
    int clickedAt = -1;
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* progress = dynamic_cast<TjqProgress*>(w);
        if (!progress || !progress->isVisible() || progress->Message != u"Exporting pages" ||
            progress->Position < at)
          continue;
        clickedAt = progress->Position;
        QTest::mouseClick(progress->CancelBtn, Qt::LeftButton);
        poll.stop();
      }
    });
    poll.start();
    report->ExportTo(filter.get(), target);
    poll.stop();
    EXPECT_EQ(clickedAt, at) << "the window was there to cancel";
    EXPECT_EQ(Read(target).toUtf8(), earlier);
    EXPECT_EQ(QDir(scratchDir()).entryList(QDir::Files | QDir::Hidden).filter(u".tmp").size(), 0);
    EXPECT_TRUE(ui.Calls().empty());
  }
  // Without Cancel the whole document replaces it.
  report->ExportTo(filter.get(), target);
  EXPECT_EQ(DataTexts(Read(target)).size(), kPages * 30);
}

}  // namespace
}  // namespace quarnel::test
