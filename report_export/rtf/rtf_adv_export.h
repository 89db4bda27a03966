#pragma once
// TjqRtfAdvExport: the table RTF export. The selected pages go into an export matrix during the
// page loop; after the engine has closed its empty file, the grid is built and one RTF table is
// written to that file name: a row per matrix row, a cell per object spanning its columns,
// vertically merged cells for objects over several rows, a page break where each page ended.
// Rich-text objects keep their own RTF body, renumbered into the document's font and colour
// tables.
#include <QByteArray>
#include <QString>
#include <memory>

#include "report_export/matrix/matrix_export_filter.h"

namespace quarnel {

class TjqIEMatrix;
class TjqIEMObject;
class TjqProgress;
class TjqRtfTables;
class TStream;

class TjqRtfAdvExport final : public TjqMatrixExportFilter {
  QUARNEL_OBJECT(TjqRtfAdvExport, TjqMatrixExportFilter)

 public:
  // Registers the filter as "Файл Rich text улучшеный (*.rtf)".
  explicit TjqRtfAdvExport(TComponent* owner = nullptr);
  ~TjqRtfAdvExport() override;

  bool ExportPictures = true;
  bool PageBreaks = true;
  double TopMargin = 0;  // kept for the dialog; the document does not use them
  double LeftMargin = 0;
  // Multipliers of cell widths and row heights, changed through the dialog.
  double ScaleX = 1.0;
  double ScaleY = 1.0;

  int ShowModal() override;
  void OnBeginDoc() override;
  void OnData(int x, int y, TjqView* view) override;

  // The document of a built matrix, as it goes into the file.
  QByteArray Document(TjqIEMatrix& matrix);
  // Writes the document row by row to stream under a progress window; false when Cancel was
  // pressed there (the stream then holds a part that must not be kept).
  bool WriteDocument(TjqIEMatrix& matrix, TStream& stream);

 private:
  void AfterExport(const QString& fileName) override;
  void PassOne(TjqIEMatrix& m);
  // The cell border words of the object's frame lines that lines (the same bits) lets through.
  QByteArray Borders(const TjqIEMObject& o, int lines = 15);
  // The definition of an object's cell: merge start, fill, vertical alignment, borders, edge.
  QByteArray CellDefinition(const TjqIEMObject& o, const QByteArray& right, bool mergeFirst,
                            int lines);

  bool registered_ = false;
  std::unique_ptr<TjqRtfTables> tables_;
};

}  // namespace quarnel
