#include "report_export/matrix/matrix_export_filter.h"

#include <climits>

#include "engine/files/report.h"
#include "engine/model/globals.h"
#include "report_export/matrix/ie_matrix.h"

namespace quarnel {

TjqMatrixExportFilter::TjqMatrixExportFilter(TComponent* owner) : TjqExportFilter(owner) {}

TjqMatrixExportFilter::~TjqMatrixExportFilter() = default;

void TjqMatrixExportFilter::CheckPageRange(bool dialogShown) {
  if (!dialogShown) PageRange.clear();
  ParsePageList(PageRange, INT_MAX, false);
}

TjqIEMatrix& TjqMatrixExportFilter::StartMatrix() {
  if (jqCurReport) jqCurReport->StopRequested = false;
  pages_ = jqExportPageList(PageRange, jqTotalPages);
  TakeOverAfterExport([this](const QString& fileName) { AfterExport(fileName); });
  DocumentAfterExport = true;
  pageNo_ = 0;
  matrix_ = std::make_unique<TjqIEMatrix>();
  matrix_->ShowProgressWindow = false;
  matrix_->EdgeTolerance = 0.5L;
  return *matrix_;
}

void TjqMatrixExportFilter::OnBeginPage() { ++pageNo_; }

TjqIEMatrix* TjqMatrixExportFilter::PageMatrix() const {
  return matrix_ && pages_.Contains(pageNo_) ? matrix_.get() : nullptr;
}

void TjqMatrixExportFilter::OnEndPage() {
  if (TjqIEMatrix* matrix = PageMatrix()) matrix->EndPage();
}

void TjqMatrixExportFilter::ReleaseDocument() {
  TjqExportFilter::ReleaseDocument();
  matrix_.reset();
}

std::unique_ptr<TjqIEMatrix> TjqMatrixExportFilter::TakeMatrix() {
  std::unique_ptr<TjqIEMatrix> matrix = std::move(matrix_);
  if (jqCurReport && jqCurReport->StopRequested) return nullptr;
  return matrix;
}

}  // namespace quarnel
