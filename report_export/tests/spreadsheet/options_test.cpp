// Options and limits of the workbook exports: conversion with a point as decimal separator,
// cells without frames or fonts, rich text cells, Cancel between the late-bound writer's phases,
// and sheets that would be larger than the format allows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <memory>

#include "engine/files/prepared_pages.h"
#include "platform/richtext/rich_edit.h"
#include "platform/rtl/formatting.h"
#include "platform/spreadsheet/workbook.h"
#include "platform/ui/scripted_ui_service.h"
#include "report_addins/addins_registration.h"
#include "report_addins/chart/chart_view.h"
#include "report_addins/rich/rich_view.h"
#include "report_export/matrix/progress.h"
#include "report_export/spreadsheet/excel_export.h"
#include "report_export/spreadsheet/export_file.h"
#include "report_export/spreadsheet/ole_excel_export.h"
#include "report_export/spreadsheet/xml_excel_export.h"
#include "report_export/spreadsheet/zk_excel_export.h"
#include "report_export/tests/page_export_fixture.h"
#include "report_export/tests/spreadsheet/xlsx_summary.h"

namespace quarnel::test {
namespace {

TEST(ZkConvertTest, PointAsDecimalSeparator) {
  TFormatSettings fs = DefaultFormatSettings();
  fs.DecimalSeparator = QLatin1Char('.');
  fs.ThousandSeparator = QLatin1Char(' ');
  TDefaultFormatSettingsScope scope(fs);
  struct Convert {
    const char* text;
    bool converts;
    double value;
  } const converts[] = {{"12.5", true, 12.5},        {".5", true, 0.5},
                        {"-3.25", true, -3.25},      {"-", false, 0},
                        {"12.5 apples", false, 0},   {"TRUE", false, 0},
                        {"31.01.2025", true, 45688}, {"12,5", false, 0}};
  for (const Convert& row : converts) {
    SCOPED_TRACE(row.text);
    double value = 0;
    EXPECT_EQ(TZkJqExcelExport::ConvertText(QString::fromUtf8(row.text), value), row.converts);
    if (row.converts) {
      EXPECT_DOUBLE_EQ(value, row.value);
    }
  }
}

class OptionsTest : public PageExportTest {
 protected:
  OptionsTest() { jqRegisterAddIns(); }
  ~OptionsTest() override { jqUnRegisterAddIns(); }

  // A bold framed memo over two rows, a framed memo and a plain one beside it.
  void AddFramedPage() {
    AddMemos({{QStringLiteral("Head"), TRect(10, 10, 110, 50), 15},
              {QStringLiteral("x"), TRect(110, 10, 160, 30), 15},
              {QStringLiteral("y"), TRect(110, 30, 160, 50)}});
    TjqEMFPages& pages = *report->PreparedPages;
    pages.RebuildPage(0);
    static_cast<TjqMemoView*>(pages.Pages(0).Page->Objects(0))->Font.SetStyle(fsBold);
    pages.SavePage(0);
    pages.Pages(0).Page.reset();
  }

  // A page of count memos one pixel wide side by side.
  void AddWidePage(int count) {
    std::vector<std::unique_ptr<TjqView>> views;
    for (int i = 0; i < count; ++i)
      views.push_back(Memo({QStringLiteral("x"), TRect(i, 0, i + 1, 20)}));
    AddViews(std::move(views));
  }

