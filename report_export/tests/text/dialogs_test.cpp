// The options dialogs: what they show, what the filters take back whatever the result, scale
// texts, and the export running only on OK.
#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>

#include "platform/tests/ui/ui_test_support.h"
#include "report_export/tests/text/text_export_fixture.h"
#include "report_export/text/csv_export.h"
#include "report_export/text/htm_export.h"
#include "report_export/text/text_export_dialogs.h"

namespace quarnel::test {
namespace {

using DialogsTest = TextExportTest;

TEST_F(DialogsTest, TextDialogShowsTheSettingsInRussianAndTakesThemBackOnOk) {
  TjqTextExport filter;
  filter.ScaleX = 1.5;
  filter.ExportFrames = false;
  WhenModal<TjqTXTExportForm>([](TjqTXTExportForm* form) {
    EXPECT_EQ(form->Caption(), QStringLiteral("Экспорт в TXT"));
    EXPECT_EQ(form->CB1->text(), QStringLiteral("&Удалять пустые строки"));
    EXPECT_EQ(form->CB2->text(), QStringLiteral("Преобразовывать в &DOS"));
    EXPECT_EQ(form->CB3->text(), QStringLiteral("Экспорт &обрамления"));
    EXPECT_EQ(form->CB4->text(), QStringLiteral("Использовать &псевдографику"));
    EXPECT_EQ(form->CB5->text(), QStringLiteral("Вставлять &разрывы страниц"));
    EXPECT_EQ(form->Label1->text(), QStringLiteral("Масштабирование"));
    EXPECT_EQ(form->Button1->text(), QStringLiteral("ОК"));
    EXPECT_EQ(form->Button2->text(), QStringLiteral("Отмена"));
    EXPECT_EQ(form->E1->text(), QStringLiteral("1,5"));
    EXPECT_EQ(form->E2->text(), QStringLiteral("1"));
    EXPECT_TRUE(form->CB1->isChecked());
    EXPECT_FALSE(form->CB4->isEnabled());
    form->CB3->click();
    EXPECT_TRUE(form->CB4->isEnabled());
    form->CB4->click();
    form->CB1->click();
    form->E2->setText(QStringLiteral("2.5"));
    form->Button1->click();
  });
  EXPECT_EQ(filter.ShowModal(), mrOk);
  EXPECT_TRUE(filter.ExportFrames);
  EXPECT_TRUE(filter.UsePseudographic);
  EXPECT_FALSE(filter.KillEmptyLines);
  EXPECT_EQ(filter.ScaleX, 1.5);
  EXPECT_EQ(filter.ScaleY, 2.5);
}

TEST_F(DialogsTest, ScaleTextsThatAreNoPositiveNumberBecomeOne) {
  struct Row {
    const char* text;
    double scale;
  };
  const Row rows[] = {{"abc", 1.0}, {"1,5", 1.5}, {"1.5", 1.5}, {"0", 1.0},
                      {"-2", 1.0},  {"", 1.0},    {" 3 ", 3.0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    TjqCSVExport filter;
    filter.ScaleX = filter.ScaleY = 7;
    WhenModal<TjqCSVExportForm>([&](TjqCSVExportForm* form) {
      form->E1->setText(QString::fromUtf8(row.text));
      form->E2->setText(QString::fromUtf8(row.text));
      form->Button1->click();
    });
    filter.ShowModal();
    EXPECT_EQ(filter.ScaleX, row.scale);
    EXPECT_EQ(filter.ScaleY, row.scale);
  }
}

TEST_F(DialogsTest, CancelKeepsTheChangedSettingsButTheExportDoesNotRun) {
  BuildCustomerList(QStringLiteral("SELECT customer_id, name, city FROM customers LIMIT 3"));
  TjqCSVExport filter;
  WhenModal<TjqCSVExportForm>([](TjqCSVExportForm* form) {
    EXPECT_EQ(form->Caption(), QStringLiteral("Экспорт в CSV"));
    EXPECT_EQ(form->Label4->text(), QStringLiteral("&Символ-разделитель"));
    EXPECT_EQ(form->E3->text(), QStringLiteral(";"));
    form->E3->setText(QStringLiteral(","));
    form->CB2->click();
    form->Button2->click();
  });
  const QString file = ScratchFile(QStringLiteral("cancelled.csv"));
  report->ExportTo(&filter, file);
  EXPECT_FALSE(QFileInfo::exists(file));
  EXPECT_EQ(filter.Delimiter, u',');
  EXPECT_TRUE(filter.ConvertToOEM);

  // An emptied delimiter edit keeps the delimiter; Escape cancels as well.
  WhenModal<TjqCSVExportForm>([](TjqCSVExportForm* form) {
    form->E3->clear();
    QTest::keyClick(form, Qt::Key_Escape);
  });
  EXPECT_EQ(filter.ShowModal(), mrCancel);
  EXPECT_EQ(filter.Delimiter, u',');
}

TEST_F(DialogsTest, HtmlDialogTakesLinesPicturesAndVerticalScale) {
  TjqHTMExport filter;
  WhenModal<TjqHTMExportForm>([](TjqHTMExportForm* form) {
    EXPECT_EQ(form->Caption(), QStringLiteral("Экспорт в HTML"));
    EXPECT_EQ(form->CB2->text(), QStringLiteral("Экспорт &картинок"));
    EXPECT_FALSE(form->CB2->isChecked());
    form->CB2->click();
    form->CB1->click();
    form->E2->setText(QStringLiteral("2"));
    form->Button1->click();
  });
  EXPECT_EQ(filter.ShowModal(), mrOk);
  EXPECT_TRUE(filter.ExportPictures);
  EXPECT_FALSE(filter.KillEmptyLines);
  EXPECT_EQ(filter.ScaleY, 2.0);

  filter.ShowDialog = false;
  EXPECT_EQ(filter.ShowModal(), mrOk);
}

}  // namespace
}  // namespace quarnel::test
