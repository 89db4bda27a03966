// The workbook model and the workbook export over it: refused calls, names of cells, and the
// .xlsx that the export writes, read back with python's zipfile (xlsx_summary.py) and with
// LibreOffice.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <algorithm>
#include <vector>

#include "engine/files/prepared_pages.h"
#include "engine/model/scoped_value.h"
#include "engine/model/stream_utils.h"
#include "engine/views/line_view.h"
#include "engine/views/memo_layout.h"
#include "platform/spreadsheet/workbook.h"
#include "platform/tests/ui/ui_test_support.h"
#include "report_export/spreadsheet/excel_export.h"
#include "report_export/spreadsheet/export_file.h"
#include "report_export/spreadsheet/ole_excel_export.h"
#include "report_export/spreadsheet/xml_excel_dialog.h"
#include "report_export/spreadsheet/zk_excel_export.h"
#include "report_export/tests/page_export_fixture.h"
#include "report_export/tests/spreadsheet/xlsx_summary.h"
#include "report_addins/addins_registration.h"
#include "report_addins/shapes/round_rect_view.h"
#include "tests/common/python3.h"
#include "tests/common/soffice.h"
#include "tests/common/test_support.h"

namespace quarnel::test {
namespace {

// Its conversions go to one LibreOffice kept running for the whole program.
[[maybe_unused]] const bool kSofficeResident = KeepSofficeResident();

TEST(WorkbookModelTest, NamesCellsAndRefusesWhatTheFormatCannotHold) {
  const std::pair<int, const char*> names[] = {{1, "A"},    {26, "Z"},    {27, "AA"},
                                               {28, "AB"},  {52, "AZ"},   {53, "BA"},
                                               {702, "ZZ"}, {703, "AAA"}, {16384, "XFD"}};
  for (const auto& [n, name] : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(TJqExcel::ColumnName(n), QLatin1String(name));
    int row = 0, col = 0;
    WbParseCellName(QLatin1String(name) + QStringLiteral("7"), row, col);
    EXPECT_EQ(col, n);
    EXPECT_EQ(row, 7);
  }
  EXPECT_EQ(TJqExcel::CellName(3, 1048576), QStringLiteral("C1048576"));

  TWorkbook book;
  TWbSheet* sheet = book.Sheet(1);
  struct Refused {
    const char* name;
    std::function<void()> call;
    const char* message;
  };
  const std::vector<Refused> refused = {
      {"sheet 0", [&] { book.Sheet(0); }, "Sheet 0 does not exist (the workbook has 1)"},
      {"sheet 2", [&] { book.Activate(2); }, "Sheet 2 does not exist (the workbook has 1)"},
      {"last sheet", [&] { book.DeleteSheet(1); }, "A workbook must keep at least one sheet"},
      {"row past the format", [&] { sheet->Cells(1048577, 1); },
       "Row 1048577 is outside a sheet (1 to 1048576): put the data on separate sheets"},
      {"column past the format", [&] { TJqExcel::ColumnName(16385); },
       "Column 16385 is outside a sheet (1 to 16384)"},
      {"name past XFD", [&] { sheet->Range(QStringLiteral("XFE1")); },
       "Column 16385 is outside a sheet (1 to 16384)"},
      {"row 0 by name", [&] { sheet->Range(QStringLiteral("A0")); },
       "Row 0 is outside a sheet (1 to 1048576): put the data on separate sheets"},
      {"digits first", [&] { sheet->Range(QStringLiteral("1A")); }, "\"1A\" is not a cell name"},
      {"bad sheet name", [&] { sheet->SetName(QStringLiteral("a/b")); },
       "\"a/b\" is not a valid sheet name"},
      {"unknown style", [&] { sheet->Cells(1, 1).SetStyle(QStringLiteral("S9")); },
       "No style \"S9\""},
      {"row too high", [&] { sheet->SetRowHeight(1, 410); }, "Row height 410 is outside 0..409"},
      {"overlapping merge",
       [&] {
         sheet->Range(QStringLiteral("A1:B2")).Merge();
         sheet->Range(QStringLiteral("B2:C3")).Merge();
       },
       "B2:C3 overlaps a merged area"},
      {"merge around a merged area",
       [&] {
         sheet->Range(QStringLiteral("E5:F5")).Merge();
         sheet->Range(QStringLiteral("D4:G6")).Merge();
       },
       "D4:G6 overlaps a merged area"},
      {"merge inside a merged area",
       [&] {
         sheet->Range(QStringLiteral("H1:K4")).Merge();
         sheet->Range(QStringLiteral("I2:J3")).Merge();
       },
       "I2:J3 overlaps a merged area"},
  };
  for (const Refused& row : refused) {
    SCOPED_TRACE(row.name);
    try {
      row.call();
      ADD_FAILURE() << "not refused";
    } catch (const ESpreadsheetError& e) {
      EXPECT_EQ(e.Message(), QString::fromUtf8(row.message));
    }
  }
  // Areas that touch without sharing a cell are all taken.
  const size_t merged = sheet->Merges().size();
  for (const char* area : {"M2:N3", "O2:P3", "L2:L3", "M1:P1", "M4:P4"})
    EXPECT_NO_THROW(sheet->Range(QLatin1String(area)).Merge()) << area;
  EXPECT_EQ(sheet->Merges().size(), merged + 5);

  TWbSheet* second = book.AddSheet(sheet);
  TWbSheet* between = book.AddSheet(sheet);
  EXPECT_EQ(book.SheetCount(), 3);
  EXPECT_EQ(book.Sheet(2), between);
  EXPECT_EQ(second->Name(), QStringLiteral("Sheet2"));
  book.DeleteSheet(2);
  EXPECT_EQ(book.Sheet(2), second);
  book.Activate(2);
  EXPECT_EQ(book.ActiveSheet(), second);
}

// Writers make cells nearly in order (a merged area's lower rows first, an overlay of the page
// last): each cell is one cell, found again where it was made, and the cells stand in the
// order of their rows and columns.
TEST(WorkbookModelTest, CellsMadeInAnyOrderStandInRowAndColumnOrder) {
  TWorkbook book;
  TWbSheet& sheet = *book.Sheet(1);
  const std::pair<int, int> made[] = {{2, 2}, {3, 1}, {2, 5}, {1, 7}, {2, 1}, {3, 1},
                                      {2, 3}, {1, 1}, {5, 2}, {2, 5}, {4, 4}, {1, 1}};
  for (const auto& [row, col] : made)
    sheet.Cells(row, col).SetValue(WbCellName(row, col));
  std::vector<std::pair<int, int>> expected(std::begin(made), std::end(made));
  std::sort(expected.begin(), expected.end());
  expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
  std::vector<std::pair<int, int>> stored;
  for (const auto& [at, cell] : sheet.CellMap()) {
    stored.push_back(at);
    EXPECT_EQ(cell.Text, WbCellName(at.first, at.second));
  }
  EXPECT_EQ(stored, expected);
  for (const auto& [row, col] : expected) {
    const TWbCell* cell = sheet.CellAt(row, col);
    ASSERT_NE(cell, nullptr) << row << ", " << col;
    EXPECT_EQ(cell->Text, WbCellName(row, col));
  }
  EXPECT_EQ(sheet.CellAt(2, 4), nullptr);
  EXPECT_EQ(sheet.CellAt(6, 1), nullptr);
  sheet.ClearRows();
  EXPECT_TRUE(sheet.CellMap().empty());
  EXPECT_EQ(sheet.CellAt(1, 1), nullptr);
}

// 65,536 merged areas, saved whole and streamed row by row: the library's 16-bit count of
// them would read 0 and drop every one.
TEST(WorkbookModelTest, EveryMergedAreaIsWrittenPastTheLibrarysCount) {
  constexpr int kMerges = 65536;
  TWorkbook book;
  TWbSheet& sheet = *book.Sheet(1);
  for (int r = 1; r <= kMerges; ++r) {
    sheet.Cells(r, 1).SetValue(QStringLiteral("m"));
    sheet.Range(r, 1, r, 2).Merge();
  }
  const QString whole = QDir(scratchDir()).filePath(QStringLiteral("merges-whole.xlsx"));
  const QString streamed = QDir(scratchDir()).filePath(QStringLiteral("merges-streamed.xlsx"));
  book.SaveAs(whole);
  {
    TWbStreamWriter writer(book, streamed);
    writer.BeginSheet(sheet);
    writer.WriteRows(sheet);
    writer.Close();
  }
  for (const QString& path : {whole, streamed}) {
    SCOPED_TRACE(path.toStdString());
    QProcess python;
    python.start(Python3(),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, zipfile\n"
                                 "x = zipfile.ZipFile(sys.argv[1]).read('xl/worksheets/sheet1.xml')\n"
                                 "print(x.count(b'<mergeCell '))\n"),
                  path});
    ASSERT_TRUE(python.waitForFinished(60000)) << "python3 (Debian package python3)";
    EXPECT_EQ(python.readAllStandardOutput().trimmed().toInt(), kMerges);
  }
}

