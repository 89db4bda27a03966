// The report holder's module components: every component in its stored order with the values the
// application gives it, the object registry the modules fill at start-up, and the export
// registry that the holder's filters fill and empty.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <string>
#include <vector>

#include "app/reports_form.h"
#include "app/startup.h"
#include "engine/model/registries.h"
#include "platform/ui/scripted_ui_service.h"
#include "report_addins/shapes/round_rect_view.h"
#include "report_export/dotmatrix/text_adv_export.h"
#include "report_export/images/image_export.h"
#include "report_export/rtf/rtf_rs_export.h"
#include "report_export/spreadsheet/ole_excel_export.h"
#include "report_export/spreadsheet/zk_excel_export.h"
#include "report_export/text/csv_export.h"
#include "report_export/text/text_export.h"

namespace quarnel::test {

namespace {

template <class T>
T* Holder(const char* name) {
  auto* component = dynamic_cast<T*>(fReports->FindComponent(QString::fromLatin1(name)));
  EXPECT_NE(component, nullptr) << name;
  return component;
}

// The object registry as "class" per entry, with "*" for an entry offered on dialog pages.
QStringList ObjectRegistry() {
  QStringList entries;
  for (int i = 0; i < jqAddInsCount; ++i)
    entries << jqAddIns[i].ViewClass->ClassName() + (jqAddIns[i].IsDialogControl ? "*" : "");
  return entries;
}

QStringList FilterRegistry() {
  QStringList entries;
  for (int i = 0; i < jqFiltersCount; ++i) entries << jqFilters[i].Filter->ClassName();
  return entries;
}

class HolderTest : public ::testing::Test {
 protected:
  HolderTest() { app_.CreateForms({}); }

  TScriptedUiService ui_;
  TUiServiceScope scope_{ui_};
  TQuarnelApplication app_;
};

}  // namespace

TEST_F(HolderTest, ComponentsStandInTheirStoredOrderWithTheirValues) {
  const struct {
    const char* name;
    const char* className;
  } expected[] = {
      {"jqReport1", "TjqReport"},
      {"jqDesigner1", "TjqDesigner"},
      {"jqDialogControls1", "TjqDialogControls"},
      {"jqBDEComponents1", "TjqBDEComponents"},
      {"jqIBXComponents1", "TjqIBXComponents"},
      {"jqRTFExport1", "TjqRTFExport"},
      {"jqCSVExport1", "TjqCSVExport"},
      {"jqTextExport1", "TjqTextExport"},
      {"jqHTMExport1", "TjqHTMExport"},
      {"jqRichObject1", "TjqRichObject"},
      {"jqCheckBoxObject1", "TjqCheckBoxObject"},
      {"jqShapeObject1", "TjqShapeObject"},
      {"jqBarCodeObject1", "TjqBarCodeObject"},
      {"jqChartObject1", "TjqChartObject"},
      {"jqRoundRectObject1", "TjqRoundRectObject"},
      {"jqDBDataSet1", "TjqDBDataSet"},
      {"jqUserDataset1", "TjqUserDataset"},
      {"jqOLEObject1", "TjqOLEObject"},
      {"jqCrossObject1", "TjqCrossObject"},
      {"jqOCIComponents1", "TjqOCIComponents"},
      {"jqVEKComponents1", "TjqVEKComponents"},
      {"jqRoundRectObject2", "TjqRoundRectObject"},
      {"jqBMPExport1", "TjqBMPExport"},
      {"jqExcelExport1", "TjqExcelExport"},
      {"jqRTF_rsExport1", "TjqRTF_rsExport"},
      {"ZkJqExcelExport1", "TZkJqExcelExport"},
      {"jqADOComponents1", "TjqADOComponents"},
      {"jqTextAdvExport1", "TjqTextAdvExport"},
      {"jqRtfAdvExport1", "TjqRtfAdvExport"},
      {"jqJPEGExport1", "TjqJPEGExport"},
      {"jqTIFFExport1", "TjqTIFFExport"},
      {"jqXMLExcelExport1", "TjqXMLExcelExport"},
      {"jqOLEExcelExport1", "TjqOLEExcelExport"},
  };
  ASSERT_EQ(fReports->ComponentCount(), static_cast<int>(std::size(expected)));
  for (int i = 0; i < fReports->ComponentCount(); ++i) {
    SCOPED_TRACE(expected[i].name);
    const TComponent* component = fReports->Components(i);
    EXPECT_EQ(component->Name(), QString::fromLatin1(expected[i].name));
    EXPECT_EQ(component->ClassName(), QString::fromLatin1(expected[i].className));
  }

  for (const char* name : {"jqRTFExport1", "jqCSVExport1", "jqTextExport1", "jqHTMExport1"}) {
    SCOPED_TRACE(name);
    auto* text = Holder<TjqTextExport>(name);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->ScaleX, std::string(name) == "jqRTFExport1" ? 1.3 : 1.0);
    EXPECT_EQ(text->ScaleY, 1.0);
  }
  EXPECT_EQ(Holder<TjqCSVExport>("jqCSVExport1")->Delimiter, u';');
  EXPECT_FALSE(Holder<TjqBMPExport>("jqBMPExport1")->ShowDialog);

