#include "app/reports_form.h"

#include "designer/designer.h"
#include "engine/files/report.h"
#include "engine/model/dataset.h"
#include "report_addins/barcode/barcode_view.h"
#include "report_addins/chart/chart_view.h"
#include "report_addins/crosstab/cross_view.h"
#include "report_addins/ole/ole_view.h"
#include "report_addins/rich/rich_view.h"
#include "report_addins/shapes/check_box_view.h"
#include "report_addins/shapes/round_rect_view.h"
#include "report_addins/shapes/shape_view.h"
#include "report_data/ado/ado_adapters.h"
#include "report_data/bde/bde_adapters.h"
#include "report_data/dialog_controls/std_control.h"
#include "report_data/direct/direct_adapters.h"
#include "report_data/ibx/ibx_adapters.h"
#include "report_data/oci/oci_adapters.h"
#include "report_export/dotmatrix/text_adv_export.h"
#include "report_export/images/image_export.h"
#include "report_export/rtf/rtf_adv_export.h"
#include "report_export/rtf/rtf_rs_export.h"
#include "report_export/spreadsheet/excel_export.h"
#include "report_export/spreadsheet/ole_excel_export.h"
#include "report_export/spreadsheet/xml_excel_export.h"
#include "report_export/spreadsheet/zk_excel_export.h"
#include "report_export/text/csv_export.h"
#include "report_export/text/htm_export.h"
#include "report_export/text/rtf_export.h"
#include "report_export/text/text_export.h"

namespace quarnel {

namespace {

template <class T>
T* Place(TComponent* owner, const char* name) {
  auto* component = new T(owner);
  component->SetName(QString::fromLatin1(name));
  return component;
}

}  // namespace

TfReports::TfReports(TComponent* owner) : TForm(owner) {
  SetName(QStringLiteral("fReports"));
  SetCaption(QStringLiteral("Отчеты"));
  jqReport1 = Place<TjqReport>(this, "jqReport1");
  jqReport1->InitialZoom = pzDefault;
  jqReport1->PreviewButtons = pbZoom | pbLoad | pbSave | pbPrint | pbFind | pbHelp | pbExit;
  jqReport1->RebuildPrinter = false;
  jqDesigner1 = Place<TjqDesigner>(this, "jqDesigner1");
  // The stored order of the holder; each module present places its marker at its own place.
  Place<TjqDialogControls>(this, "jqDialogControls1");
  Place<TjqBDEComponents>(this, "jqBDEComponents1");
  Place<TjqIBXComponents>(this, "jqIBXComponents1");
  // Each filter registers itself with the engine as it is made, so the list follows this order.
  auto* rtf = Place<TjqRTFExport>(this, "jqRTFExport1");
  rtf->ScaleX = 1.3;
  rtf->ScaleY = 1.0;
  auto* csv = Place<TjqCSVExport>(this, "jqCSVExport1");
  csv->ScaleX = 1.0;
  csv->ScaleY = 1.0;
  csv->Delimiter = u';';
  auto* text = Place<TjqTextExport>(this, "jqTextExport1");
  text->ScaleX = 1.0;
  text->ScaleY = 1.0;
  auto* htm = Place<TjqHTMExport>(this, "jqHTMExport1");
  htm->ScaleX = 1.0;
  htm->ScaleY = 1.0;
  Place<TjqRichObject>(this, "jqRichObject1");
  Place<TjqCheckBoxObject>(this, "jqCheckBoxObject1");
  Place<TjqShapeObject>(this, "jqShapeObject1");
  Place<TjqBarCodeObject>(this, "jqBarCodeObject1");
  Place<TjqChartObject>(this, "jqChartObject1");
  Place<TjqRoundRectObject>(this, "jqRoundRectObject1");
  jqDBDataSet1 = Place<TjqDBDataSet>(this, "jqDBDataSet1");
  jqUserDataset1 = Place<TjqUserDataset>(this, "jqUserDataset1");
  Place<TjqOLEObject>(this, "jqOLEObject1");
  Place<TjqCrossObject>(this, "jqCrossObject1");
  Place<TjqOCIComponents>(this, "jqOCIComponents1");
  Place<TjqVEKComponents>(this, "jqVEKComponents1");
  Place<TjqRoundRectObject>(this, "jqRoundRectObject2");
  Place<TjqBMPExport>(this, "jqBMPExport1")->ShowDialog = false;
  Place<TjqExcelExport>(this, "jqExcelExport1");
  auto* rtfRs = Place<TjqRTF_rsExport>(this, "jqRTF_rsExport1");
  rtfRs->ExportGraphics = true;
  rtfRs->ExportOLEAsBmp = false;
  rtfRs->ExportFileType = 0;
  rtfRs->ScaleX = 1.0;
  rtfRs->ScaleY = 1.0;
  auto* zk = Place<TZkJqExcelExport>(this, "ZkJqExcelExport1");
  zk->SetCreateSeparated(false);
  zk->OpenAfterDone = false;
  zk->IgnoreFontProps = false;
  zk->IgnoreFrames = false;
  zk->TryToConvert = false;
  zk->SetPagesInBlock(0);
  zk->OptimizationMode = optNone;
  Place<TjqADOComponents>(this, "jqADOComponents1");
  auto* textAdv = Place<TjqTextAdvExport>(this, "jqTextAdvExport1");
  textAdv->ScaleWidth = 1.0;
  textAdv->ScaleHeight = 1.0;
  textAdv->Borders = true;
  textAdv->Pseudogrpahic = false;
  textAdv->PageBreaks = true;
  textAdv->OEMCodepage = false;
  textAdv->EmptyLines = true;
  textAdv->LeadSpaces = true;
  textAdv->PrintAfter = false;
  textAdv->PrinterDialog = true;
  textAdv->UseSavedProps = true;
  Place<TjqRtfAdvExport>(this, "jqRtfAdvExport1");
  Place<TjqJPEGExport>(this, "jqJPEGExport1");
  Place<TjqTIFFExport>(this, "jqTIFFExport1");
  Place<TjqXMLExcelExport>(this, "jqXMLExcelExport1");
  auto* oleExcel = Place<TjqOLEExcelExport>(this, "jqOLEExcelExport1");
  oleExcel->CellsAlign = oleExcel->CellsFillColor = oleExcel->CellsFontColor = false;
  oleExcel->CellsFontName = oleExcel->CellsFontSize = oleExcel->CellsFontStyle = false;
}

TfReports::~TfReports() = default;

}  // namespace quarnel
