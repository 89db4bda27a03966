#pragma once
// TXlsxStreamWriter: writes a workbook as an .xlsx file sheet by sheet, keeping nothing of a
// finished sheet. The rows of the sheet in progress wait in a scratch file beside the document
// and go into the archive when the sheet ends (its column widths, which stand before the rows in
// the file, are known only then); the archive's directory and the list of sheets wait in scratch
// files until the end. Memory holds the workbook's formats, the pictures of the sheet in progress
// and a bit per sheet, so a workbook of a sheet per page stays small however many pages it has.
// Texts stand in their cells (no table of shared strings).
#include <QString>
#include <memory>

namespace quarnel {

class TWorkbook;
class TWbSheet;

class TXlsxStreamWriter final {
 public:
  // The cells' formats are book's, read when the file is closed; book must outlive the writer.
  // Raises EOSError when the file cannot be made.
  TXlsxStreamWriter(const TWorkbook& book, const QString& path);
  // A writer not closed leaves an incomplete file for the caller to discard.
  ~TXlsxStreamWriter();
  TXlsxStreamWriter(const TXlsxStreamWriter&) = delete;
  TXlsxStreamWriter& operator=(const TXlsxStreamWriter&) = delete;

  // Starts the next sheet; an open sheet must be ended first.
  void BeginSheet(const QString& name);
  // Writes sheet's row heights, cells, merged areas and pictures into the open sheet; every row
  // lies below those written before. The caller then empties the sheet (ClearRows).
  void WriteRows(const TWbSheet& sheet);
  // Ends the open sheet with sheet's column widths, page set-up and page breaks.
  void EndSheet(const TWbSheet& sheet);
  int SheetCount() const;
  // Completes the file (an open sheet is ended as it stands). A refusal of the device raises
  // EOSError with the system's reason; other failures ESpreadsheetError.
  void Close();

 private:
  struct TState;
  std::unique_ptr<TState> state_;
};

}  // namespace quarnel