class WorkbookExportTest : public PageExportTest {
 protected:
  WorkbookExportTest() {
    filter = std::make_unique<TjqOLEExcelExport>();
    filter->ShowDialog = false;
  }

  // A list of kLongPages pages of kLongRows rows, exported by each workbook that puts the
  // pages on one sheet (the late-bound one, the type-library one and the external layout),
  // file names beginning with stem: their rows outgrow what a workbook keeps in memory.
  static constexpr int kLongPages = 60, kLongRows = 50;
  QStringList ExportLongList(const QString& stem) {
    for (int p = 0; p < kLongPages; ++p) AddViews(ListRows(kLongRows));
    TjqExcelExport typeLibrary;
    typeLibrary.ShowDialog = false;
    typeLibrary.BreakOnSheets = false;
    report->ExportTo(&typeLibrary, Out(stem + QStringLiteral("-typelib.xlsx")));
    TZkJqExcelExport layout;
    layout.ShowDialog = false;
    layout.OpenAfterDone = false;
    report->ExportTo(&layout, Out(stem + QStringLiteral("-layout.xlsx")));
    return {Export(stem + QStringLiteral("-list.xlsx")), Out(stem + QStringLiteral("-typelib.xlsx")),
            Out(stem + QStringLiteral("-layout.xlsx"))};
  }

  // A bold framed memo over three columns and two rows, small memos around it, a line below.
  void AddBookPage() {
    AddMemos({{QStringLiteral("Head"), TRect(10, 10, 160, 50), 15},
              {QStringLiteral("d"), TRect(160, 10, 210, 30)},
              {QStringLiteral("e"), TRect(160, 30, 210, 50)},
              {QStringLiteral("a"), TRect(10, 50, 60, 70)},
              {QStringLiteral("b & <c>"), TRect(60, 50, 110, 70)},
              {QStringLiteral("Итого\r\n12,5"), TRect(110, 50, 160, 70)}});
    // Make the first memo bold and add a line under everything.
    TjqEMFPages& pages = *report->PreparedPages;
    pages.RebuildPage(0);
    TjqPage& page = *pages.Pages(0).Page;
    static_cast<TjqMemoView*>(page.Objects(0))->Font.SetStyle(fsBold);
    auto line = std::make_unique<TjqLineView>();
    line->SetBounds(10, 80, 200, 0);
    line->FrameTyp = 15;
    page.Add(std::move(line));
    pages.SavePage(0);
    pages.Pages(0).Page.reset();
  }