  auto* rtfRs = Holder<TjqRTF_rsExport>("jqRTF_rsExport1");
  EXPECT_TRUE(rtfRs->ExportGraphics);
  EXPECT_FALSE(rtfRs->ExportOLEAsBmp);
  EXPECT_EQ(rtfRs->ExportFileType, 0);
  EXPECT_EQ(rtfRs->ScaleX, 1.0);
  EXPECT_EQ(rtfRs->ScaleY, 1.0);

  auto* zk = Holder<TZkJqExcelExport>("ZkJqExcelExport1");
  EXPECT_FALSE(zk->CreateSeparated());
  EXPECT_FALSE(zk->OpenAfterDone) << "opening the workbook is asked for, never assumed";
  EXPECT_FALSE(zk->IgnoreFontProps);
  EXPECT_FALSE(zk->IgnoreFrames);
  EXPECT_FALSE(zk->TryToConvert);
  EXPECT_EQ(zk->PagesInBlock(), 0);
  EXPECT_EQ(zk->OptimizationMode, optNone);

  auto* textAdv = Holder<TjqTextAdvExport>("jqTextAdvExport1");
  EXPECT_EQ(textAdv->ScaleWidth, 1.0);
  EXPECT_EQ(textAdv->ScaleHeight, 1.0);
  const bool advFlags[] = {textAdv->Borders,      !textAdv->Pseudogrpahic, textAdv->PageBreaks,
                           !textAdv->OEMCodepage, textAdv->EmptyLines,     textAdv->LeadSpaces,
                           !textAdv->PrintAfter,  textAdv->PrinterDialog,  textAdv->UseSavedProps};
  for (size_t i = 0; i < std::size(advFlags); ++i) EXPECT_TRUE(advFlags[i]) << "flag " << i;

  auto* oleExcel = Holder<TjqOLEExcelExport>("jqOLEExcelExport1");
  for (bool cells : {oleExcel->CellsAlign, oleExcel->CellsFillColor, oleExcel->CellsFontColor,
                     oleExcel->CellsFontName, oleExcel->CellsFontSize, oleExcel->CellsFontStyle})
    EXPECT_FALSE(cells);

  // Markers are empty: they own nothing.
  for (const char* name : {"jqDialogControls1", "jqIBXComponents1", "jqOCIComponents1",
                           "jqVEKComponents1", "jqADOComponents1", "jqRoundRectObject2"}) {
    SCOPED_TRACE(name);
    const TComponent* marker = fReports->FindComponent(QString::fromLatin1(name));
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->ComponentCount(), 0);
  }
}

