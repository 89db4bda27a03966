// The options dialogs and registrations of the enhanced and table RTF exports.
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "engine/model/registries.h"
#include "platform/tests/ui/ui_test_support.h"
#include "report_export/rtf/rtf_adv_export.h"
#include "report_export/rtf/rtf_dialogs.h"
#include "report_export/rtf/rtf_rs_export.h"
#include "report_export/tests/rtf/rtf_fixture.h"

namespace quarnel::test {
namespace {

using RtfDialogsTest = RtfExportTest;

// The description a filter registered, or a null string.
QString Registered(const TjqExportFilter* filter) {
  for (int i = 0; i < jqFiltersCount; ++i)
    if (jqFilters[size_t(i)].FilterObject == filter)
      return jqFilters[size_t(i)].Description + u'|' + jqFilters[size_t(i)].FileMask;
  return QString();
}

TEST_F(RtfDialogsTest, FiltersRegisterWhileTheyLive) {
  const TjqExportFilter* gone = nullptr;
  {
    TjqRTF_rsExport enhanced;
    TjqRtfAdvExport table;
    EXPECT_EQ(Registered(&enhanced), QStringLiteral("Enchanced RTF (*.rtf)|*.rtf"));
    EXPECT_EQ(Registered(&table), QStringLiteral("Файл Rich text улучшеный (*.rtf)|*.rtf"));
    gone = &enhanced;
  }
  EXPECT_TRUE(Registered(gone).isNull());
}

TEST_F(RtfDialogsTest, EnhancedDialogStartsFromItsDefaultsAndIsReadBackWhateverTheResult) {
  TjqRTF_rsExport filter;
  filter.ExportFileType = 1;
  WhenModal<TjqRTF_rsExportForm>([](TjqRTF_rsExportForm* form) {
    EXPECT_EQ(form->RG1->title(), QStringLiteral(" Создать файл RTF как: "));
    EXPECT_EQ(form->ItemIndex(), 0);
    EXPECT_TRUE(form->CB1->isChecked());
    EXPECT_EQ(form->Button1->text(), QStringLiteral("ОК"));
    EXPECT_EQ(form->Button2->text(), QStringLiteral("Отмена"));
    form->RG1Layers->click();
    form->CB1->click();
    form->CB2->click();
    form->E1->setText(QStringLiteral("1,5"));
    form->E2->setText(QStringLiteral("x"));
    form->Button2->click();
  });
  EXPECT_EQ(filter.ShowModal(), mrCancel);
  EXPECT_EQ(filter.ExportFileType, 1);
  EXPECT_FALSE(filter.ExportGraphics);
  EXPECT_TRUE(filter.ExportOLEAsBmp);
  EXPECT_EQ(filter.ScaleX, 1.5);
  EXPECT_EQ(filter.ScaleY, 1.0);
}

TEST_F(RtfDialogsTest, TableDialogShowsTheSettingsAndTakesThemBack) {
  TjqRtfAdvExport filter;
  filter.ScaleX = 1.25;
  filter.ExportPictures = false;
  WhenModal<TjqRtfExpSet>([](TjqRtfExpSet* form) {
    EXPECT_EQ(form->Caption(), QStringLiteral("Экспорт в RTF"));
    EXPECT_EQ(form->CB_PageBreaks->text(), QStringLiteral("Разрывы страниц"));
    EXPECT_EQ(form->CB_Pictures->text(), QStringLiteral("Картинки"));
    EXPECT_EQ(form->E_ScaleX->text(), QStringLiteral("125"));
    EXPECT_FALSE(form->CB_Pictures->isChecked());
    EXPECT_FALSE(form->CB_OpenExcel->isVisible());
    EXPECT_EQ(form->width(), 483);
    form->CB_Pictures->click();
    form->CB_PageBreaks->click();
    form->E_ScaleY->setText(QStringLiteral("50"));
    form->E_Range->setText(QStringLiteral("2-3"));
    form->OK->click();
  });
  EXPECT_EQ(filter.ShowModal(), mrOk);
  EXPECT_TRUE(filter.ExportPictures);
  EXPECT_TRUE(filter.PageBreaks);  // the dialog's box is not read
  EXPECT_EQ(filter.ScaleY, 0.5);
  EXPECT_EQ(filter.PageRange, QStringLiteral("2-3"));

  WhenModal<TjqRtfExpSet>([](TjqRtfExpSet* form) {
    form->E_ScaleX->setText(QStringLiteral("abc"));
    form->OK->click();
  });
  EXPECT_THROW(filter.ShowModal(), EConvertError);
}

TEST_F(RtfDialogsTest, TableExportWritesOnlyTheSelectedPages) {
  for (const char* text : {"first", "second", "third"})
    Page(Text(QStringLiteral("A"), QLatin1String(text), 0, 0, 100, 20));
  TjqRtfAdvExport filter;
  WhenModal<TjqRtfExpSet>([](TjqRtfExpSet* form) {
    form->E_Range->setText(QStringLiteral("2"));
    form->OK->click();
  });
  report->ExportTo(&filter, Out(QStringLiteral("range.rtf")));
  QFile file(Out(QStringLiteral("range.rtf")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray doc = file.readAll();
  EXPECT_FALSE(doc.contains("first"));
  EXPECT_TRUE(doc.contains(" second\\cell}"));
  EXPECT_FALSE(doc.contains("third"));
}

}  // namespace
}  // namespace quarnel::test
