#pragma once
// TjqTextAdvExport: prepared pages as plain text for a character printer. Every text object is
// placed on a character grid with its frame lines, the lines are written page by page (form
// feeds between pages), the file may begin with printer commands, and after the export it can
// be sent to the current printer as a raw job, several copies, after the printer dialog
// (TjqPrnInit) that also chooses the commands.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

#include "engine/preview/export_filter.h"
#include "engine/print/print_report.h"
#include "report_export/dotmatrix/printer_types.h"
#include "report_export/dotmatrix/text_page_layout.h"

namespace quarnel {

class TjqTextAdvExport : public TjqExportFilter {
  QUARNEL_OBJECT(TjqTextAdvExport, TjqExportFilter)

 public:
  // The registry key of the stored dialog settings (current user).
  static const QString kSettingsKey;

  explicit TjqTextAdvExport(TComponent* owner = nullptr);
  ~TjqTextAdvExport() override;

  double ScaleWidth = 1.0;   // one column is 7 report pixels divided by this
  double ScaleHeight = 1.0;  // one line is 10 report pixels divided by this
  bool Borders = true;
  bool Pseudogrpahic = false;  // frame lines of code page 866's box-drawing characters
  bool PageBreaks = true;
  bool OEMCodepage = false;
  bool EmptyLines = true;
  bool LeadSpaces = true;
  bool PrintAfter = false;
  bool PrinterDialog = true;
  bool UseSavedProps = true;
  QByteArray InitString;  // bytes at the very start of the file
  QString CustomFrameSet;

  // The printer types, the selected one and the copies to print.
  std::vector<TjqPrinterType> PrinterTypes;
  int SelectedType = 0;
  int Copies = 1;

  QString PageRange;
  // The preview of the options dialog: no init string, no closing form feed, and the run ends
  // after the first selected page.
  bool PreviewMode = false;
  // Of the last page written: the widest line and the number of lines.
  int MaxLineWidth = 0;
  int LineCount = 0;
  // The dialog's preview state, kept with the stored settings.
  bool PreviewVisible = false;
  int PreviewFontSize = 10;

  int ShowModal() override;
  void OnBeginDoc() override;
  void OnEndDoc() override;
  void OnBeginPage() override;
  void OnEndPage() override;
  void OnData(int x, int y, TjqView* view) override;
  // The lines of a memo as the page wraps them, which the grid then keeps.
  void OnText(const TRect& drawRect, int x, TjqView* view, int lineFrameTyp, const QString& text,
              int y) override;

  // InitString from the selected type's commands (nothing while the table is empty).
  void BuildInitString();
  // Raise EFOpenError / EFCreateError for files that cannot be read or written; a bad template
  // raises EConvertError naming the file and changes nothing.
  void LoadPrinterTemplate(const QString& fileName);
  void SavePrinterTemplate(const QString& fileName) const;

  // The stored settings; reading does nothing unless the key holds "Borders".
  bool ReadSettings();
  void WriteSettings() const;

  // The after-export step: puts the chosen init string in front of the file and prints it.
  void PrintAfterExport(const QString& fileName);

  TjqGridOptions GridOptions() const;

 private:
  bool PageSelected() const;
  void LayoutPage();
  void Write(const QByteArray& bytes);

  bool registered_ = false;
  TjqPageList pages_;
  int pageNo_ = 0;
  int maxRight_ = 0, maxBottom_ = 0;
  std::vector<TjqGridObject> objects_;  // in report pixels until the page is laid out
  const TjqView* textView_ = nullptr;   // the memo of the last object, while its lines come
  QStringList textLines_;               // its lines as the page shows them
  QByteArray writtenInit_;              // what this run put in front of the text
};

}  // namespace quarnel