TEST(HolderShutdown, ExportRegistryFollowsTheHolderAndEmptiesAtShutdown) {
  {
    TScriptedUiService ui;
    TUiServiceScope scope(ui);
    TQuarnelApplication app;
    EXPECT_TRUE(FilterRegistry().isEmpty());
    app.CreateForms({});
    // The XML spreadsheet filter offers two file kinds, so it stands twice.
    EXPECT_EQ(FilterRegistry().join(u' ').toStdString(),
              "TjqRTFExport TjqCSVExport TjqTextExport TjqHTMExport TjqBMPExport "
              "TjqExcelExport TjqRTF_rsExport TZkJqExcelExport TjqTextAdvExport "
              "TjqRtfAdvExport TjqJPEGExport TjqTIFFExport TjqXMLExcelExport "
              "TjqXMLExcelExport TjqOLEExcelExport");
    for (int i = 0; i < jqFiltersCount; ++i) {
      SCOPED_TRACE(i);
      EXPECT_FALSE(jqFilters[i].Description.isEmpty());
      EXPECT_FALSE(jqFilters[i].FileMask.isEmpty());
    }
    app.FreeForms();
    EXPECT_TRUE(FilterRegistry().isEmpty());
    // A second holder in the same run registers the same list again.
    app.CreateForms({});
    EXPECT_EQ(jqFiltersCount, 15);
  }
  EXPECT_EQ(jqFiltersCount, 0);
}

// The object registry is process-wide and some modules leave their entries at exit, so the
// order a start gives is checked in a process of its own.
TEST(HolderRegistry, ModulesRegisterInTheHoldersOrder) {
  if (qEnvironmentVariableIsEmpty("QUARNEL_FRESH_REGISTRY")) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUARNEL_FRESH_REGISTRY"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    // An earlier test may leave the current directory in a scratch folder that is gone by now.
    child.setWorkingDirectory(QCoreApplication::applicationDirPath());
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=HolderRegistry.ModulesRegisterInTheHoldersOrder")});
    ASSERT_TRUE(child.waitForFinished(300000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);
    return;
  }

  ASSERT_EQ(jqAddInsCount, 0) << "the registry must start empty in this process";
  TScriptedUiService ui;
  TUiServiceScope scope(ui);
  {
    TQuarnelApplication app;
    const QStringList atStart = ObjectRegistry();
    EXPECT_EQ(atStart.join(u' ').toStdString(),
              "TjqLabelControl* TjqEditControl* TjqMemoControl* TjqButtonControl* "
              "TjqCheckBoxControl* TjqRadioButtonControl* TjqListBoxControl* TjqComboBoxControl* "
              "TjqDateEditControl* TjqDBLookupControl* "
              "TjqBDETable* TjqBDEQuery* TjqBDEDatabase* "
              "TjqIBXTable* TjqIBXQuery* TjqIBXDatabase* "
              "TjqKzRichView TjqRichView TjqCheckBoxView TjqShapeView TjqBarCodeView "
              "TjqChartView TjqRoundRectView TjqOLEView TjqCrossView "
              "TjqOCIQuery* TjqOCIDatabase* TjqVEKQuery* TjqVEKDatabase* "
              "TjqADOTable* TjqADOQuery* TjqADODatabase*");

    // Registration belongs to the module: the holder with its two rounded-rectangle markers,
    // and any further marker, adds nothing.
    app.CreateForms({});
    EXPECT_EQ(ObjectRegistry(), atStart);
    {
      TjqRoundRectObject third;
      EXPECT_EQ(ObjectRegistry(), atStart);
    }
    app.FreeForms();
    EXPECT_EQ(ObjectRegistry(), atStart);
    EXPECT_EQ(atStart.count(QStringLiteral("TjqRoundRectView")), 1);
  }
  // The dialog controls and data families take their entries with them; so does the cross-tab.
  for (const QString& entry : ObjectRegistry()) {
    EXPECT_FALSE(entry.endsWith(u'*')) << entry.toStdString();
    EXPECT_NE(entry, QStringLiteral("TjqCrossView"));
  }
}

}  // namespace quarnel::test
