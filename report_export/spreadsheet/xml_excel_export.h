#pragma once
// TjqXMLExcelExport: writes the selected prepared pages as one worksheet of an XML spreadsheet
// (the 2003 XML format). During the page loop each selected page's objects are laid out and
// kept on disk, only the sheet's columns in memory; after the engine has closed its empty file,
// the pages are laid one at a time on those columns and their rows written, then the document
// is put together under that file name: memory does not grow with the pages. The filter is
// offered twice, for ".xls" and for ".xml" files.
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "report_export/matrix/matrix_export_filter.h"

namespace quarnel {

class TjqSpilledPages;

class TjqXMLExcelExport final : public TjqMatrixExportFilter {
  QUARNEL_OBJECT(TjqXMLExcelExport, TjqMatrixExportFilter)

 public:
  explicit TjqXMLExcelExport(TComponent* owner = nullptr);
  ~TjqXMLExcelExport() override;

  bool WrapWords = true;
  bool Borders = true;
  // A cell whose text reads as a plain number is written as that number, with a number format
  // that shows it as the page does; off, every cell is text.
  bool Numbers = true;
  bool PageBreaks = true;
  bool OpenExcelAfterExport = false;
  bool Styles = true;
  double TopMargin = 0;  // kept for the dialog; the document does not use them
  double LeftMargin = 0;
  // Multipliers of column widths and row heights, changed through the dialog.
  double ScaleX = 1.0;
  double ScaleY = 1.0;

  int ShowModal() override;
  void OnBeginDoc() override;
  void OnBeginPage() override;
  void OnData(int x, int y, TjqView* view) override;
  void ReleaseDocument() override;
  void OnEndPage() override;

 private:
  void AfterExport(const QString& fileName) override;
  // Writes the document from the kept pages in pieces of UTF-8 to sink, as it goes into the
  // file. False when the user cancelled in the progress window: the document is incomplete.
  bool WriteDocument(const std::function<void(const QByteArray&)>& sink);

  bool registered_ = false;
  std::unique_ptr<TjqSpilledPages> pages_;
};

// A worksheet name the format accepts: ": \ / ? * [ ]" become "_", at most 31 characters,
// "Page1" for an empty name.
QString jqSheetName(const QString& name);

}  // namespace quarnel