  // A page of two memos side by side over a wide framed one, and a second page.
  void AddGridPages() {
    AddMemos({{QStringLiteral("left"), TRect(0, 0, 100, 20), 3},
              {QStringLiteral("right\r\nsecond line"), TRect(100, 0, 300, 20)},
              {QStringLiteral("wide"), TRect(0, 20, 300, 40), 15}});
    AddMemos({{QStringLiteral("page two"), TRect(0, 0, 100, 20)}});
  }

  QString Export(const QString& name) {
    const QString path = Out(name);
    report->ExportTo(filter.get(), path);
    return path;
  }

  std::unique_ptr<TjqOLEExcelExport> filter;
};

TEST_F(WorkbookExportTest, WorkbookHoldsMergesFontsBordersWidthsMarginsAndThePicture) {
  AddBookPage();
  const QString path = Export(QStringLiteral("book.xlsx"));
  const QStringList summary = XlsxSummary(path);
  EXPECT_TRUE(summary.contains(QStringLiteral("merge A1:C2"))) << summary.join('\n').toStdString();
  EXPECT_TRUE(summary.contains(QStringLiteral("cell A1 Head")));
  EXPECT_TRUE(summary.contains(QStringLiteral("cell C3 Итого\\n12,5")));
  EXPECT_TRUE(summary.contains(QStringLiteral("cell B3 b & <c>")));

  // The first cell's font is bold; left and right lines go to every cell of the area, top and
  // bottom to its outer edge.
  const QStringList a1 = Fact(summary, QStringLiteral("xf A1 ")).split(QLatin1Char(' '));
  ASSERT_EQ(a1.size(), 4);
  EXPECT_EQ(Fact(summary, QStringLiteral("font ") + a1[2].mid(5) + QLatin1Char(' ')),
            QStringLiteral("font %1 bold").arg(a1[2].mid(5)));
  EXPECT_EQ(Fact(summary, QStringLiteral("border ") + a1[3].mid(7) + QLatin1Char(' ')),
            QStringLiteral("border %1 thin thin thin -").arg(a1[3].mid(7)));
  const QStringList c2 = Fact(summary, QStringLiteral("xf C2 ")).split(QLatin1Char(' '));
  ASSERT_EQ(c2.size(), 4);
  EXPECT_EQ(Fact(summary, QStringLiteral("border ") + c2[3].mid(7) + QLatin1Char(' ')),
            QStringLiteral("border %1 thin thin - thin").arg(c2[3].mid(7)));

  // 50 pixels / 8 = 6.25 characters, which the file stores with the cell padding.
  EXPECT_EQ(Fact(summary, QStringLiteral("col 1-1 ")), QStringLiteral("col 1-1 7"));
  const TjqPageMargins margins = report->PreparedPages->Pages(0).Margins;
  const QStringList m = Fact(summary, QStringLiteral("margins ")).split(QLatin1Char(' '));
  ASSERT_EQ(m.size(), 5);
  const int px[] = {margins.Left, margins.Right, margins.Top, margins.Bottom};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(m[i + 1].toDouble(), px[i] * 203.0 / 18600.0, 1e-9);
  EXPECT_TRUE(summary.contains(QStringLiteral("media image1.png")));
  EXPECT_FALSE(QDir(scratchDir())
                   .entryList({QStringLiteral(".book.xlsx.*")}, QDir::Hidden | QDir::Files)
                   .size())
      << "no temporary file stays";
}

// Wrapping goes to every cell the sheet holds (the covered cells of a merged area too) and to no
// other, and off it leaves every cell unwrapped: the same cells either way.
TEST_F(WorkbookExportTest, WrappingGoesToEveryCellTheSheetHolds) {
  AddBookPage();
  const auto cells = [&](bool wrap) {
    filter->CellsWrapWords = wrap;
    const QString path =
        Export(wrap ? QStringLiteral("wrap-on.xlsx") : QStringLiteral("wrap-off.xlsx"));
    QProcess python;
    python.start(
        Python3(),
        {QStringLiteral("-c"),
         QStringLiteral(
             "import sys, zipfile, xml.etree.ElementTree as E\n"
             "n = '{http://schemas.openxmlformats.org/spreadsheetml/2006/main}'\n"
             "z = zipfile.ZipFile(sys.argv[1])\n"
             "xfs = E.fromstring(z.read('xl/styles.xml')).find(n + 'cellXfs')\n"
             "wraps = [x.find(n + 'alignment') is not None and\n"
             "         x.find(n + 'alignment').get('wrapText') in ('1', 'true') for x in xfs]\n"
             "sheet = E.fromstring(z.read('xl/worksheets/sheet1.xml'))\n"
             "for c in sheet.iter(n + 'c'):\n"
             "    print(c.get('r'), 'wrap' if wraps[int(c.get('s', '0'))] else 'plain')\n"),
         path});
    EXPECT_TRUE(python.waitForFinished(60000)) << "python3 (Debian package python3)";
    return QString::fromUtf8(python.readAllStandardOutput())
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  };
  const QStringList on = cells(true), off = cells(false);
  // The head's merged area A1:C2 holds six cells, the texts below it three more.
  ASSERT_GE(on.size(), 9) << on.join('\n').toStdString();
  ASSERT_EQ(on.size(), off.size()) << on.join('\n').toStdString();
  for (qsizetype i = 0; i < on.size(); ++i) {
    const QString cell = on[i].section(QLatin1Char(' '), 0, 0);
    EXPECT_EQ(on[i].toStdString(), (cell + QStringLiteral(" wrap")).toStdString());
    EXPECT_EQ(off[i].toStdString(), (cell + QStringLiteral(" plain")).toStdString());
  }
  for (const char* covered : {"B1", "C1", "A2", "B2", "C2"})
    EXPECT_TRUE(on.contains(QLatin1String(covered) + QStringLiteral(" wrap"))) << covered;
}