  static QString FontOf(const QStringList& summary, const QString& ref) {
    const QString xf = Fact(summary, QStringLiteral("xf %1 ").arg(ref));
    const qsizetype at = xf.indexOf(QStringLiteral("font="));
    return at < 0 ? QString() : xf.mid(at + 5).section(u' ', 0, 0);
  }
  static QString BorderOf(const QStringList& summary, const QString& ref) {
    const QString xf = Fact(summary, QStringLiteral("xf %1 ").arg(ref));
    const qsizetype at = xf.indexOf(QStringLiteral("border="));
    return at < 0 ? QString() : xf.mid(at + 7).section(u' ', 0, 0);
  }
};

TEST_F(OptionsTest, ZkWithoutFramesOrFonts) {
  AddFramedPage();
  struct Row {
    const char* name;
    bool ignoreFrames, ignoreFonts;
    bool boldHead, framedHead, edgeCellWritten;
  } const rows[] = {
      {"everything", false, false, true, true, true},
      {"no frames", true, false, false, false, false},
      {"no fonts", false, true, false, true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TZkJqExcelExport filter;
    filter.ShowDialog = false;
    filter.OpenAfterDone = false;
    filter.IgnoreFrames = row.ignoreFrames;
    filter.IgnoreFontProps = row.ignoreFonts;
    const QString path = Out(QStringLiteral("zk-%1.xlsx").arg(QLatin1String(row.name)));
    report->ExportTo(&filter, path);
    const QStringList s = XlsxSummary(path);
    SCOPED_TRACE(s.join(u'\n').toStdString());
    EXPECT_TRUE(s.contains(QStringLiteral("merge A1:A2")));
    EXPECT_TRUE(s.contains(QStringLiteral("cell A1 Head")));
    EXPECT_TRUE(s.contains(QStringLiteral("cell B1 x")));
    const QString font = FontOf(s, QStringLiteral("A1"));
    EXPECT_EQ(s.contains(QStringLiteral("font %1 bold").arg(font)), row.boldHead);
    EXPECT_EQ(BorderOf(s, QStringLiteral("A1")) != u"0", row.framedHead);
    EXPECT_EQ(BorderOf(s, QStringLiteral("B1")) != u"0", row.framedHead);
    // The merged range's other cell carries the frame only when frames are written.
    EXPECT_EQ(!Fact(s, QStringLiteral("xf A2 ")).isEmpty(), row.edgeCellWritten);
  }
}

TEST_F(OptionsTest, ZkWritesRichTextAsPlainText) {
  auto rich = std::make_unique<TjqRichView>();
  rich->SetBounds(10, 10, 200, 40);
  rich->RichControl->SetText(QStringLiteral("Итоги 12,5"));
  rich->FrameTyp = 15;
  std::vector<std::unique_ptr<TjqView>> views;
  views.push_back(std::move(rich));
  views.push_back(Memo({QStringLiteral("memo"), TRect(10, 50, 200, 70)}));
  AddViews(std::move(views));
  TZkJqExcelExport filter;
  filter.ShowDialog = false;
  filter.OpenAfterDone = false;
  filter.TryToConvert = true;
  const QString path = Out(QStringLiteral("zk-rich.xlsx"));
  report->ExportTo(&filter, path);
  const QStringList s = XlsxSummary(path);
  SCOPED_TRACE(s.join(u'\n').toStdString());
  EXPECT_TRUE(s.contains(QStringLiteral("cell A1 Итоги 12,5")));
  EXPECT_TRUE(s.contains(QStringLiteral("cell A2 memo")));
  EXPECT_NE(BorderOf(s, QStringLiteral("A1")), u"0");
}

TEST_F(OptionsTest, LateBoundWriterPutsRichTextAndChartsInAsPictures) {
  auto rich = std::make_unique<TjqRichView>();
  rich->SetBounds(10, 10, 200, 40);
  rich->RichControl->SetText(QStringLiteral("Итоги"));
  auto chart = std::make_unique<TjqChartView>();
  chart->SetBounds(10, 60, 200, 160);
  chart->Memo.SetText(QStringLiteral("Север;Юг;\r\n10;25;"));
  std::vector<std::unique_ptr<TjqView>> views;
  views.push_back(std::move(rich));
  views.push_back(std::move(chart));
  views.push_back(Memo({QStringLiteral("memo"), TRect(10, 170, 200, 190)}));
  AddViews(std::move(views));
  TjqOLEExcelExport filter;
  filter.ShowDialog = false;
  filter.OpenExcelAfterExport = false;
  const QString path = Out(QStringLiteral("late-pictures.xlsx"));
  report->ExportTo(&filter, path);
  const QStringList s = XlsxSummary(path);
  SCOPED_TRACE(s.join(u'\n').toStdString());
  QStringList media;
  for (const QString& fact : s)
    if (fact.startsWith(u"media ")) media << fact;
  // The rich text whole, and the chart in the three parts the memo laid over it leaves: above
  // the memo, right of it and below it, each the part of the chart's picture shown there.
  EXPECT_EQ(media.size(), 4);
  EXPECT_FALSE(Fact(s, QStringLiteral("cell ")).isEmpty());
  EXPECT_TRUE(Fact(s, QStringLiteral("cell ")).endsWith(QStringLiteral(" memo")));
}

TEST_F(OptionsTest, CancelInAnyLateBoundPhaseWritesNothing) {
  AddMemos({{QStringLiteral("a"), TRect(10, 10, 60, 30)},
            {QStringLiteral("b"), TRect(60, 10, 110, 30)},
            {QStringLiteral("c"), TRect(10, 30, 60, 50)},
            {QStringLiteral("d"), TRect(60, 30, 110, 50)}});
  struct Row {
    const char* phase;
    int position;  // Cancel is clicked once the phase's bar shows this
  } const rows[] = {
      {"Please wait", 0},
      {"Progress columns", 0},
      {"Progress styles", 0},
      {"Progress objects", 0},
      {"Progress objects", 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.phase);
    TjqOLEExcelExport filter;
    filter.ShowDialog = false;
    filter.OpenExcelAfterExport = false;
    bool clicked = false;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = dynamic_cast<TjqProgress*>(w); !clicked && p && p->isVisible() &&
                                                     p->Message == QLatin1String(row.phase) &&
                                                     p->Position >= row.position) {
          clicked = true;
          p->CancelBtn->click();
        }
    });
    watch.start();
    const QString path = Out(QStringLiteral("cancel-%1-%2.xlsx").arg(row.phase).arg(row.position));
    report->ExportTo(&filter, path);
    watch.stop();
    EXPECT_TRUE(clicked);
    // No part of a workbook takes the file's name.
    EXPECT_FALSE(QFileInfo::exists(path));
  }
}

