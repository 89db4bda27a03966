#pragma once
// TjqMatrixExportFilter: what the filters share that lay the selected pages into an export
// matrix during the page loop and write their document after the engine has closed its (empty)
// file: the page list of the dialog, the page counter, the matrix and the take-over of the
// after-export event.
#include <QString>
#include <memory>

#include "engine/preview/export_filter.h"
#include "engine/print/print_report.h"

namespace quarnel {

class TjqIEMatrix;

class TjqMatrixExportFilter : public TjqExportFilter {
  QUARNEL_OBJECT(TjqMatrixExportFilter, TjqExportFilter)

 public:
  explicit TjqMatrixExportFilter(TComponent* owner = nullptr);
  ~TjqMatrixExportFilter() override;

  QString PageRange;  // the dialog's page list; empty selects every page

  void OnBeginPage() override;
  void OnEndPage() override;
  void ReleaseDocument() override;

 protected:
  // The end of ShowModal: without the dialog every page is exported; a malformed range is
  // reported here, before the file is made.
  void CheckPageRange(bool dialogShown);
  // Clears the report's stop flag, reads the page list, puts AfterExport in place of the
  // after-export event (before the user's handler) and starts a matrix without progress window
  // at edge tolerance 0.5.
  TjqIEMatrix& StartMatrix();
  // The matrix when the current page is selected, else nullptr.
  TjqIEMatrix* PageMatrix() const;
  // The export's matrix, or nullptr when the page loop was stopped (nothing is written then;
  // the engine removes its file).
  std::unique_ptr<TjqIEMatrix> TakeMatrix();
  virtual void AfterExport(const QString& fileName) = 0;

 private:
  TjqPageList pages_;
  int pageNo_ = 0;
  std::unique_ptr<TjqIEMatrix> matrix_;
};

}  // namespace quarnel