TEST_F(WorkbookExportTest, ALongReportKeepsEveryRowOnOneSheet) {
  constexpr int kPages = 305;
  for (int i = 1; i <= kPages; ++i)
    AddMemos({{QStringLiteral("row %1").arg(i), TRect(10, 10, 110, 30)}});
  const QStringList summary = XlsxSummary(Export(QStringLiteral("long.xlsx")));
  int cells = 0;
  for (const QString& line : summary)
    if (line.startsWith(QStringLiteral("cell "))) ++cells;
  EXPECT_EQ(cells, kPages);
  EXPECT_TRUE(summary.contains(QStringLiteral("cell A%1 row %2").arg(2 * kPages - 1).arg(kPages)));
}

// Every character a cell's text can hold reaches the file as it stands, escaped where XML asks,
// in every workbook: one- to four-byte characters, lines of a memo, control characters left out.
TEST_F(WorkbookExportTest, CellTextsKeepEveryCharacterInEveryWorkbook) {
  struct Text {
    QString memo, cell;
  };
  const Text texts[] = {
      {QStringLiteral("a & b <c> \"q\""), QStringLiteral("a & b <c> \"q\"")},
      {QStringLiteral("Итого № 5 — 7 €"), QStringLiteral("Итого № 5 — 7 €")},
      {QStringLiteral("смайл \U0001F600 & <b>"), QStringLiteral("смайл \U0001F600 & <b>")},
      {QStringLiteral("ctl\x02x"), QStringLiteral("ctlx")},
      {QStringLiteral("first\r\nвторая"), QStringLiteral("first\\nвторая")},
  };
  std::vector<std::unique_ptr<TjqView>> views;
  int top = 0;
  for (const Text& text : texts) {
    views.push_back(Memo({text.memo, TRect(0, top, 300, top + 40)}));
    top += 40;
  }
  AddViews(std::move(views));
  TjqExcelExport typeLibrary;
  typeLibrary.ShowDialog = false;
  report->ExportTo(&typeLibrary, Out(QStringLiteral("texts-typelib.xlsx")));
  TZkJqExcelExport layout;
  layout.ShowDialog = false;
  report->ExportTo(&layout, Out(QStringLiteral("texts-layout.xlsx")));
  for (const QString& path : {Export(QStringLiteral("texts.xlsx")),
                              Out(QStringLiteral("texts-typelib.xlsx")),
                              Out(QStringLiteral("texts-layout.xlsx"))}) {
    SCOPED_TRACE(path.toStdString());
    QStringList cells;
    for (const QString& line : XlsxSummary(path))
      if (line.startsWith(QLatin1String("cell "))) cells << line.section(u' ', 2);
    ASSERT_EQ(cells.size(), qsizetype(std::size(texts))) << cells.join(u'|').toStdString();
    for (size_t i = 0; i < std::size(texts); ++i) EXPECT_EQ(cells[qsizetype(i)], texts[i].cell);
  }
}

// A sheet whose rows outgrow what a workbook keeps in memory goes through the scratch file
// packed: every row reads back, with python's zipfile (which checks the entry's check sum) and
// LibreOffice, from each workbook that puts the pages on one sheet.
TEST_F(WorkbookExportTest, ASheetLongerThanItsMemoryReadsBackWhole) {
  const QStringList paths = ExportLongList(QStringLiteral("long"));
  const QStringList csv = ConvertToCsv(paths);
  ASSERT_EQ(csv.size(), paths.size());
  for (qsizetype i = 0; i < paths.size(); ++i) {
    SCOPED_TRACE(paths[i].toStdString());
    ASSERT_GT(QFileInfo(paths[i]).size(), 0);
    int cells = 0;
    for (const QString& line : XlsxSummary(paths[i]))
      if (line.startsWith(QLatin1String("cell ")) && line.section(u' ', 2).startsWith(u'N')) ++cells;
    EXPECT_EQ(cells, kLongPages * kLongRows);
    int rows = 0;
    for (const QStringList& row : ParseCsv(csv[i]))
      if (row.contains(QStringLiteral("N%1").arg(kLongRows - 1))) ++rows;
    EXPECT_EQ(rows, kLongPages);
  }
}

