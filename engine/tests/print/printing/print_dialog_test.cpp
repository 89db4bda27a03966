// The print dialog driven offscreen: its texts, the copies buttons, the printer choice kept on OK
// and put back on Cancel, the numbers field, the collate label and picture.
#include "engine/print/print_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QTest>
#include <QToolButton>

#include "engine/tests/print/printing/printing_support.h"
#include "platform/graphics/color.h"
#include "platform/tests/ui/ui_test_support.h"
#include "platform/ui/scripted_ui_service.h"

namespace quarnel {
namespace {

class PrintDialogTest : public test::PrinterTest {
 protected:
  void SetUp() override {
    AddStandardPrinters();
    Start();
  }
};

TEST_F(PrintDialogTest, ShowsItsTextsAndThePlatformsPrinters) {
  TjqPrintForm form;
  EXPECT_EQ(form.Caption(), "Печать");
  EXPECT_EQ(form.GroupBox1->title(), "Принтер");
  EXPECT_EQ(form.PropButton->text(), "Свойства...");
  EXPECT_EQ(form.GroupBox3->title(), "Копии");
  EXPECT_EQ(form.GroupBox2->title(), "Страницы");
  EXPECT_EQ(form.RB1->text(), "&Все");
  EXPECT_EQ(form.RB2->text(), "&Текущая");
  EXPECT_EQ(form.RB3->text(), "&Номера:");
  EXPECT_EQ(form.Label2->text(),
            "Введите номера и/или диапазоны страниц, разделенные запятыми. Например, 1,3,5-12");
  EXPECT_EQ(form.Label4->text(), "&Имя:");
  EXPECT_EQ(form.Label1->text(), "Число &копий:");
  EXPECT_EQ(form.Label3->text(), "&Разобрать по копиям");
  EXPECT_EQ(form.Label5->text(), "Вывести на &печать:");
  EXPECT_EQ(form.Button1->text(), "ОК");
  EXPECT_EQ(form.Button2->text(), "Отмена");
  ASSERT_EQ(form.CB2->count(), 3);
  EXPECT_EQ(form.CB2->itemText(0), "Все страницы диапазона");
  EXPECT_EQ(form.CB2->itemText(1), "Нечетные страницы");
  EXPECT_EQ(form.CB2->itemText(2), "Четные страницы");
  EXPECT_EQ(form.CB2->currentIndex(), 0);
  EXPECT_EQ(form.CB2->x(), form.Label5->x() + form.Label5->width() + 11);
  // The hint under "Номера:" and the list show their whole texts, inside the window.
  EXPECT_GE(form.Label2->height(), form.Label2->heightForWidth(form.Label2->width()));
  EXPECT_LE(form.Label2->y() + form.Label2->height(), form.GroupBox2->height());
  EXPECT_GE(form.CB2->width(), form.CB2->sizeHint().width());
  EXPECT_LE(form.Button2->x() + form.Button2->width(), form.ClientWidth());
  EXPECT_LE(form.CB2->x() + form.CB2->width(), form.Button1->x());

  // The platform's printers, without the virtual printer.
  ASSERT_EQ(form.CB1->count(), 2);
  EXPECT_EQ(form.CB1->itemText(0), "Office");
  EXPECT_EQ(form.CB1->itemText(1), "Plain");
  EXPECT_EQ(form.CB1->currentIndex(), 0);
  EXPECT_EQ(form.OldIndex, 0);

  EXPECT_TRUE(form.RB1->isChecked());
  EXPECT_EQ(form.E1->text(), "1");
  EXPECT_TRUE(form.CollateCB->isChecked());
  EXPECT_TRUE(form.Image1->isHidden());
  EXPECT_TRUE(form.CollateImg->isHidden());
  EXPECT_EQ(form.Image1->pixmap().size(), QSize(18, 16));
  EXPECT_EQ(form.CollateImg->pixmap().size(), QSize(74, 53));
  EXPECT_EQ(form.NonCollateImg->pixmap().size(), QSize(92, 40));
}

TEST_F(PrintDialogTest, PrinterItemsShowTheIconAndTheName) {
  TjqPrintForm form;
  QImage item(200, 16, QImage::Format_RGB32);
  item.fill(Qt::black);
  QStyleOptionViewItem option;
  option.initFrom(form.CB1);
  option.rect = QRect(0, 0, 200, 16);
  option.state = QStyle::State_Enabled;
  {
    QPainter painter(&item);
    form.CB1->itemDelegate()->paint(&painter, option, form.CB1->model()->index(0, 0));
  }
  const QColor base = option.palette.base().color();
  EXPECT_EQ(item.pixelColor(2, 0), base);                       // olive is transparent
  EXPECT_EQ(item.pixelColor(2 + 8, 3), QColor(Qt::white));      // the sheet in the printer
  EXPECT_EQ(item.pixelColor(2 + 3, 9), QColor(192, 192, 192));  // the body
  // The name starts at 24: some pixel there is not the background.
  bool text = false;
  for (int x = 24; x < 60 && !text; ++x) {
    for (int y = 1; y < 16 && !text; ++y) text = item.pixelColor(x, y) != base;
  }
  EXPECT_TRUE(text);
  for (int y = 0; y < 16; ++y) EXPECT_EQ(item.pixelColor(22, y), base);
  EXPECT_EQ(form.CB1->itemDelegate()->sizeHint(option, form.CB1->model()->index(0, 0)).height(),
            16);
}

TEST_F(PrintDialogTest, CopiesButtonsCountUpAndDownToOne) {
  TjqPrintForm form;
  struct Row {
    const char* name;
    const char* copies;
    bool up;
    const char* result;
  };
  const Row rows[] = {
      {"down from 1 stays 1", "1", false, "1"},
      {"down from 5", "5", false, "4"},
      {"down from 0", "0", false, "1"},
      {"down from -3", "-3", false, "1"},
      {"up from 5", "5", true, "6"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    form.E1->setText(QString::fromUtf8(row.copies));
    (row.up ? form.jqSpeedButton1 : form.jqSpeedButton2)->click();
    EXPECT_EQ(form.E1->text(), QString::fromUtf8(row.result));
  }

  // A field without a number: the conversion error is shown, the field stays.
  TScriptedUiService ui;
  TUiServiceScope scope(ui);
  form.E1->setText(QStringLiteral("x"));
  form.jqSpeedButton1->click();
  ASSERT_EQ(ui.Calls().size(), 1u);
  EXPECT_EQ(ui.Calls()[0].Kind, ucMessageBox);
  EXPECT_EQ(ui.Calls()[0].Text, "'x' is not a valid integer value.");
  EXPECT_EQ(form.E1->text(), "x");
  EXPECT_THROW(form.jqSpeedButton2Click(), EConvertError);
}

TEST_F(PrintDialogTest, CancelPutsThePreviousPrinterBack) {
  struct Row {
    const char* name;
    bool ok;
    int selected;
  };
  const Row rows[] = {{"OK keeps the choice", true, 1}, {"Cancel puts it back", false, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    jqGlobalPrinter->SelectPrinter(0);
    TjqPrintForm form;
    test::WhenModal<TjqPrintForm>([&](TjqPrintForm* shown) {
      shown->CB1->setCurrentIndex(1);
      emit shown->CB1->activated(1);
      EXPECT_EQ(jqGlobalPrinter->SelectedIndex, 1);
      EXPECT_EQ(jqGlobalPrinter->DeviceName, "Plain");
      // Losing the focus (to the document properties, say) changes nothing.
      shown->OnDeactivate(shown);
      EXPECT_EQ(jqGlobalPrinter->SelectedIndex, 1);
      (row.ok ? shown->Button1 : shown->Button2)->click();
    });
    EXPECT_EQ(form.ShowModal(), row.ok ? mrOk : mrCancel);
    EXPECT_EQ(jqGlobalPrinter->SelectedIndex, row.selected);
    EXPECT_EQ(platform.PrinterIndex(), row.selected);
    EXPECT_EQ(jqGlobalPrinter->DeviceName, row.selected == 0 ? "Office" : "Plain");
  }

  // A cancelled dialog in which no printer was chosen leaves the virtual printer selected.
  jqGlobalPrinter->SelectPrinter(jqGlobalPrinter->VirtualIndex);
  TjqPrintForm form;
  test::WhenModal<TjqPrintForm>([](TjqPrintForm* shown) { shown->Button2->click(); });
  EXPECT_EQ(form.ShowModal(), mrCancel);
  EXPECT_TRUE(jqGlobalPrinter->VirtualSelected());
}

TEST_F(PrintDialogTest, PropertiesButtonOpensTheDocumentProperties) {
  TScriptedUiService ui;
  TUiServiceScope scope(ui);
  TPageSetupRequest answer;
  answer.Printer.PaperSize = 11;
  ui.Queue(TUiAnswer::ChosenPage(answer));
  TjqPrintForm form;
  form.PropButton->click();
  ASSERT_EQ(ui.Calls().size(), 1u);
  EXPECT_EQ(ui.Calls()[0].Kind, ucPrinterSetup);
  EXPECT_EQ(PlatformMode()->PaperSize, 11);
}

TEST_F(PrintDialogTest, NumbersFieldChoosesTheNumbersOption) {
  TjqPrintForm form;
  QTest::keyClicks(form.E2, QStringLiteral("1-3"));
  EXPECT_EQ(form.E2->text(), "1-3");
  EXPECT_TRUE(form.RB3->isChecked());

  form.RB1->setChecked(true);
  test::WhenModal<TjqPrintForm>([](TjqPrintForm* shown) {
    // Focus is only reported for the active window; on a busy machine activation can lag.
    shown->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(shown));
    EXPECT_TRUE(shown->E1->hasFocus());  // the first focus is on the copies
    shown->E2->setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(shown->RB3->isChecked());
    shown->E1->setFocus(Qt::OtherFocusReason);
    shown->RB3->click();
    EXPECT_TRUE(shown->E2->hasFocus());
    shown->Button2->click();
  });
  form.ShowModal();
}

TEST_F(PrintDialogTest, CollateLabelTogglesAndThePictureFollows) {
  TjqPrintForm form;
  const QColor face = ColorToQColor(clBtnFace);
  // A point on the back sheet of the second collated set, above the uncollated pairs.
  const QPoint probe(68, 5);
  EXPECT_EQ(form.PB1->grab().toImage().pixelColor(probe), QColor(Qt::white));

  QTest::mouseClick(form.Label3, Qt::LeftButton);
  EXPECT_FALSE(form.CollateCB->isChecked());
  EXPECT_EQ(form.PB1->grab().toImage().pixelColor(probe), face);
  EXPECT_EQ(form.PB1->grab().toImage().pixelColor(QPoint(10, 20)), QColor(Qt::white));

  // A double click comes as press, release, press, double click, release: it toggles twice,
  // once for the click and once for the double click.
  QTest::mouseClick(form.Label3, Qt::LeftButton);
  QTest::mouseDClick(form.Label3, Qt::LeftButton);
  QTest::mouseRelease(form.Label3, Qt::LeftButton);
  EXPECT_FALSE(form.CollateCB->isChecked());
  QTest::mouseClick(form.Label3, Qt::LeftButton);
  EXPECT_TRUE(form.CollateCB->isChecked());
}

}  // namespace
}  // namespace quarnel