TEST_F(OptionsTest, SheetsLargerThanTheFormatAreRefused) {
  AddWidePage(wbMaxCols + 10);
  auto refused = [&](TjqExportFilter& filter, const QString& name) {
    try {
      report->ExportTo(&filter, Out(name));
    } catch (const Exception& e) {
      return e.Message();
    }
    return QString();
  };
  TjqOLEExcelExport late;
  late.ShowDialog = false;
  late.OpenExcelAfterExport = false;
  const QString lateMessage = refused(late, QStringLiteral("wide-late.xlsx"));
  EXPECT_TRUE(lateMessage.contains(QStringLiteral("Отчет не помещается на лист")))
      << lateMessage.toStdString();
  EXPECT_TRUE(lateMessage.contains(QString::number(wbMaxCols + 10))) << lateMessage.toStdString();

  TZkJqExcelExport blocks;
  blocks.ShowDialog = false;
  blocks.OpenAfterDone = false;
  const QString blockMessage = refused(blocks, QStringLiteral("wide-blocks.xlsx"));
  EXPECT_TRUE(blockMessage.contains(QStringLiteral("Отчет не помещается на лист")))
      << blockMessage.toStdString();

  TjqExcelExport typeLibrary;
  typeLibrary.ShowDialog = false;
  typeLibrary.OpenAfterExport = false;
  typeLibrary.BreakOnSheets = false;
  const QString typeLibraryMessage = refused(typeLibrary, QStringLiteral("wide-typelib.xlsx"));
  EXPECT_TRUE(typeLibraryMessage.contains(QStringLiteral("Отчет не помещается на лист")))
      << typeLibraryMessage.toStdString();
  // Nothing of a refused workbook takes the target's name.
  for (const char* name : {"wide-late.xlsx", "wide-blocks.xlsx", "wide-typelib.xlsx"})
    EXPECT_FALSE(QFileInfo::exists(Out(QLatin1String(name)))) << name;
}

// A memo taller than a sheet's rows could hold (a row of the block sheet is at most 400 pixels
// high) is brought into the bounds of stored sizes as its page is kept, so its block fits a sheet
// and is written instead of refused or left half made.
TEST_F(OptionsTest, AMemoTallerThanASheetIsBoundedAndItsBlockWritten) {
  AddMemos({{QStringLiteral("tall"), TRect(0, 0, 100, 400 * (wbMaxRows + 10))}});
  TZkJqExcelExport blocks;
  blocks.ShowDialog = false;
  blocks.OpenAfterDone = false;
  const QString target = Out(QStringLiteral("tall-blocks.xlsx"));
  QString message;
  try {
    report->ExportTo(&blocks, target);
  } catch (const Exception& e) {
    message = e.Message();
  }
  EXPECT_TRUE(message.isEmpty()) << message.toStdString();
  EXPECT_GT(QFileInfo(target).size(), 0);
}

// A workbook opens after the export only when the user asks: a report of thousands of pages
// opened unasked grew the spreadsheet program past the machine's memory.
TEST_F(OptionsTest, NoWorkbookFilterOpensItsWorkbookUnasked) {
  EXPECT_FALSE(TjqExcelExport().OpenAfterExport);
  EXPECT_FALSE(TjqOLEExcelExport().OpenExcelAfterExport);
  EXPECT_FALSE(TjqXMLExcelExport().OpenExcelAfterExport);
  TZkJqExcelExport blocks;
  EXPECT_FALSE(blocks.OpenAfterDone);
  TZkExportDialog dialog(&blocks);
  EXPECT_FALSE(dialog.OpenOnDoneBox->isChecked());

  // Asked to open a workbook of very many sheets, the user is asked again first.
  struct Row {
    const char* name;
    int sheets;
    std::vector<int> answers;  // to the question, then whether the program started
    bool asked, opened;
  };
  const Row rows[] = {
      {"a few sheets open at once", 3, {1}, false, true},
      {"many sheets, the user agrees", jqManySheets + 1, {mrYes, 1}, true, true},
      {"many sheets, the user declines", 15309, {mrNo}, true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TScriptedUiService ui;
    TUiServiceScope scope(ui);
    for (int answer : row.answers) ui.Queue(TUiAnswer::Button(answer));
    jqOpenExportedFile(QStringLiteral("/tmp/book.xlsx"), row.sheets);
    const auto& calls = ui.Calls();
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const TUiCall& c) { return c.Kind == ucMessageDlg; }),
              row.asked ? 1 : 0);
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const TUiCall& c) { return c.Kind == ucOpenWithDesktop; }),
              row.opened ? 1 : 0);
  }
}

}  // namespace
}  // namespace quarnel::test