// Every entry of every workbook the exports pack unpacks to the length and check sum its
// directory gives (python's zipfile reads each one whole): long sheets whose rows were packed
// apart and put inside their entry, a sheet per page, the entries written at the end.
TEST_F(WorkbookExportTest, EveryEntryUnpacksToItsCheckSum) {
  QStringList paths = ExportLongList(QStringLiteral("entries"));
  TjqExcelExport pages;
  pages.ShowDialog = false;
  paths << Out(QStringLiteral("entries-pages.xlsx"));
  report->ExportTo(&pages, paths.back());
  for (const QString& path : paths) {
    SCOPED_TRACE(path.toStdString());
    const int sheets = path == paths.back() ? kLongPages : 1;
    QProcess python;
    python.start(Python3(), {QStringLiteral("-c"),
                             QStringLiteral("import sys, zipfile\n"
                                            "z = zipfile.ZipFile(sys.argv[1])\n"
                                            "names = z.namelist()\n"
                                            "print(z.testzip(), len(names), "
                                            "sum(n.startswith('xl/worksheets/sheet') for n in names), "
                                            "names[-1])\n"),
                             path});
    ASSERT_TRUE(python.waitForFinished(60000)) << "python3 (Debian package python3)";
    EXPECT_EQ(python.readAllStandardOutput().trimmed().toStdString(),
              QStringLiteral("None %1 %2 xl/styles.xml").arg(sheets + 5).arg(sheets).toStdString())
        << python.readAllStandardError().toStdString();
  }
}

// A list as a band lays it (a pixel between its rows): one data row is
// one sheet row (the pixel between them made a row of its own, two sheet rows a data row).
TEST_F(WorkbookExportTest, OneDataRowTakesOneSheetRow) {
  constexpr int kRows = 30;
  AddViews(ListRows(kRows));
  // The late-bound sheet, the external layout's in its smart layout and the type-library one.
  TZkJqExcelExport layout;
  layout.ShowDialog = false;
  layout.OpenAfterDone = false;
  layout.OptimizationMode = optSmart;
  report->ExportTo(&layout, Out(QStringLiteral("list-layout.xlsx")));
  // The type-library workbook lays its rows itself, from the memos' edges.
  TjqExcelExport typeLibrary;
  typeLibrary.ShowDialog = false;
  typeLibrary.OpenAfterExport = false;
  typeLibrary.BreakOnSheets = false;
  report->ExportTo(&typeLibrary, Out(QStringLiteral("list-typelib.xlsx")));
  for (const QString& path :
       {Export(QStringLiteral("list.xlsx")), Out(QStringLiteral("list-layout.xlsx")),
        Out(QStringLiteral("list-typelib.xlsx"))}) {
    SCOPED_TRACE(path.toStdString());
    std::vector<int> rows;
    static const QRegularExpression cell(QStringLiteral("^cell [A-Z]+(\\d+) N(\\d+)$"));
    for (const QString& line : XlsxSummary(path))
      if (const auto m = cell.match(line); m.hasMatch()) rows.push_back(m.captured(1).toInt());
    ASSERT_EQ(int(rows.size()), kRows);
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows.back() - rows.front(), kRows - 1);
  }
}

TEST_F(WorkbookExportTest, GridFromMemoEdgesOnSheetsOrWithPageBreaks) {
  AddGridPages();
  TjqExcelExport grid;
  grid.ShowDialog = false;
  grid.OpenAfterExport = false;
  QStringList order;
  grid.OnAfterExport = [&](const QString& name) {
    order << QStringLiteral("user, file size %1").arg(QFileInfo(name).size());
  };
  report->ExportTo(&grid, Out(QStringLiteral("sheets.xlsx")));
  EXPECT_EQ(order, QStringList{QStringLiteral("user, file size 0")})
      << "the user's handler runs before the workbook is written";
  const QStringList sheets = XlsxSummary(Out(QStringLiteral("sheets.xlsx")));
  EXPECT_TRUE(sheets.contains(QStringLiteral("sheets 2")));
  EXPECT_TRUE(sheets.contains(QStringLiteral("cell A1 left")));
  EXPECT_TRUE(sheets.contains(QStringLiteral("cell B1 right\\nsecond line")))
      << "a memo of two lines is written once";
  EXPECT_TRUE(sheets.contains(QStringLiteral("merge A2:B2")));
  EXPECT_FALSE(sheets.contains(QStringLiteral("merge A1:A1")));
  const QStringList a1 = Fact(sheets, QStringLiteral("xf A1 ")).split(QLatin1Char(' '));
  ASSERT_EQ(a1.size(), 4);
  EXPECT_EQ(Fact(sheets, QStringLiteral("border ") + a1[3].mid(7) + QLatin1Char(' ')),
            QStringLiteral("border %1 - thin - thin").arg(a1[3].mid(7)))
      << "frame bits 3 give the right and bottom lines only";
  const QStringList a2 = Fact(sheets, QStringLiteral("xf A2 ")).split(QLatin1Char(' '));
  ASSERT_EQ(a2.size(), 4);
  EXPECT_EQ(Fact(sheets, QStringLiteral("font ") + a2[2].mid(5) + QLatin1Char(' ')).isEmpty(),
            false);

  grid.BreakOnSheets = false;
  report->ExportTo(&grid, Out(QStringLiteral("one-sheet.xlsx")));
  const QStringList one = XlsxSummary(Out(QStringLiteral("one-sheet.xlsx")));
  EXPECT_TRUE(one.contains(QStringLiteral("sheets 1")));
  EXPECT_TRUE(one.contains(QStringLiteral("cell A3 page two")));
  // A break before the second page, none after the last.
  QStringList breaks;
  for (const QString& line : one)
    if (line.startsWith(QStringLiteral("break "))) breaks << line;
  EXPECT_EQ(breaks, QStringList{QStringLiteral("break 2")});
}

TEST_F(WorkbookExportTest, LibreOfficeReadsEveryWorkbook) {
  AddBookPage();
  const QString book = Export(QStringLiteral("lo-book.xlsx"));
  TjqExcelExport grid;
  grid.ShowDialog = false;
  grid.OpenAfterExport = false;
  grid.BreakOnSheets = false;
  report->ExportTo(&grid, Out(QStringLiteral("lo-grid.xlsx")));
  grid.BreakOnSheets = true;
  report->ExportTo(&grid, Out(QStringLiteral("lo-sheets.xlsx")));
  TZkJqExcelExport zk;
  zk.ShowDialog = false;
  zk.OpenAfterDone = false;
  report->ExportTo(&zk, Out(QStringLiteral("lo-zk.xlsx")));
  const QStringList csv =
      ConvertToCsv({book, Out(QStringLiteral("lo-grid.xlsx")), Out(QStringLiteral("lo-zk.xlsx")),
                    Out(QStringLiteral("lo-sheets.xlsx"))});
  ASSERT_EQ(csv.size(), 4);
  const std::vector<QStringList> page = {
      {"Head", "", "", "d"}, {"", "", "", "e"}, {"a", "b & <c>", "Итого\n12,5"}};
  for (int i = 0; i < 4; ++i) {
    auto rows = ParseCsv(csv[i]);
    while (!rows.empty() && rows.back().isEmpty()) rows.pop_back();
    EXPECT_EQ(rows, page) << csv[i].toStdString();
  }
}

// The late-bound sheet's frame lines, remembered per format and place, make the formats (and in
// the same order) and the cells' formats that the four sides set one at a time over the range
// make: ranges of one cell, a row, a column and a block, frames by turns, twice over, and ranges
// whose cells start from different formats.
TEST(WorkbookModelTest, LateBoundFramesMakeTheFormatsOfTheirSidesSetOneAtATime) {
  TJqExcel excel;
  excel.Open();
  ASSERT_TRUE(excel.Opened);
  TWorkbook sides;
  TWbSheet& bySide = *sides.Sheet(1);
  std::vector<int> styles, sideStyles;
  for (const bool bold : {false, true}) {
    TWbFormat style;
    style.Bold = bold;
    style.FontName = QStringLiteral("Arial");
    styles.push_back(excel.WorkBook->FormatIndex(style));
    sideStyles.push_back(sides.FormatIndex(style));
  }
  struct Range {
    int row, col, rows, cols, style, lines;
    bool mixed;  // one cell of the range takes the other style first
  };
  const Range ranges[] = {{1, 1, 1, 1, 0, 15, false}, {1, 2, 1, 3, 1, 15, false},
                          {2, 1, 3, 1, 0, 10, false}, {2, 2, 2, 2, 1, 13, false},
                          {5, 1, 1, 1, 0, 5, false},  {5, 2, 1, 1, 1, 8, false},
                          {6, 1, 2, 3, 0, 15, true},  {8, 1, 1, 1, 1, 0, false},
                          {9, 1, 2, 2, 0, 7, true},   {11, 1, 1, 2, 1, 2, false}};
  for (int pass = 0; pass < 2; ++pass)
    for (const Range& r : ranges) {
      const int row = r.row + pass * 20;
      if (r.mixed) {
        excel.WorkSheet->FormatCell(row + 1, r.col + 1, styles[size_t(1 - r.style)]);
        bySide.FormatCell(row + 1, r.col + 1, sideStyles[size_t(1 - r.style)]);
      }
      excel.SetRange(r.col, row, r.cols, r.rows);
      if (!r.mixed) excel.SetFormat(styles[size_t(r.style)]);
      excel.SetBorders(r.lines);
      TWbRange range = bySide.Range(row, r.col, row + r.rows - 1, r.col + r.cols - 1);
      if (!r.mixed) range.Assign(sideStyles[size_t(r.style)]);
      if (r.lines & 4) range.SetCellsBorder(xlEdgeLeft, xlContinuous);
      if (r.lines & 1) range.SetCellsBorder(xlEdgeRight, xlContinuous);
      if (r.lines & 8) range.SetBorder(xlEdgeTop, xlContinuous);
      if (r.lines & 2) range.SetBorder(xlEdgeBottom, xlContinuous);
    }
  ASSERT_EQ(excel.WorkBook->FormatCount(), sides.FormatCount());
  for (int i = 0; i < sides.FormatCount(); ++i)
    EXPECT_EQ(excel.WorkBook->Format(i).Key(), sides.Format(i).Key()) << "format " << i;
  const TWbSheet::TCellMap& cells = excel.WorkSheet->CellMap();
  ASSERT_EQ(cells.size(), bySide.CellMap().size());
  for (size_t i = 0; i < cells.size(); ++i) {
    EXPECT_EQ(cells[i].first, bySide.CellMap()[i].first);
    EXPECT_EQ(cells[i].second.Format, bySide.CellMap()[i].second.Format)
        << "cell " << cells[i].first.first << ", " << cells[i].first.second;
  }
}

TEST_F(WorkbookExportTest, RowHeightsAreCappedAndTheDialogPresetsWork) {
  TJqExcel excel;
  excel.Open();
  ASSERT_TRUE(excel.Opened);
  excel.SetRowHeight(1, 500 / 1.31);
  excel.SetRowHeight(2, 600 / 1.31);
  EXPECT_DOUBLE_EQ(excel.WorkSheet->RowHeights().at(1), 500 / 1.31);
  EXPECT_EQ(excel.WorkSheet->RowHeights().at(2), 409);
  excel.SetRange(1, 1, 0, 2);
  excel.SetRange(2, 3, 3, 2);
  EXPECT_EQ(std::vector<int>({excel.RangeRow1, excel.RangeCol1, excel.RangeRow2, excel.RangeCol2}),
            std::vector<int>({3, 2, 4, 4}));

  TjqOLEExcelSet dialog;
  EXPECT_EQ(dialog.ClientWidth(), 309);
  EXPECT_EQ(dialog.ClientHeight(), 341);
  dialog.Faster->click();
  EXPECT_TRUE(dialog.CB_Merged->isChecked());
  EXPECT_FALSE(dialog.CB_HQ->isChecked());
  EXPECT_FALSE(dialog.CB_Pictures->isChecked());
  dialog.Better->click();
  EXPECT_TRUE(dialog.CB_HQ->isChecked() && dialog.CB_Borders->isChecked() &&
              dialog.CB_Pictures->isChecked());
  EXPECT_EQ(dialog.Better->text(), QStringLiteral("Лучше"));
}

TEST_F(WorkbookExportTest, AFailedSaveKeepsTheTargetAndNamesIt) {
  const QString missing = Out(QStringLiteral("no-such-folder/book.xlsx"));
  try {
    jqWriteExportDocument(missing, [](const QString&) {});
    ADD_FAILURE() << "not refused";
  } catch (const Exception& e) {
    // In the user's language, naming the folder that is missing.
    EXPECT_EQ(e.Message(),
              QStringLiteral("Не удаётся создать файл \"%1\": папка \"%2\" не найдена.")
                  .arg(missing, QFileInfo(missing).absolutePath()));
  }

  const QString target = Out(QStringLiteral("broken.xlsx"));
  {
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the earlier document");
  }
  QString temp;
  EXPECT_THROW(jqWriteExportDocument(target,
                                     [&](const QString& path) {
                                       temp = path;
                                       throw ESpreadsheetError(QStringLiteral("disk full"));
                                     }),
               Exception);
  EXPECT_EQ(FileBytes(target), QByteArray("the earlier document"));
  EXPECT_FALSE(QFile::exists(temp));

  if (geteuid() != 0) {  // root writes into read-only folders anyway
    const QString folder = Out(QStringLiteral("read-only"));
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    AddMemos({{QStringLiteral("x"), TRect(10, 10, 60, 30)}});
    EXPECT_THROW(report->ExportTo(filter.get(), folder + QStringLiteral("/book.xlsx")), Exception);
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
}

// A one-sheet type-library workbook counts the rows its pages take before it begins, from the
// memos without drawing their texts, so that a report too long for a sheet is refused before
// anything is written: the count is the rows the sheet gets, over a list, a total in a thick
// frame that its text stands inside, an empty frame, a line across the rows and a memo
// below the rest, on pages one under the other.
TEST_F(WorkbookExportTest, TypeLibraryOneSheetCountsItsRowsBeforeItBegins) {
  for (int page = 0; page < 3; ++page) {
    std::vector<std::unique_ptr<TjqView>> views = ListRows(12 + page);
    auto total = Memo({QStringLiteral("Итого"), TRect(20, 300, 200, 331), 15});
    static_cast<TjqMemoView&>(*total).FrameWidth = 5;
    views.push_back(std::move(total));
    views.push_back(Memo({QString(), TRect(210, 30, 400, 290), 15}));
    auto picture = std::make_unique<TjqLineView>();
    picture->SetBounds(220, 50, 150, 0);
    views.push_back(std::move(picture));
    views.push_back(Memo({QStringLiteral("Подпись"), TRect(20, 400 + 7 * page, 300, 418 + 7 * page)}));
    AddViews(std::move(views));
  }
  TjqExcelExport typeLibrary;
  typeLibrary.ShowDialog = false;
  typeLibrary.OpenAfterExport = false;
  typeLibrary.BreakOnSheets = false;
  report->ExportTo(&typeLibrary, Out(QStringLiteral("counted.xlsx")));
  int sheetRows = 0;
  static const QRegularExpression row(QStringLiteral("^(?:row |cell [A-Z]+)(\\d+) "));
  for (const QString& line : XlsxSummary(Out(QStringLiteral("counted.xlsx"))))
    if (const auto m = row.match(line); m.hasMatch()) sheetRows = std::max(sheetRows, m.captured(1).toInt());
  ASSERT_GT(sheetRows, 3 * 13);
  const TjqScopedValue<TjqReport*> current(jqCurReport, report);
  EXPECT_EQ(typeLibrary.SheetRowsNeeded(), sheetRows);
}

// The type-library workbook takes a memo's place without laying its text out into lines: it
// writes what it writes from the lines' own place, whatever moves the text inside its box
// (thick frames on some sides, centring, a width found from the text, rotation, a rounded box,
// wrapping), and a memo that sends no line makes no cell, on sheets per page and on one sheet.
TEST_F(WorkbookExportTest, TypeLibraryCellsStandWhereTheMemosLinesWould) {
  jqRegisterAddIns();
  struct Unregister {
    ~Unregister() { jqUnRegisterAddIns(); }
  } unregister;
  std::vector<std::unique_ptr<TjqView>> views;
  const auto add = [&](const FramedMemo& item, float frameWidth, quint16 flags = 0) {
    std::unique_ptr<TjqView> memo = Memo(item);
    memo->FrameWidth = frameWidth;
    memo->Flags |= flags;
    views.push_back(std::move(memo));
  };
  add({QStringLiteral("тонкая"), TRect(20, 20, 120, 40), 15}, 1);
  add({QStringLiteral("середина"), TRect(120, 20, 260, 70), 15, jqtaMiddle}, 3.5f);
  add({QStringLiteral("низ"), TRect(260, 20, 380, 70), 12, jqtaDown | jqtaCenter}, 5);
  add({QStringLiteral("12 345,00"), TRect(20, 80, 200, 98), 15, jqtaRight}, 2,
      TjqMemoView::flAutoWidth);
  add({QStringLiteral("по ширине текста"), TRect(200, 80, 260, 98), 3}, 4,
      TjqMemoView::flAutoWidth);
  add({QStringLiteral("повёрнут"), TRect(400, 20, 430, 150), 15, jqtaVertical}, 3);
  add({QString(), TRect(20, 110, 200, 130), 15}, 2);
  add({QString(jqLineMark), TRect(200, 110, 300, 130), 15}, 2);
  add({QStringLiteral("длинный текст, который переносится на несколько строк в узкой рамке"),
       TRect(20, 140, 120, 200), 15},
      2.5f, TjqMemoView::flWordWrap);
  add({QStringLiteral("поверх"), TRect(60, 150, 220, 170), 15}, 1);
  auto label = std::make_unique<TjqRoundRectView>();
  label->SetBounds(240, 160, 150, 60);
  label->Memo.SetText(QStringLiteral("Получатель\r\nул. Ленина, 1"));
  label->FrameTyp = frAll;
  label->RoundSize = 24;
  label->Font.SetName(QStringLiteral("Arial"));
  views.push_back(std::move(label));
  AddViews(std::move(views));
  AddViews(ListRows(5));

  for (const bool onSheets : {true, false}) {
    SCOPED_TRACE(onSheets ? "a sheet per page" : "one sheet");
    const auto bytes = [&](bool lines) {
      TjqExcelExport typeLibrary;
      typeLibrary.ShowDialog = false;
      typeLibrary.OpenAfterExport = false;
      typeLibrary.BreakOnSheets = onSheets;
      EXPECT_FALSE(typeLibrary.TakesTextLines);
      typeLibrary.TakesTextLines = lines;
      const QString path = Out(QStringLiteral("place-%1.xlsx").arg(lines));
      report->ExportTo(&typeLibrary, path);
      return FileBytes(path);
    };
    const QByteArray placed = bytes(false);
    EXPECT_TRUE(placed == bytes(true));
    const QStringList summary = XlsxSummary(Out(QStringLiteral("place-0.xlsx")));
    for (const char* text : {"тонкая", "середина", "низ", "12 345,00", "по ширине текста",
                             "повёрнут", "поверх", "Получатель\\nул. Ленина, 1"}) {
      const QRegularExpression cell(QStringLiteral("^cell [A-Z]+\\d+ ") +
                                    QRegularExpression::escape(QString::fromUtf8(text)) + '$');
      EXPECT_EQ(summary.filter(cell).size(), 1) << text;
    }
    // The second page's rows follow the first's on one sheet.
    if (!onSheets)
      EXPECT_EQ(summary.filter(QRegularExpression(QStringLiteral("^cell A\\d+ N4$"))).size(), 1);
  }
}

// A report whose rows lie mostly on a few heavy pages behind many light ones: 2,000 pages of a
// line each, then two pages of 262,144 one-pixel memos three pixels apart, each memo and each
// gap a row. Pages sampled by their numbers read it as a few thousand rows; the one-sheet
// workbook counts it whole and refuses it, in Russian, before a page is begun or a file made.
TEST_F(WorkbookExportTest, TypeLibraryOneSheetRefusesHeavyLatePagesBeforeItBegins) {
  for (int page = 0; page < 2000; ++page)
    AddMemos({{QStringLiteral("Стр. %1").arg(page + 1), TRect(20, 40, 200, 58)}});
  constexpr int kMemos = 262144;
  TjqEMFPages& pages = *report->PreparedPages;
  TjqMemoView memo;
  memo.Font.SetName(QStringLiteral("Arial"));
  memo.Memo.SetText(QStringLiteral("строка"));
  memo.ExpandedMemo.Assign(memo.Memo);
  // Written as the pages keep a list's memos: each its place and text beside one record of
  // their common look.
  const TjqScopedValue<quint8> version(jqStreamVersion, jqCurrentStreamVersion);
  const TjqScopedValue<quint8> prepared(memo.PreparedMode, 1);
  for (int heavy = 0; heavy < 2; ++heavy) {
    const int index = AddViews({});
    pages.Pages(index).Geometry.PageHeight = 4 * kMemos + 40;
    for (int i = 0; i < kMemos; ++i) {
      memo.SetBounds(20, 40 + 4 * i, 180, 1);
      TMemoryStream& object = pages.ObjectScratch();
      object.WriteUInt8(quint8(memo.TypeCode));
      memo.SaveToStream(object);
      pages.AppendObject(index, object);
    }
  }
  struct Watched final : TjqExcelExport {
    int begun = 0;
    void OnBeginPage() override {
      ++begun;
      TjqExcelExport::OnBeginPage();
    }
  } typeLibrary;
  typeLibrary.ShowDialog = false;
  typeLibrary.OpenAfterExport = false;
  typeLibrary.BreakOnSheets = false;
  const QString target = Out(QStringLiteral("heavy-late.xlsx"));
  QString message;
  try {
    report->ExportTo(&typeLibrary, target);
  } catch (const Exception& e) {
    message = e.Message();
  }
  EXPECT_TRUE(message.contains(QStringLiteral("Отчет не помещается на лист"))) << message.toStdString();
  EXPECT_EQ(typeLibrary.begun, 0);
  EXPECT_FALSE(QFileInfo::exists(target));
  EXPECT_EQ(QDir(scratchDir()).entryList({QStringLiteral("*.xlsx*")}, QDir::Files), QStringList());
}

}  // namespace
}  // namespace quarnel::test
